// CHECK: what a stored share set still holds, told share by share, before a
// second share goes bad and the file is lost. It reads every share that is
// there, streams through the file shares once, tries every key pair with
// every file pair as the verification does, and writes nothing.
//
// Which shares are damaged follows from which combinations pass: a share
// that some passing combination uses is intact; a share that none uses,
// while combinations without it pass, is damaged; when nothing passes, the
// outcomes cannot tell the shares apart.
#include "messages/messages.h"
#include "report/log.h"
#include "stages/narration.h"
#include "stages/stages.h"
#include "report/progress.h"
#include "shareset/set_finder.h"
#include "platform/process.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <string>
#include <vector>

using namespace shares;
using share_set::ShareSet;

namespace {

enum class State { Intact, Damaged, Missing, Undecided };

// The state of share slot `share` of one kind, from the combinations that
// passed: passing[p] tells whether some combination with pair p of that kind
// passed.
State stateOf(bool present, int share, const std::array<bool, 3>& passing) {
    if (!present) return State::Missing;
    bool any = false;
    for (int p = 0; p < kPairCount; ++p) {
        if (!passing[p]) continue;
        any = true;
        if (kPairs[p][0] == share || kPairs[p][1] == share) return State::Intact;
    }
    return any ? State::Damaged : State::Undecided;
}

void tellState(const char* kind, int n, State state, const std::string& path) {
    static constexpr const char* forms[] = {messages::kShareIntact, messages::kShareDamaged, messages::kShareMissing,
                                            messages::kShareUndecided};
    tlog::tool().printf(forms[static_cast<int>(state)], {kind, n, path});
}

}  // namespace

CheckResult CheckShares(const std::string& FolderName, const std::vector<std::string>& furtherFolders) {
    auto& log = tlog::tool();
    if (platform::interrupted()) return tellStopped(), CheckResult::Lost;
    const std::optional<ShareSet> set = share_folders::setNamedBy(FolderName, furtherFolders);
    if (!set) return CheckResult::Lost;

    Found found;
    share_folders::readKeyShares(*set, found);
    share_folders::readFileShares(*set, found);
    std::array<bool, 3> keyPresent{}, filePresent{};
    std::uint64_t shareSize = 0;
    for (int i = 0; i < 3; ++i) {
        keyPresent[i] = found.keys[i].has_value();
        filePresent[i] = found.files[i].has_value();
        if (found.files[i]) shareSize = found.files[i]->size;
    }

    // Every pair is hashed in one pass over the three file shares.
    progress::tool().expect(3 * shareSize);
    PairEngine engine = PairEngine::forVerification(std::move(found));
    std::array<bool, 3> keyPairPasses{}, filePairPasses{};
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
            if (c.outcome == PairEngine::Combination::Outcome::Stopped) return tellStopped(), CheckResult::Lost;
            if (c.outcome == PairEngine::Combination::Outcome::CannotCombine) {
                tellFilePairRefused(fp);
                continue;
            }
            if (tellCombination(c, fp, kRestoreWords)) keyPairPasses[kp] = filePairPasses[fp] = true;
        }
    }

    std::vector<std::string> notIntact;
    bool intact = true;
    for (const auto& [kind, word, present, passes] :
         {std::tuple{share_set::Kind::Key, messages::kKindWords[0], keyPresent, keyPairPasses},
          std::tuple{share_set::Kind::File, messages::kKindWords[1], filePresent, filePairPasses}}) {
        for (int n = 1; n <= 3; ++n) {
            const State state = stateOf(present[n - 1], n - 1, passes);
            tellState(word, n, state, set->path(kind, n));
            if (state != State::Intact) {
                intact = false;
                notIntact.push_back(std::string(word) + " Share " + std::to_string(n));
            }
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
