/*
 * Turns the share tool's messages into a record of which key and file shares were read, combined
 * or judged, and answers questions from it. TakeLog cuts log text into messages for Take, which
 * tries the known sentences in turn and stores what the first match tells. The order of messages
 * matters: a file pair belongs to the latest key pair, and a passing combination to the latest of
 * both. Note and the other queries change nothing in the record.
 */
#include "ShareReport.h"
#include "ToolSentences.h"
#include "messages/messages.h"

#include <utility>

namespace keelwin {

namespace {

// 0 for "Key", 1 for "File", else -1.
int KindOf(const std::u16string& word) {
    for (int k = 0; k < 2; ++k)
        if (IsSentence(word, messages::kKindWords[k])) return k;
    return -1;
}

// A share's number, 1 to 3, else 0.
int NumberOf(const std::u16string& digits) {
    return digits.size() == 1 && digits[0] >= u'1' && digits[0] <= u'3' ? digits[0] - u'0' : 0;
}

// The two share numbers of a pair sentence, when the message is that
// sentence, the lower first (the tool names some pairs the other way round).
bool ReadPair(std::u16string_view message, const char* sentence, SharePair& pair) {
    const auto values = MatchSentence(message, sentence);
    if (!values) return false;
    pair = {NumberOf((*values)[0]), NumberOf((*values)[1])};
    if (pair[0] > pair[1]) std::swap(pair[0], pair[1]);
    // After the swap a number that could not be read, 0, stands first, so this one test covers
    // both: "3" and "1" give {1, 3} and true, "2" and "7" give {0, 2} and false.
    return pair[0] != 0;
}

bool Holds(const SharePair& pair, int n) { return pair[0] == n || pair[1] == n; }

}  // namespace

void ShareReport::Take(std::u16string_view message) {
    for (int kind = 0; kind < 2; ++kind)
        for (int n = 1; n <= 3; ++n) {
            if (const auto path = MatchSentence(message, messages::kShareNotRead[kind][n - 1])) {
                ++notRead_[kind];
                notReadPaths_[kind][n - 1] = path->front();
                return;
            }
            if (const auto path = MatchSentence(message, messages::kShareRead[kind][n - 1])) {
                readPaths_[kind][n - 1] = path->front();
                return;
            }
        }
    for (int n = 1; n <= 3; ++n)
        if (const auto name = MatchSentence(message, messages::kShareFolderCreated[n - 1])) {
            foldersMade_[n - 1] = name->front();
            return;
        }
    if (const auto values = MatchSentence(message, messages::kRebuilt)) {
        const int kind = KindOf((*values)[0]);
        const int n = NumberOf((*values)[1]);
        if (kind >= 0 && n != 0) rebuilt_.push_back({kind, n, (*values)[2]});
        return;
    }
    if (IsSentence(message, messages::kNothingToRepair)) {
        nothingToRepair_ = true;
        return;
    }
    if (IsSentence(message, messages::kRepairCannotRevoke)) {
        saidCannotRevoke_ = true;
        return;
    }
    if (const auto name = MatchSentence(message, messages::kRestored)) {
        restored_ = name->front();
        return;
    }
    SharePair pair;
    if (ReadPair(message, messages::kKeyPairCombined, pair) || ReadPair(message, messages::kKeyPairRefused, pair)) {
        // A refused key pair is an attempt too, without file pairs yet: Note needs the number of
        // attempts to tell whether more than one key pair was tried.
        attempts_.push_back({pair, {}});
        return;
    }
    if (ReadPair(message, messages::kFilePairCombined, pair) || ReadPair(message, messages::kFilePairRefused, pair)) {
        if (!attempts_.empty()) attempts_.back().filePairs.push_back(pair);
        return;
    }
    if (IsSentence(message, messages::kCombinationPasses)) {
        // The first pass is kept, and only when a key pair and a file pair came before it. A 0 in
        // passedKey_[0] means no pass yet, since ReadPair never accepts a pair beginning with 0.
        if (passedKey_[0] == 0 && !attempts_.empty() && !attempts_.back().filePairs.empty()) {
            passedKey_ = attempts_.back().pair;
            passedFile_ = attempts_.back().filePairs.back();
            passedAttempt_ = attempts_.size() - 1;
        }
        return;
    }
    static constexpr std::pair<const char*, ShareState> verdicts[] = {
        {messages::kShareIntact, ShareState::Intact},         {messages::kShareDamaged, ShareState::Damaged},
        {messages::kShareMissing, ShareState::Missing},       {messages::kShareUndecided, ShareState::Undecided},
        {messages::kShareUnreadable, ShareState::Unreadable}, {messages::kShareDuplicate, ShareState::Duplicate}};
    for (const auto& [sentence, state] : verdicts) {
        const auto values = MatchSentence(message, sentence);
        if (!values) continue;
        // Every verdict begins with the share's kind and number and ends
        // with its path; between them an unreadable share's reason, or the
        // kind and number of the share a duplicate copies.
        const int kind = KindOf((*values)[0]);
        const int n = NumberOf((*values)[1]);
        // Dropping the line leaves the share's state as it was; if that is Unknown, HasVerdicts
        // stays false.
        if (kind < 0 || n == 0) return;
        ShareVerdict verdict;
        verdict.state = state;
        verdict.path = values->back();
        if (state == ShareState::Unreadable) verdict.reason = (*values)[2];
        if (state == ShareState::Duplicate) {
            verdict.duplicateOf = NumberOf((*values)[3]);
            if (verdict.duplicateOf == 0) return;
        }
        (kind == 0 ? keys_ : files_)[n - 1] = verdict;
        return;
    }
}

void ShareReport::TakeLog(std::u16string_view grown) {
    for (std::size_t start = 0; start < grown.size();) {
        const std::size_t end = grown.find(u"\r\n", start);
        // Without a further "\r\n" end is npos, and substr cuts the huge length down to the rest,
        // so an unended last line is taken too: "A\r\nB" gives "A", then start 3 and "B".
        Take(grown.substr(start, end - start));
        if (end == std::u16string_view::npos) break;
        start = end + 2;
    }
}

// Of three shares of a kind, two not read leave at most one. The kinds are judged apart: one key
// share and one file share not read give false.
bool ShareReport::FewerThanTwoFound() const { return notRead_[0] >= 2 || notRead_[1] >= 2; }

bool ShareReport::HasVerdicts() const {
    for (const auto* kind : {&keys_, &files_})
        for (const ShareVerdict& v : *kind)
            if (v.state == ShareState::Unknown) return false;
    return true;
}

bool ShouldAskForAnotherShare(bool failed, const ShareReport& report, int asked) {
    // asked counts the earlier requests: 0 and 1 allow another, 2 does not.
    return failed && report.FewerThanTwoFound() && asked < kMostFolderRequests;
}

RestoreNote ShareReport::Note(int kind, int n) const {
    const SharePair& used = kind == 0 ? passedKey_ : passedFile_;
    // Without a recorded pass there is no pair to judge by, and passedAttempt_ must not serve as
    // an index below.
    if (used[0] == 0 || Holds(used, n)) return {RestoreNote::Fine, readPaths_[kind][n - 1]};
    if (readPaths_[kind][n - 1].empty()) return {RestoreNote::NotRead, notReadPaths_[kind][n - 1]};
    // Every pair other than the one that passed holds share n: one tried
    // before it failed.
    const bool triedBefore = kind == 0 ? attempts_.size() > 1 : attempts_[passedAttempt_].filePairs.size() > 1;
    // If keys {1, 2} passed, key share 3 is Damaged when a second key pair was tried and Fine when
    // {1, 2} was the only attempt.
    return {triedBefore ? RestoreNote::Damaged : RestoreNote::Fine, readPaths_[kind][n - 1]};
}

std::u16string JoinShareFolders(const std::vector<std::u16string>& folders) {
    std::u16string joined;
    for (const std::u16string& folder : folders) {
        if (!joined.empty()) joined += u';';
        joined += folder;
    }
    return joined;
}

}  // namespace keelwin
