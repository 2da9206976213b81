// SPLIT, stage three: read the set's shares back from disk and prove that
// every group of key shares with every group of file shares restores the
// file (for two of three: every pair with every pair, nine combinations). It
// only reads; the first failure ends it. A repair proves its work the same
// way.
#include "messages/messages.h"
#include "platform/process.h"
#include "report/log.h"
#include "stages/narration.h"
#include "stages/stages.h"
#include "stages/verification.h"

using namespace shares;
using share_set::ShareSet;

namespace {

constexpr CombinationWords kWords{"\tEncrypted File Hash mismatch!", "\t Block failure: ", "\tDecrypt failure",
                                  "\tOriginal File Hash mismatch!"};

}  // namespace

bool verifyCombinations(const ShareSet& set, bool keyGroupFailureIsFatal) {
    auto& log = tlog::tool();
    if (platform::interrupted()) return tellStopped();
    Found found(set.shares());
    for (int n = 1; n <= set.shares(); ++n) {
        auto share = readKeyShare(set.keyPath(n), platform::Source::Device);
        if (!share) return log.joined("\tReadFile failure: ", share.error()), false;
        found.keys[static_cast<std::size_t>(n - 1)] = std::move(*share);
        log.printf(messages::kVerificationShareRead, {messages::kKindWords[0], n});
    }
    for (int n = 1; n <= set.shares(); ++n) {
        auto share = openFileShare(set.filePath(n), platform::Source::Device);
        if (!share) return log.joined("\tReadFile failure: ", share.error()), false;
        found.files[static_cast<std::size_t>(n - 1)] = std::move(*share);
        log.printf(messages::kVerificationShareRead, {messages::kKindWords[1], n});
    }

    const std::vector<share_set::Group>& groups = set.groups();
    GroupEngine engine = GroupEngine::forVerification(std::move(found), groups);
    for (int kg = 0; kg < engine.groupCount(); ++kg) {
        const GroupEngine::KeyGroup key = engine.keyGroup(kg);
        if (key.outcome == GroupEngine::KeyGroup::Outcome::CannotCombine) {
            if (keyGroupFailureIsFatal) log.fatal(*key.error);
            return log.joined("\tCombine failure: ", *key.error), false;
        }
        if (!tellKeyGroup(key, groups[static_cast<std::size_t>(kg)])) return false;
        for (int fg = 0; fg < engine.groupCount(); ++fg) {
            const GroupEngine::Combination c = engine.combination(kg, fg);
            if (c.outcome == GroupEngine::Combination::Outcome::Stopped) return tellStopped();
            if (c.outcome == GroupEngine::Combination::Outcome::CannotCombine)
                return log.joined("\tCombine failure: ", *c.error), false;
            if (!tellCombination(c, groups[static_cast<std::size_t>(fg)], kWords)) return false;
            log.printf("\tGreat!");
        }
    }
    return true;
}

bool CombineAndVerifySplittedFiles(const ShareSet& set) {
    auto& log = tlog::tool();
    if (!verifyCombinations(set, true)) return false;
    log.printf("\tList of files created:");
    // The last of each kind ends its group of lines with a blank one.
    for (int n = 1; n <= set.shares(); ++n)
        log.printf(n == set.shares() ? "\tKey Share %d: %s\n" : "\tKey Share %d: %s", {n, set.keyPath(n)});
    for (int n = 1; n <= set.shares(); ++n)
        log.printf(n == set.shares() ? "\tFile Share %d: %s\n" : "\tFile Share %d: %s", {n, set.filePath(n)});
    log.printf("\tSuccessfully verified all combinations to re-generate the original file");
    log.printf("\tGreat!");
    return true;
}
