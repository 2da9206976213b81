// COMBINE: restore the original file from whatever shares of its set are
// present, trying key groups and file groups in order until one combination
// passes every check.
//
// The restored bytes go to a temporary file beside the final one and take
// its name only once the candidate has passed every check and the file is
// complete and on disk; an existing file of that name is otherwise left as it
// was.
#include "messages/messages.h"
#include "passes/staged_file.h"
#include "platform/process.h"
#include "report/log.h"
#include "report/progress.h"
#include "shareset/set_finder.h"
#include "stages/narration.h"
#include "stages/stages.h"

#include <algorithm>
#include <optional>

using namespace shares;
using share_set::ShareSet;

namespace {

// Tells one combination and, when it passed, moves the restored file into
// place; true once the file is there.
bool restoreWith(const GroupEngine::Combination& c, const share_set::Group& group, const std::string& FileName) {
    auto& log = tlog::tool();
    if (c.outcome == GroupEngine::Combination::Outcome::CannotCombine) return tellFileGroupRefused(group), false;
    if (!tellCombination(c, group, kRestoreWords)) return false;
    const Status written = c.outputError ? Status(fail(*c.outputError)) : c.output->commit();
    if (!written) return log.joined("\tWriteFile failure: ", written.error()), false;
    log.printf(messages::kRestored, {FileName});
    log.printf("\tGreat!");
    return true;
}

}  // namespace

namespace {

// Whether a folder can take the restored file: it is a folder, and a file can
// be made in it (the trial leaves nothing behind).
Status canReceive(const std::string& folder, const std::string& FileName) {
    if (auto s = platform::isFolder(folder); !s) return s;
    auto trial = StagedFile::create(share_set::inFolder(folder, FileName), share_set::kFilePermissions);
    if (!trial) return fail(trial.error());
    trial->discard();
    return {};
}

}  // namespace

bool CombineFiles(const std::string& FolderName, const std::vector<std::string>& furtherFolders,
                  const std::string& restoreTo) {
    auto& log = tlog::tool();
    if (platform::interrupted()) return tellStopped();
    // An interrupted replacement of this set is finished or undone first:
    // until then its share folders may stand under their marked names.
    if (!FinishReplacement(FolderName, furtherFolders)) return false;
    const std::optional<ShareSet> set = share_folders::setNamedBy(FolderName, furtherFolders);
    if (!set) return false;
    // The file goes into the working folder, or into the folder asked for,
    // which is proven to take it before anything is read.
    const std::string output = restoreTo.empty() ? set->name() : share_set::inFolder(restoreTo, set->name());
    if (!restoreTo.empty()) {
        if (auto s = canReceive(restoreTo, set->name()); !s) {
            log.joined("\tWriteFile failure: ", Error{"cannot restore into " + restoreTo + ": " + s.error().text});
            return false;
        }
    }
    // A restore of this file that was killed may have left a temporary file
    // under its name's pattern: it holds nothing that is not in the shares.
    removeStaleTemporaries(output);

    const int threshold = set->shape().threshold;
    Found found(set->shares());
    if (share_folders::readKeyShares(*set, found) < threshold) {
        log.printf(messages::kTooFewShares, {messages::countWord(threshold, true), messages::kKindWords[0]});
        return false;
    }
    // The file shares are read past the system's cache, in large requests
    // into our own buffers: a restore reads shares that are seldom in the
    // cache, and the cache's copy of every page cost more than the reading.
    if (share_folders::readFileShares(*set, found, platform::Source::Device) < threshold) {
        log.printf(messages::kTooFewShares, {messages::countWord(threshold, true), messages::kKindWords[1]});
        return false;
    }

    // A restore of an intact set reads one group of file shares once.
    const auto firstRead = std::ranges::find_if(found.files, [](const auto& f) { return f.has_value(); });
    progress::tool().expect(static_cast<std::uint64_t>(threshold) * (*firstRead)->size);
    const std::vector<share_set::Group>& groups = set->groups();
    GroupEngine engine = GroupEngine::forRestore(std::move(found), groups, [&output](unsigned readers) {
        return stagedSink(output, share_set::filePermissionsFor(readers));
    });
    using K = GroupEngine::KeyGroup::Outcome;
    for (int kg = 0; kg < engine.groupCount(); ++kg) {
        const share_set::Group& keyGroup = groups[static_cast<std::size_t>(kg)];
        if (!engine.keyGroupPresent(kg)) continue;
        const GroupEngine::KeyGroup key = engine.keyGroup(kg);
        if (key.outcome == K::CannotCombine) {
            tellKeyGroupRefused(keyGroup);
            continue;
        }
        if (!tellKeyGroup(key, keyGroup)) {
            // A record too short to use leaves the next key group to try; a
            // cipher that cannot be made from a key ends the restore.
            if (key.outcome == K::CipherFailed) return false;
            continue;
        }
        for (int fg = 0; fg < engine.groupCount(); ++fg) {
            if (!engine.fileGroupPresent(fg)) continue;
            const GroupEngine::Combination c = engine.combination(kg, fg);
            if (c.outcome == GroupEngine::Combination::Outcome::Stopped) return tellStopped();
            if (restoreWith(c, groups[static_cast<std::size_t>(fg)], output)) return true;
            engine.dropOutputs();
        }
    }
    return false;
}
