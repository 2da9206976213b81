#include "logic/ShareReport.h"
#include "logic/ToolSentences.h"
#include "messages/messages.h"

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

bool Holds(const SharePair& pair, int n) { return pair[0] == n || pair[1] == n; }

}  // namespace

ShareReport::ShareReport(const share_set::Shape& shape)
    : shape_(shape),
      keys_(static_cast<std::size_t>(shape.shares)),
      files_(static_cast<std::size_t>(shape.shares)),
      readPaths_{Values(static_cast<std::size_t>(shape.shares)), Values(static_cast<std::size_t>(shape.shares))},
      notReadPaths_{readPaths_},
      foldersMade_(static_cast<std::size_t>(shape.shares)) {}

int ShareReport::NumberOf(const std::u16string& digits) const {
    const int n = ShareNumberOf(digits);
    return n <= shape_.shares ? n : 0;
}

SharePair ShareReport::PairOf(const Values& values) const {
    SharePair pair{NumberOf(values[0]), NumberOf(values[1])};
    if (pair[0] > pair[1]) std::swap(pair[0], pair[1]);
    return pair;
}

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
        for (const std::vector<Rule>& part : {ShareRules(), LastWordRules(), PairRules(), VerdictRules(), RefusalRules()})
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }();
    return rules;
}

// Each share's own sentences: read, or not (its kind, its number, the
// path), and the share folder a split made (its number, its name).
std::vector<ShareReport::Rule> ShareReport::ShareRules() {
    return {
        {messages::kShareNotRead,
         [](ShareReport& r, const Values& v, const Rule&) {
             const int kind = KindOf(v[0]);
             const int n = r.NumberOf(v[1]);
             if (kind < 0 || n == 0) return false;
             ++r.notRead_[kind];
             r.notReadPaths_[kind][n - 1] = v[2];
             return true;
         }},
        {messages::kShareRead,
         [](ShareReport& r, const Values& v, const Rule&) {
             const int kind = KindOf(v[0]);
             const int n = r.NumberOf(v[1]);
             if (kind < 0 || n == 0) return false;
             r.readPaths_[kind][n - 1] = v[2];
             return true;
         }},
        {messages::kShareFolderCreated,
         [](ShareReport& r, const Values& v, const Rule&) {
             const int n = r.NumberOf(v[0]);
             if (n == 0) return false;
             r.foldersMade_[n - 1] = v[1];
             return true;
         }},
    };
}

// A repair's and a restore's last words.
std::vector<ShareReport::Rule> ShareReport::LastWordRules() {
    return {
        {messages::kRebuilt,
         [](ShareReport& r, const Values& v, const Rule&) {
             const int kind = KindOf(v[0]);
             const int n = r.NumberOf(v[1]);
             if (kind >= 0 && n != 0) r.rebuilt_.push_back({kind, n, v[2]});
             return true;
         }},
        {messages::kNothingToRepair,
         [](ShareReport& r, const Values&, const Rule&) {
             r.nothingToRepair_ = true;
             return true;
         }},
        {messages::kRepairCannotRevoke,
         [](ShareReport& r, const Values&, const Rule&) {
             r.saidCannotRevoke_ = true;
             return true;
         }},
        {messages::kRestored,
         [](ShareReport& r, const Values& v, const Rule&) {
             r.restored_ = v.front();
             return true;
         }},
    };
}

// The pairs a restore tries, in order: a key pair, then file pairs under
// it, until a combination passes.
std::vector<ShareReport::Rule> ShareReport::PairRules() {
    const auto keyPair = [](ShareReport& r, const Values& v, const Rule&) {
        const SharePair pair = r.PairOf(v);
        if (pair[0] == 0) return false;
        r.attempts_.push_back({pair, {}});
        return true;
    };
    const auto filePair = [](ShareReport& r, const Values& v, const Rule&) {
        const SharePair pair = r.PairOf(v);
        if (pair[0] == 0) return false;
        if (!r.attempts_.empty()) r.attempts_.back().filePairs.push_back(pair);
        return true;
    };
    const auto passes = [](ShareReport& r, const Values&, const Rule&) {
        if (r.passedKey_[0] == 0 && !r.attempts_.empty() && !r.attempts_.back().filePairs.empty()) {
            r.passedKey_ = r.attempts_.back().pair;
            r.passedFile_ = r.attempts_.back().filePairs.back();
            r.passedAttempt_ = r.attempts_.size() - 1;
        }
        return true;
    };
    return {{messages::kKeyPairCombined, keyPair},   {messages::kKeyPairRefused, keyPair},
            {messages::kFilePairCombined, filePair}, {messages::kFilePairRefused, filePair},
            {messages::kCombinationPasses, passes}};
}

