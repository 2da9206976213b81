#pragma once
// What the share tool's lines tell about the shares of one run, as the
// front-end needs it afterwards: whether a restore or a check ended because
// fewer than two shares were found (then the user is asked for the folder of
// another share), and the verdict of a check on each share.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace keelwin {

enum class ShareState { Unknown, Intact, Damaged, Missing, Undecided, Unreadable, Duplicate };

struct ShareVerdict {
    ShareState state = ShareState::Unknown;
    std::u16string path;    // the share file as the tool named it
    std::u16string reason;  // Unreadable: the system's words
    int duplicateOf = 0;    // Duplicate: the number of the share it copies
};

class ShareReport {
public:
    // One message of the tool (a line without its header).
    void Take(std::u16string_view message);
    // What the log grew by (LineRelay): messages, each ended by "\r\n".
    void TakeLog(std::u16string_view grown);

    // Whether the run's read entries say that fewer than two key shares, or
    // fewer than two file shares, could be read.
    bool FewerThanTwoFound() const;

    // A check's verdicts on key share n and file share n (1 to 3).
    const ShareVerdict& Key(int n) const { return keys_[n - 1]; }
    const ShareVerdict& File(int n) const { return files_[n - 1]; }
    bool HasVerdicts() const;

private:
    std::array<ShareVerdict, 3> keys_, files_;
    std::array<int, 2> notRead_{};  // key shares, file shares
};

// How often the user is asked for another share folder after a run that
// found too few shares.
constexpr int kMostFolderRequests = 2;

// Whether to ask the user for the folder of another share after a restore
// or a check that failed, having asked `asked` times already.
bool ShouldAskForAnotherShare(bool failed, const ShareReport& report, int asked);

// The further share folders as the tool reads them from VESKSHAREFOLDERS:
// joined by ";", the separator of path lists on Windows.
std::u16string JoinShareFolders(const std::vector<std::u16string>& folders);

}  // namespace keelwin
