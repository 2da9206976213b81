// SPLIT, stage three: read the six shares back from disk and prove that every
// pair of key shares with every pair of file shares restores the file. It
// only reads; the first failure ends it. A repair proves its work the same
// way.
#include "messages/messages.h"
#include "stages/verification.h"
#include "report/log.h"
#include "stages/narration.h"
#include "stages/stages.h"
#include "platform/process.h"

using namespace shares;
using share_set::kPairCount;
using share_set::kShares;
using share_set::ShareSet;

namespace {

constexpr CombinationWords kWords{"\tEncrypted File Hash mismatch!", "\t Block failure: ", "\tDecrypt failure",
                                  "\tOriginal File Hash mismatch!"};

}  // namespace

bool verifyCombinations(const ShareSet& set, bool keyPairFailureIsFatal) {
    auto& log = tlog::tool();
    if (platform::interrupted()) return tellStopped();
    Found found;
    for (int n = 1; n <= kShares; ++n) {
        auto share = readKeyShare(set.keyPath(n), platform::Source::Device);
        if (!share) return log.joined("\tReadFile failure: ", share.error()), false;
        found.keys[n - 1] = std::move(*share);
        log.printf(messages::kVerificationShareRead, {messages::kKindWords[0], n});
    }
    for (int n = 1; n <= kShares; ++n) {
        auto share = openFileShare(set.filePath(n), platform::Source::Device);
        if (!share) return log.joined("\tReadFile failure: ", share.error()), false;
        found.files[n - 1] = std::move(*share);
        log.printf(messages::kVerificationShareRead, {messages::kKindWords[1], n});
    }

    PairEngine engine = PairEngine::forVerification(std::move(found));
    for (int kp = 0; kp < kPairCount; ++kp) {
        const PairEngine::KeyPair key = engine.keyPair(kp);
        if (key.outcome == PairEngine::KeyPair::Outcome::CannotCombine) {
            if (keyPairFailureIsFatal) log.fatal(*key.error);
            return log.joined("\tCombine failure: ", *key.error), false;
        }
        if (!tellKeyPair(key, kp)) return false;
        for (int fp = 0; fp < kPairCount; ++fp) {
            const PairEngine::Combination c = engine.combination(kp, fp);
            if (c.outcome == PairEngine::Combination::Outcome::Stopped) return tellStopped();
            if (c.outcome == PairEngine::Combination::Outcome::CannotCombine)
                return log.joined("\tCombine failure: ", *c.error), false;
            if (!tellCombination(c, fp, kWords)) return false;
            log.printf("\tGreat!");
        }
    }
    return true;
}

bool CombineAndVerifySplittedFiles(const ShareSet& set) {
    auto& log = tlog::tool();
    if (!verifyCombinations(set, true)) return false;
    log.printf("\tList of files created:");
    log.printf("\tKey Share 1: %s", {set.keyPath(1)});
    log.printf("\tKey Share 2: %s", {set.keyPath(2)});
    log.printf("\tKey Share 3: %s\n", {set.keyPath(3)});
    log.printf("\tFile Share 1: %s", {set.filePath(1)});
    log.printf("\tFile Share 2: %s", {set.filePath(2)});
    log.printf("\tFile Share 3: %s\n", {set.filePath(3)});
    log.printf("\tSuccessfully verified all combinations to re-generate the original file");
    log.printf("\tGreat!");
    return true;
}