// A check's verdicts. Every verdict begins with the share's kind and number
// and ends with its path; between them an unreadable share's reason, or the
// kind and number of the share a duplicate copies.
std::vector<ShareReport::Rule> ShareReport::VerdictRules() {
    const auto takeVerdict = [](ShareReport& r, const Values& v, const Rule& rule) {
        const int kind = KindOf(v[0]);
        const int n = r.NumberOf(v[1]);
        if (kind < 0 || n == 0) return true;
        ShareVerdict verdict;
        verdict.state = rule.state;
        verdict.path = v.back();
        if (verdict.state == ShareState::Unreadable) verdict.reason = v[2];
        if (verdict.state == ShareState::Duplicate) {
            verdict.duplicateOf = r.NumberOf(v[3]);
            if (verdict.duplicateOf == 0) return true;
        }
        (kind == 0 ? r.keys_ : r.files_)[n - 1] = verdict;
        return true;
    };
    std::vector<Rule> rules;
    for (const auto& [sentence, state] :
         {std::pair{messages::kShareIntact, ShareState::Intact}, {messages::kShareDamaged, ShareState::Damaged},
          {messages::kShareMissing, ShareState::Missing}, {messages::kShareUndecided, ShareState::Undecided},
          {messages::kShareUnreadable, ShareState::Unreadable}, {messages::kShareDuplicate, ShareState::Duplicate}})
        rules.push_back({sentence, takeVerdict, state});
    return rules;
}

// Why the tool refused to work: a place a repair needs for a share folder
// (its number, the place, the share folder there), share folders of an
// unfinished protection in a split's way, another run on the set.
std::vector<ShareReport::Rule> ShareReport::RefusalRules() {
    return {
        {messages::kRepairNeedsPlace,
         [](ShareReport& r, const Values& v, const Rule&) {
             const int n = r.NumberOf(v[0]), beside = r.NumberOf(v[2]);
             if (n != 0 && beside != 0) r.placesNeeded_.push_back({n, v[1], beside});
             return true;
         }},
        {messages::kUnfinishedProtection,
         [](ShareReport& r, const Values& v, const Rule&) {
             r.unfinished_ = v[1];
             return true;
         }},
        {messages::kSetBusy,
         [](ShareReport& r, const Values&, const Rule&) {
             r.setBusy_ = true;
             return true;
         }},
    };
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

bool ShareReport::TooFewFound() const {
    // More shares of a kind not read than the set can do without.
    const int spare = shape_.shares - shape_.threshold;
    return notRead_[0] > spare || notRead_[1] > spare;
}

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
    return failed && report.TooFewFound() && asked < kMostFolderRequests;
}

RestoreNote ShareReport::Note(int kind, int n) const {
    const SharePair& used = kind == 0 ? passedKey_ : passedFile_;
    const std::u16string& read = readPaths_[kind][n - 1];
    if (used[0] == 0 || Holds(used, n)) return {RestoreNote::Fine, read};
    if (read.empty()) return {RestoreNote::NotRead, notReadPaths_[kind][n - 1]};
    // The pairs tried before the one that passed: key pairs before its key
    // pair; for a file share, the file pairs before it under that key pair.
    bool triedBefore = false;
    if (kind == 0) {
        for (std::size_t a = 0; a < passedAttempt_; ++a) triedBefore = triedBefore || Holds(attempts_[a].pair, n);
    } else {
        const std::vector<SharePair>& pairs = attempts_[passedAttempt_].filePairs;
        for (std::size_t p = 0; p + 1 < pairs.size(); ++p) triedBefore = triedBefore || Holds(pairs[p], n);
    }
    return {triedBefore ? RestoreNote::Damaged : RestoreNote::Fine, read};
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
