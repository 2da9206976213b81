// CHECK: what a stored share set still holds, told share by share, before a
// second share goes bad and the file is lost. It reads every share that is
// there, streams through the file shares once, tries every key pair with
// every file pair as the verification does, and writes nothing.
//
// Which shares are intact follows from which combinations pass
// (share_states.h): a verdict of intact for all six needs all three key pairs
// and all three file pairs to pass.
#include "messages/messages.h"
#include "platform/files.h"
#include "platform/process.h"
#include "report/log.h"
#include "report/progress.h"
#include "shareset/set_finder.h"
#include "stages/narration.h"
#include "stages/share_states.h"
#include "stages/stages.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using namespace shares;
using share_set::Kind;
using share_set::ShareSet;

namespace {

// What reading found of the shares of one kind, before the combinations.
template <class Share, class XOf>
KindFindings readFindings(const ShareSet& set, Kind kind, const std::array<std::optional<Share>, 3>& shares,
                          const std::array<std::optional<Error>, 3>& errors, XOf xOf) {
    KindFindings f;
    for (int i = 0; i < 3; ++i) {
        f.read[i] = shares[i].has_value();
        if (!f.read[i]) {
            f.there[i] = platform::exists(set.path(kind, i + 1));
            f.readError[i] = errors[i];
            continue;
        }
        const Result<std::uint8_t> x = xOf(*shares[i]);
        if (x)
            f.x[i] = *x;
        else
            f.readError[i] = x.error();
    }
    return f;
}

Result<std::uint8_t> keyX(const KeyShare& s) {
    if (s.bytes.empty()) return fail("the share file is empty");
    return s.bytes.back();
}

Result<std::uint8_t> fileX(const FileShare& s) { return s.x; }

void tellState(int kind, int n, const ShareJudgement& j, const std::string& path) {
    auto& log = tlog::tool();
    const char* word = messages::kKindWords[kind];
    switch (j.state) {
    case ShareState::Intact: return log.printf(messages::kShareIntact, {word, n, path});
    case ShareState::Damaged: return log.printf(messages::kShareDamaged, {word, n, path});
    case ShareState::Missing: return log.printf(messages::kShareMissing, {word, n, path});
    case ShareState::Undecided: return log.printf(messages::kShareUndecided, {word, n, path});
    case ShareState::Unreadable:
        return log.printf(messages::kShareUnreadable, {word, n, j.reason ? j.reason->text : "", path});
    case ShareState::Duplicate:
        return log.printf(messages::kShareDuplicate, {word, n, word, j.duplicateOf + 1, path});
    }
}

}  // namespace

CheckResult CheckShares(const std::string& FolderName, const std::vector<std::string>& furtherFolders) {
    auto& log = tlog::tool();
    if (platform::interrupted()) return tellStopped(), CheckResult::Stopped;
    const std::optional<ShareSet> set = share_folders::setNamedBy(FolderName, furtherFolders);
    if (!set) return CheckResult::Lost;

    Found found;
    share_folders::readKeyShares(*set, found);
    share_folders::readFileShares(*set, found);
    std::array<KindFindings, 2> findings{readFindings(*set, Kind::Key, found.keys, found.keyErrors, keyX),
                                         readFindings(*set, Kind::File, found.files, found.fileErrors, fileX)};
    std::uint64_t shareSize = 0;
    for (const auto& f : found.files)
        if (f) shareSize = f->size;

    // Every pair is hashed in one pass over the three file shares.
    progress::tool().expect(3 * shareSize);
    PairEngine engine = PairEngine::forVerification(std::move(found));
    std::array<bool, 3>& keyPairPasses = findings[0].pairPasses;
    std::array<bool, 3>& filePairPasses = findings[1].pairPasses;
    for (int kp = 0; kp < kPairCount; ++kp) {
        if (!engine.keyPairPresent(kp)) continue;
        const PairEngine::KeyPair key = engine.keyPair(kp);
        if (key.outcome == PairEngine::KeyPair::Outcome::CannotCombine) {
            tellKeyPairRefused(kp);
            continue;
        }
        if (!tellKeyPair(key, kp)) continue;
        for (int fp = 0; fp < kPairCount; ++fp) {
            if (!engine.filePairPresent(fp)) continue;
            const PairEngine::Combination c = engine.combination(kp, fp);
            if (c.outcome == PairEngine::Combination::Outcome::Stopped) return tellStopped(), CheckResult::Stopped;
            if (c.outcome == PairEngine::Combination::Outcome::CannotCombine) {
                tellFilePairRefused(fp);
                continue;
            }
            if (tellCombination(c, fp, kRestoreWords)) keyPairPasses[kp] = filePairPasses[fp] = true;
        }
    }
    // A file share that failed while a pass read it cannot be judged by its
    // pairs: its reason is told.
    for (int i = 0; i < 3; ++i)
        if (const auto& e = engine.fileShareReadError(i); e && !findings[1].readError[i]) findings[1].readError[i] = e;

    std::vector<std::string> notIntact;
    bool intact = true;
    for (int kind = 0; kind < 2; ++kind) {
        const std::array<ShareJudgement, 3> judged = judgeShares(findings[kind]);
        intact = intact && allIntact(judged);
        for (int n = 1; n <= 3; ++n) {
            tellState(kind, n, judged[n - 1], set->path(kind == 0 ? Kind::Key : Kind::File, n));
            if (judged[n - 1].state != ShareState::Intact)
                notIntact.push_back(std::string(messages::kKindWords[kind]) + " Share " + std::to_string(n));
        }
    }
    const bool restorable = std::ranges::any_of(keyPairPasses, [](bool b) { return b; });
    if (!restorable) {
        log.printf("\tThe file cannot be restored from these shares");
        return CheckResult::Lost;
    }
    if (intact) {
        log.printf("\tAll six shares are intact: any two share folders restore the file");
        return CheckResult::Intact;
    }
    std::string which;
    for (std::size_t i = 0; i < notIntact.size(); ++i)
        which += (i == 0 ? "" : i + 1 == notIntact.size() ? " and " : ", ") + notIntact[i];
    which += notIntact.size() == 1 ? " is" : " are";
    log.printf("\tThe file can still be restored, but %s damaged or missing: restore it and protect it again", {which});
    return CheckResult::Restorable;
}
