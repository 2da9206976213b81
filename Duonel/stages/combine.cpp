// COMBINE: restore the original file from whatever shares of its set are
// present, trying key groups and file groups in order until one combination
// passes every check.
//
// The restored bytes go to a temporary file beside the final one and take
// its name only once the candidate has passed every check and the file is
// complete and on disk; an existing file of that name is otherwise left as it
// was. A restore into a stream (a command's standard output), which cannot
// take back what it was given, proves the combination in a pass of its own
// first and writes in a second.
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

// Moves the restored file of a combination that passed into place; true
// once the file is there.
bool restoreWith(const GroupEngine::Combination& c, const std::string& FileName) {
    auto& log = tlog::tool();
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

namespace {

// A restore's plaintext while its combination is not yet proven, where it
// goes to a stream that could not take it back: dropped.
class Dropped : public Sink {
public:
    void write(ConstByteSpan) override {}
    Status commit() override { return {}; }
    void discard() override {}
    const std::optional<Error>& error() const override { return none_; }

private:
    std::optional<Error> none_;
};

// A sink that someone else owns, for the engine, which owns its sinks.
class Borrowed : public Sink {
public:
    explicit Borrowed(Sink& sink) : sink_(sink) {}
    void write(ConstByteSpan data) override { sink_.write(data); }
    Status commit() override { return sink_.commit(); }
    void discard() override { sink_.discard(); }
    const std::optional<Error>& error() const override { return sink_.error(); }
    bool abandoned() const override { return sink_.abandoned(); }

private:
    Sink& sink_;
};

// The shares of a set read, and the engine that tries their groups.
struct Restore {
    GroupEngine engine;
    std::uint64_t passUnits;  // the progress meter's units in one pass over a group
};

// Reads the set's shares and makes the engine, each combination's plaintext
// to a sink of `makeSink`'s. Nothing when too few shares of a kind could be
// read (told).
std::optional<Restore> engineFor(const ShareSet& set, GroupEngine::SinkMaker makeSink) {
    auto& log = tlog::tool();
    const int threshold = set.shape().threshold;
    Found found(set.shares());
    if (share_folders::readKeyShares(set, found) < threshold) {
        log.printf(messages::kTooFewShares, {messages::countWord(threshold, true), messages::kKindWords[0]});
        return std::nullopt;
    }
    // The file shares are read past the system's cache, in large requests
    // into our own buffers: a restore reads shares that are seldom in the
    // cache, and the cache's copy of every page cost more than the reading.
    if (share_folders::readFileShares(set, found, platform::Source::Device) < threshold) {
        log.printf(messages::kTooFewShares, {messages::countWord(threshold, true), messages::kKindWords[1]});
        return std::nullopt;
    }
    // A restore of an intact set reads one group of file shares once.
    const auto firstRead = std::ranges::find_if(found.files, [](const auto& f) { return f.has_value(); });
    const std::uint64_t passUnits = static_cast<std::uint64_t>(threshold) * (*firstRead)->size;
    progress::tool().expect(passUnits);
    return Restore{GroupEngine::forRestore(std::move(found), set.groups(), std::move(makeSink)), passUnits};
}

// What a restore does with a combination that passed: it is done, the next
// combination is tried (what it wrote is dropped), or the restore fails.
enum class Next { Done, TryNext, Failed };

// Tries the key groups and the file groups in order, telling each, until
// `passed` is done with one that passed; false when none is left, or a stop
// or `passed` ends the restore.
template <class Passed>
bool firstPassing(GroupEngine& engine, const ShareSet& set, Passed passed) {
    const std::vector<share_set::Group>& groups = set.groups();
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
            const share_set::Group& fileGroup = groups[static_cast<std::size_t>(fg)];
            const GroupEngine::Combination c = engine.combination(kg, fg);
            if (c.outcome == GroupEngine::Combination::Outcome::Stopped) return tellStopped();
            if (c.outcome == GroupEngine::Combination::Outcome::CannotCombine)
                tellFileGroupRefused(fileGroup);
            else if (tellCombination(c, fileGroup, kRestoreWords)) {
                switch (passed(c, kg, fg)) {
                case Next::Done: return true;
                case Next::Failed: return false;
                case Next::TryNext: break;
                }
            }
            engine.dropOutputs();
        }
    }
    return false;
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

    std::optional<Restore> restore = engineFor(*set, [&output](unsigned readers) {
        return stagedSink(output, share_set::filePermissionsFor(readers));
    });
    if (!restore) return false;
    return firstPassing(restore->engine, *set, [&](const GroupEngine::Combination& c, int, int) {
        return restoreWith(c, output) ? Next::Done : Next::TryNext;
    });
}

bool RestoreToStream(const std::string& FolderName, const std::vector<std::string>& furtherFolders, Sink& stream) {
    auto& log = tlog::tool();
    if (platform::interrupted()) return tellStopped();
    if (!FinishReplacement(FolderName, furtherFolders)) return false;
    const std::optional<ShareSet> set = share_folders::setNamedBy(FolderName, furtherFolders);
    if (!set) return false;
    // The combination is proven first, its plaintext dropped; only then is
    // it opened again into the stream.
    bool writing = false;
    std::optional<Restore> restore = engineFor(*set, [&](unsigned) -> Result<std::unique_ptr<Sink>> {
        if (writing) return std::make_unique<Borrowed>(stream);
        return std::make_unique<Dropped>();
    });
    if (!restore) return false;
    GroupEngine& engine = restore->engine;
    return firstPassing(engine, *set, [&](const GroupEngine::Combination&, int kg, int fg) {
        engine.dropOutputs();
        writing = true;
        progress::tool().expect(restore->passUnits);
        using O = GroupEngine::Combination::Outcome;
        const GroupEngine::Combination c = engine.combination(kg, fg);
        if (c.outcome == O::Stopped) return tellStopped(), Next::Failed;
        if (c.outcome == O::SinkAbandoned) {
            log.printf("\tStandard output was closed before the whole file was written to it");
            return Next::Failed;
        }
        if (c.outcome != O::Passed) {
            log.printf("\tWhat was written to standard output is not the original file: a share changed while it "
                       "was read again; discard it");
            return Next::Failed;
        }
        if (auto s = c.output->commit(); !s) return log.joined("\tWriteFile failure: ", s.error()), Next::Failed;
        log.printf("\tWrote the original file to standard output: %s", {set->name()});
        log.printf("\tGreat!");
        return Next::Done;
    });
}
