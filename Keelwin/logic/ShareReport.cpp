#include "logic/ShareReport.h"
#include "logic/ToolSentences.h"
#include "messages/messages.h"
#include "shareset/share_count.h"

#include <utility>

namespace keelwin {

namespace {

using Values = std::vector<std::u16string>;

// 0 for "Key", 1 for "File", else -1.
int KindOf(const std::u16string& word) {
    for (int k = 0; k < 2; ++k)
        if (IsSentence(word, messages::kKindWords[k])) return k;
    return -1;
}

// A share's number, 1 to kShares, else 0.
int NumberOf(const std::u16string& digits) {
    return digits.size() == 1 && digits[0] >= u'1' && digits[0] < u'1' + share_set::kShares ? digits[0] - u'0' : 0;
}

// The two share numbers of a pair sentence's values, the lower first (the
// tool names some pairs the other way round); {0, x} when one is no share's.
SharePair PairOf(const Values& values) {
    SharePair pair{NumberOf(values[0]), NumberOf(values[1])};
    if (pair[0] > pair[1]) std::swap(pair[0], pair[1]);
    return pair;
}

bool Holds(const SharePair& pair, int n) { return pair[0] == n || pair[1] == n; }

}  // namespace

// A sentence of the tool's and what it does to the report, given its values
// and the rule (a verdict's rule names its state). An effect that finds that
// the values name no share returns false, and the message is tried against
// the rules after it.
struct ShareReport::Rule {
    const char* sentence;
    bool (*effect)(ShareReport& report, const Values& values, const Rule& rule);
    ShareState state = ShareState::Unknown;
};

const std::vector<ShareReport::Rule>& ShareReport::Rules() {
    static const std::vector<Rule> rules = [] {
        std::vector<Rule> all;
        // Each share's own sentences: read, or not (its kind, its number,
        // the path).
        all.push_back({messages::kShareNotRead, [](ShareReport& r, const Values& v, const Rule&) {
                           const int kind = KindOf(v[0]);
                           const int n = NumberOf(v[1]);
                           if (kind < 0 || n == 0) return false;
                           ++r.notRead_[kind];
                           r.notReadPaths_[kind][n - 1] = v[2];
                           return true;
                       }});
        all.push_back({messages::kShareRead, [](ShareReport& r, const Values& v, const Rule&) {
                           const int kind = KindOf(v[0]);
                           const int n = NumberOf(v[1]);
                           if (kind < 0 || n == 0) return false;
                           r.readPaths_[kind][n - 1] = v[2];
                           return true;
                       }});
        all.push_back({messages::kShareFolderCreated, [](ShareReport& r, const Values& v, const Rule&) {
                           const int n = NumberOf(v[0]);
                           if (n == 0) return false;
                           r.foldersMade_[n - 1] = v[1];
                           return true;
                       }});

        // A repair's and a restore's last words.
        all.push_back({messages::kRebuilt, [](ShareReport& r, const Values& v, const Rule&) {
                           const int kind = KindOf(v[0]);
                           const int n = NumberOf(v[1]);
                           if (kind >= 0 && n != 0) r.rebuilt_.push_back({kind, n, v[2]});
                           return true;
                       }});
        all.push_back({messages::kNothingToRepair, [](ShareReport& r, const Values&, const Rule&) {
                           r.nothingToRepair_ = true;
                           return true;
                       }});
        all.push_back({messages::kRepairCannotRevoke, [](ShareReport& r, const Values&, const Rule&) {
                           r.saidCannotRevoke_ = true;
                           return true;
                       }});
        all.push_back({messages::kRestored, [](ShareReport& r, const Values& v, const Rule&) {
                           r.restored_ = v.front();
                           return true;
                       }});

        // The pairs a restore tries, in order: a key pair, then file pairs
        // under it, until a combination passes.
        const auto keyPair = [](ShareReport& r, const Values& v, const Rule&) {
            const SharePair pair = PairOf(v);
            if (pair[0] == 0) return false;
            r.attempts_.push_back({pair, {}});
            return true;
        };
        const auto filePair = [](ShareReport& r, const Values& v, const Rule&) {
            const SharePair pair = PairOf(v);
            if (pair[0] == 0) return false;
            if (!r.attempts_.empty()) r.attempts_.back().filePairs.push_back(pair);
            return true;
        };
        all.push_back({messages::kKeyPairCombined, keyPair});
        all.push_back({messages::kKeyPairRefused, keyPair});
        all.push_back({messages::kFilePairCombined, filePair});
        all.push_back({messages::kFilePairRefused, filePair});
        all.push_back({messages::kCombinationPasses, [](ShareReport& r, const Values&, const Rule&) {
                           if (r.passedKey_[0] == 0 && !r.attempts_.empty() && !r.attempts_.back().filePairs.empty()) {
                               r.passedKey_ = r.attempts_.back().pair;
                               r.passedFile_ = r.attempts_.back().filePairs.back();
                               r.passedAttempt_ = r.attempts_.size() - 1;
                           }
                           return true;
                       }});

        // A check's verdicts. Every verdict begins with the share's kind and
        // number and ends with its path; between them an unreadable share's
        // reason, or the kind and number of the share a duplicate copies.
        const auto takeVerdict = [](ShareReport& r, const Values& v, const Rule& rule) {
            const int kind = KindOf(v[0]);
            const int n = NumberOf(v[1]);
            if (kind < 0 || n == 0) return true;
            ShareVerdict verdict;
            verdict.state = rule.state;
            verdict.path = v.back();
            if (verdict.state == ShareState::Unreadable) verdict.reason = v[2];
            if (verdict.state == ShareState::Duplicate) {
                verdict.duplicateOf = NumberOf(v[3]);
                if (verdict.duplicateOf == 0) return true;
            }
            (kind == 0 ? r.keys_ : r.files_)[n - 1] = verdict;
            return true;
        };
        for (const auto& [sentence, state] :
             {std::pair{messages::kShareIntact, ShareState::Intact}, {messages::kShareDamaged, ShareState::Damaged},
              {messages::kShareMissing, ShareState::Missing}, {messages::kShareUndecided, ShareState::Undecided},
              {messages::kShareUnreadable, ShareState::Unreadable},
              {messages::kShareDuplicate, ShareState::Duplicate}})
            all.push_back({sentence, takeVerdict, state});
        return all;
    }();
    return rules;
}

void ShareReport::Take(std::u16string_view message) {
    for (const Rule& rule : Rules())
        if (const auto values = MatchSentence(message, rule.sentence))
            if (rule.effect(*this, *values, rule)) return;
}

void ShareReport::TakeLog(std::u16string_view grown) {
    for (std::size_t start = 0; start < grown.size();) {
        const std::size_t end = grown.find(u"\r\n", start);
        Take(grown.substr(start, end - start));
        if (end == std::u16string_view::npos) break;
        start = end + 2;
    }
}

bool ShareReport::FewerThanTwoFound() const { return notRead_[0] >= 2 || notRead_[1] >= 2; }

bool ShareReport::ToldOfShares() const {
    for (const auto& kind : {readPaths_, notReadPaths_})
        for (const auto& paths : kind)
            for (const std::u16string& path : paths)
                if (!path.empty()) return true;
    return false;
}

bool ShareReport::HasVerdicts() const {
    for (const auto* kind : {&keys_, &files_})
        for (const ShareVerdict& v : *kind)
            if (v.state == ShareState::Unknown) return false;
    return true;
}

bool ShouldAskForAnotherShare(bool failed, const ShareReport& report, int asked) {
    return failed && report.FewerThanTwoFound() && asked < kMostFolderRequests;
}

RestoreNote ShareReport::Note(int kind, int n) const {
    const SharePair& used = kind == 0 ? passedKey_ : passedFile_;
    if (used[0] == 0 || Holds(used, n)) return {RestoreNote::Fine, readPaths_[kind][n - 1]};
    if (readPaths_[kind][n - 1].empty()) return {RestoreNote::NotRead, notReadPaths_[kind][n - 1]};
    // Every pair other than the one that passed holds share n: one tried
    // before it failed.
    const bool triedBefore = kind == 0 ? attempts_.size() > 1 : attempts_[passedAttempt_].filePairs.size() > 1;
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
