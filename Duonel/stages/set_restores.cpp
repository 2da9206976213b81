/*
 * Loads whichever key and file shares can be read, then has a verification engine try pairs of key
 * group and file group until one passes.
 */
#include "stages/set_restores.h"
#include "passes/group_engine.h"
#include "shareset/share_reader.h"

bool shareFolderRestores(const share_set::ShareSet& set, int n) {
    shares::Found found(set.shares());
    for (int m = 1; m <= set.shares(); ++m) {
        const auto slot = static_cast<std::size_t>(m - 1);
        // A share that fails to open leaves its slot unfilled instead of ending the search; groups
        // without it are still tried.
        if (auto key = shares::readKeyShare(set.keyPath(m), platform::Source::Device)) found.keys[slot] = std::move(*key);
        if (auto file = shares::openFileShare(set.filePath(m), platform::Source::Device))
            found.files[slot] = std::move(*file);
    }
    const std::vector<share_set::Group>& groups = set.groups();
    GroupEngine engine = GroupEngine::forVerification(std::move(found), groups);
    for (int kg = 0; kg < engine.groupCount(); ++kg) {
        // Groups hold zero-based slots, so share 3 is looked up as 2.
        if (!share_set::holds(groups[static_cast<std::size_t>(kg)], n - 1) || !engine.keyGroupPresent(kg)) continue;
        if (engine.keyGroup(kg).outcome != GroupEngine::KeyGroup::Outcome::Ready) continue;
        // The file group may differ from the key group; only share n must be in both.
        for (int fg = 0; fg < engine.groupCount(); ++fg) {
            if (!share_set::holds(groups[static_cast<std::size_t>(fg)], n - 1) || !engine.fileGroupPresent(fg)) continue;
            if (engine.combination(kg, fg).outcome == GroupEngine::Combination::Outcome::Passed) return true;
        }
    }
    return false;
}
