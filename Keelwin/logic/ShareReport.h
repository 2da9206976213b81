#pragma once
// What the share tool's lines tell about the shares of one run, as the
// front-end needs it afterwards: whether a restore or a check ended because
// fewer shares were found than restore the file (then the user is asked for
// the folder of another share), the verdict of a check on each share, the
// share folders a split made, which shares a restore used, could not read or
// found damaged, and why a run refused to work (a place a repair needs, a
// protection that did not finish in the way, another run on the set). The report holds one place for each share of the
// set's shape; a line that names a share beyond it names no share.
#include "shareset/shape.h"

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

// What a restore that gave back the file learnt of one share.
struct RestoreNote {
    enum State {
        Fine,     // it was used, or nothing was held against it
        NotRead,  // missing, or there but unreadable
        Damaged,  // a pair with it failed where a pair without it passed
    } state = Fine;
    std::u16string path;  // as the tool named it: where it read or looked for it
};

// A share that a repair rebuilt: its kind (0 key, 1 file), its number and
// where it is now, as the tool named it.
struct RebuiltShare {
    int kind = 0;
    int number = 0;
    std::u16string path;
    bool operator==(const RebuiltShare&) const = default;
};

// A share folder a repair would not make again where it would have gone,
// beside another share folder of a set kept apart (kRepairNeedsPlace): its
// number, that place as the tool named it, and the share folder there.
struct PlaceNeeded {
    int share = 0;
    std::u16string place;
    int beside = 0;
    bool operator==(const PlaceNeeded&) const = default;
};

// Share numbers of a pair, 0 for none.
using SharePair = std::array<int, 2>;

class ShareReport {
public:
    explicit ShareReport(const share_set::Shape& shape);

    // The shape of the set the run works on.
    const share_set::Shape& Shape() const { return shape_; }

    // One message of the tool (a line without its header).
    void Take(std::u16string_view message);
    // What the log grew by (LineRelay): messages, each ended by "\r\n".
    void TakeLog(std::u16string_view grown);

    // Whether the run's read entries say that fewer key shares, or fewer file
    // shares, could be read than restore the file.
    bool TooFewFound() const;

    // A check's verdicts on key share n and file share n (1 to the shape's
    // shares).
    const ShareVerdict& Key(int n) const { return keys_[n - 1]; }
    const ShareVerdict& File(int n) const { return files_[n - 1]; }
    bool HasVerdicts() const;

    // The share folders a split made, by number, as the tool named them
    // (empty for one it did not make).
    const std::vector<std::u16string>& FoldersMade() const { return foldersMade_; }
    // The file a restore wrote, as the tool named it; empty until it did.
    const std::u16string& Restored() const { return restored_; }

    // The first key pair and file pair that gave back the file; {0, 0}
    // until one did.
    const SharePair& KeyPairThatPassed() const { return passedKey_; }
    const SharePair& FilePairThatPassed() const { return passedFile_; }
    // After a restore that gave back the file: what its pairs tell of key
    // share n (kind 0) or file share n (kind 1). A restore tries pairs in
    // order and stops at the first that passes, so a share outside that pair
    // is damaged when a pair with it was tried before (under the key pair
    // that passed, for a file share: under another, the key was at fault),
    // and otherwise nothing is known against it.
    RestoreNote Note(int kind, int n) const;
    // Where a restore or a check read share n of a kind (0 key, 1 file), or
    // looked for it in vain, as the tool named it; empty when it did not.
    const std::u16string& ReadPath(int kind, int n) const { return readPaths_[kind][n - 1]; }
    const std::u16string& NotReadPath(int kind, int n) const { return notReadPaths_[kind][n - 1]; }
    // Whether the shares the run read were told at all (a run that ended
    // before reading any, or named no share set, tells nothing of them).
    bool ToldOfShares() const;

    // A repair's last entries: the shares it rebuilt, in the tool's order;
    // whether it found nothing to repair; whether it said that a repair
    // cannot revoke a share.
    const std::vector<RebuiltShare>& Rebuilt() const { return rebuilt_; }
    bool NothingToRepair() const { return nothingToRepair_; }
    bool SaidCannotRevoke() const { return saidCannotRevoke_; }
    // The share folders a repair wrote nothing for, wanting a place for each.
    const std::vector<PlaceNeeded>& PlacesNeeded() const { return placesNeeded_; }

    // A split refused share folders of a protection that did not finish: the
    // folders as the tool listed them; empty when it did not.
    const std::u16string& Unfinished() const { return unfinished_; }
    // The tool did nothing: another run works on the set.
    bool SetBusy() const { return setBusy_; }

private:
    // A key pair tried (combined or refused) and the file pairs tried under it.
    struct KeyAttempt {
        SharePair pair;
        std::vector<SharePair> filePairs;
    };

    // What one sentence of the tool's does to the report, and the table of
    // them that Take reads (ShareReport.cpp), made of the rules of each part
    // of a run's log in turn.
    struct Rule;
    static const std::vector<Rule>& Rules();
    static std::vector<Rule> ShareRules();
    static std::vector<Rule> LastWordRules();
    static std::vector<Rule> PairRules();
    static std::vector<Rule> VerdictRules();
    static std::vector<Rule> RefusalRules();

    // A share's number in a sentence's values, 1 to the shape's shares; 0 for
    // no share of the set.
    int NumberOf(const std::u16string& digits) const;
    // The two share numbers of a pair sentence's values, the lower first (the
    // tool names some pairs the other way round); {0, x} when one is no
    // share's.
    SharePair PairOf(const std::vector<std::u16string>& values) const;

    share_set::Shape shape_;
    std::vector<ShareVerdict> keys_, files_;
    std::array<int, 2> notRead_{};  // key shares, file shares
    std::array<std::vector<std::u16string>, 2> readPaths_, notReadPaths_;
    std::vector<std::u16string> foldersMade_;
    std::u16string restored_;
    std::vector<KeyAttempt> attempts_;
    SharePair passedKey_{}, passedFile_{};
    std::size_t passedAttempt_ = 0;  // the index of the key attempt that passed
    std::vector<RebuiltShare> rebuilt_;
    bool nothingToRepair_ = false;
    bool saidCannotRevoke_ = false;
    std::vector<PlaceNeeded> placesNeeded_;
    std::u16string unfinished_;
    bool setBusy_ = false;
};

// How often the user is asked for another share folder after a run that
// found too few shares.
constexpr int kMostFolderRequests = 2;

// The exit code of a run that another run's work on the set refused.
constexpr unsigned long kSetBusyExit = 26;

// Whether to ask the user for the folder of another share after a restore
// or a check that failed, having asked `asked` times already.
bool ShouldAskForAnotherShare(bool failed, const ShareReport& report, int asked);

// The further share folders as the tool reads them from VESKSHAREFOLDERS:
// joined by ";", the separator of path lists on Windows.
std::u16string JoinShareFolders(const std::vector<std::u16string>& folders);

}  // namespace keelwin
