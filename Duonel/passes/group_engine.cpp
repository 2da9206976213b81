#include "passes/group_engine.h"
#include "core/shamir.h"
#include "passes/group_pass.h"

#include <algorithm>
#include <expected>
#include <map>
#include <variant>
#include <vector>

using share_set::Group;

namespace {

// An opening of one combined stream under one key, kept for every
// combination that asks for the same stream under the same key.
struct Opening {
    group_pass::Opened result;
    std::unique_ptr<Sink> output;
    std::optional<Error> outputError;
};

// A question about a group ends with its answer, a share's read error, a
// stop of the run, or a sink that nobody reads any more.
struct Stopped {};
struct Abandoned {};
template <class T>
using Step = std::expected<T, std::variant<Error, Stopped, Abandoned>>;

// A group's combined stream, hashed: its SHA-256 and its stream (the first
// group whose stream was byte for byte the same).
struct Hashed {
    crypto::Digest digest{};
    int stream = 0;
};

}  // namespace

struct GroupEngine::Impl {
    Impl(shares::Found found, std::vector<Group> groupList, bool everyGroup, SinkMaker maker)
        : groups(std::move(groupList)), files(std::move(found.files)), keys(std::move(found.keys), groups),
          hashEveryGroup(everyGroup), makeSink(std::move(maker)), fileChecks(groups.size()),
          readErrors(files.size()), hashed(groups.size()) {}

    const std::vector<Group> groups;
    std::vector<std::optional<shares::FileShare>> files;
    KeyGroups keys;
    const bool hashEveryGroup;  // the verification; otherwise a restore
    const SinkMaker makeSink;   // a restore's; empty: nothing is written

    std::vector<std::optional<Status>> fileChecks;  // Combine's checks of each file group
    // A share that failed while it was read: the groups that need it fail
    // with that error, the others go on without it.
    std::vector<std::optional<Error>> readErrors;
    std::vector<std::optional<Hashed>> hashed;
    std::map<std::pair<int, int>, std::unique_ptr<Opening>> openings;  // (keyId, stream)
    std::optional<group_pass::RebuildJob> rebuild;  // until a pass has taken it
    bool rebuilt = false;

    const Group& group(int g) const { return groups[static_cast<std::size_t>(g)]; }

    const std::optional<Error>& groupReadError(int g) const {
        for (int slot : group(g))
            if (const auto& e = readErrors[static_cast<std::size_t>(slot)]) return e;
        static const std::optional<Error> none;
        return none;
    }

    void noteReadErrors(const group_pass::Outcome& o) {
        for (std::size_t i = 0; i < files.size(); ++i)
            if (o.readErrors[i] && !readErrors[i]) readErrors[i] = o.readErrors[i];
    }

    bool fileGroupPresent(int fg) const {
        return std::ranges::all_of(group(fg), [&](int slot) { return files[static_cast<std::size_t>(slot)].has_value(); });
    }

    Status checkFileGroup(int fg) {
        auto& checked = fileChecks[static_cast<std::size_t>(fg)];
        if (checked) return *checked;
        std::vector<std::uint64_t> lengths;
        for (int slot : group(fg)) lengths.push_back(files[static_cast<std::size_t>(slot)]->size);
        Status s = shamir::checkParts(lengths, {});
        if (s) {
            // An x-coordinate that could not be read counts as 0, which the
            // checks refuse; the share's reason is kept for its other groups.
            Bytes xs;
            for (int slot : group(fg)) {
                const auto i = static_cast<std::size_t>(slot);
                if (!files[i]->x && !readErrors[i]) readErrors[i] = files[i]->x.error();
                xs.push_back(files[i]->x.value_or(0));
            }
            s = shamir::checkParts(lengths, xs);
        }
        checked = s;
        return s;
    }

    std::unique_ptr<Opening> newOpening(int kg) {
        auto o = std::make_unique<Opening>();
        if (makeSink) {
            auto sink = makeSink(keys.permissions(kg));
            if (sink)
                o->output = std::move(*sink);
            else
                o->outputError = sink.error();
        }
        return o;
    }

    group_pass::OpenJob jobFor(int kg, int fg, Opening& o) {
        return {&keys.cipher(kg), keys.verdict(kg).fields.nonce, fg, o.output.get()};
    }

    group_pass::Outcome pass(std::span<const int> hashGroups, const group_pass::OpenJob* job) {
        group_pass::Shares shares{std::vector<shares::FileShare*>(files.size()), groups};
        for (std::size_t i = 0; i < files.size(); ++i)
            if (files[i]) shares.files[i] = &*files[i];
        // The rebuild goes with the first pass over its group, whatever its end.
        std::optional<group_pass::RebuildJob> withRebuild;
        if (rebuild && std::ranges::find(hashGroups, rebuild->group) != hashGroups.end()) withRebuild.swap(rebuild);
        group_pass::Outcome o = group_pass::run(shares, hashGroups, job, withRebuild ? &*withRebuild : nullptr);
        if (withRebuild && o.completed()) rebuilt = true;
        return o;
    }

    // How a pass that did not complete ends a question, when it ends it: a
    // stop, or a sink abandoned; otherwise its read errors were noted and the
    // question goes on.
    template <class T>
    std::optional<Step<T>> ended(const group_pass::Outcome& o) {
        if (o.stopped) return std::unexpected(Stopped{});
        if (o.outputAbandoned) return std::unexpected(Abandoned{});
        noteReadErrors(o);
        return std::nullopt;
    }

    Step<Hashed> hashOf(int fg, int kg);
    Step<const Opening*> open(int kg, int fg, int stream);
    Combination::Outcome evaluate(int kg, int fg, Combination& c);
};

// The hash of file group fg. The verification hashes every valid group in
// the pass that answers its first question; a restore hashes the group
// alone. Either way the group is opened under key group kg in the same pass,
// which is the only opening an intact set needs.
Step<Hashed> GroupEngine::Impl::hashOf(int fg, int kg) {
    auto& mine = hashed[static_cast<std::size_t>(fg)];
    while (!mine && !groupReadError(fg)) {
        std::vector<int> asked;
        for (int g = 0; g < static_cast<int>(groups.size()); ++g)
            if ((g == fg || hashEveryGroup) && !hashed[static_cast<std::size_t>(g)] && fileGroupPresent(g) &&
                checkFileGroup(g) && !groupReadError(g))
                asked.push_back(g);
        std::unique_ptr<Opening> first;
        std::optional<group_pass::OpenJob> job;
        if (std::ranges::find(asked, fg) != asked.end()) {
            first = newOpening(kg);
            job = jobFor(kg, fg, *first);
        }
        const group_pass::Outcome o = pass(asked, job ? &*job : nullptr);
        if (!o.completed()) {
            if (auto end = ended<Hashed>(o)) return *end;
            continue;
        }
        for (int g : asked) hashed[static_cast<std::size_t>(g)] = Hashed{o.hashes[static_cast<std::size_t>(g)], o.stream[static_cast<std::size_t>(g)]};
        if (first) {
            first->result = o.opened;
            openings[{keys.keyId(kg), mine->stream}] = std::move(first);
        }
    }
    if (const auto& e = groupReadError(fg)) return std::unexpected(*e);
    return *mine;
}

// File group fg's stream opened under key group kg; `stream` is the stream
// from its hash, under which an opening of the same stream with the same
// key is found again.
Step<const Opening*> GroupEngine::Impl::open(int kg, int fg, int stream) {
    if (const auto& e = groupReadError(fg)) return std::unexpected(*e);
    const std::pair key{keys.keyId(kg), stream};
    auto it = openings.find(key);
    // A restore's opening whose output was dropped is made again.
    if (it != openings.end() && (!makeSink || it->second->output || it->second->outputError))
        return it->second.get();
    auto o = newOpening(kg);
    const group_pass::OpenJob job = jobFor(kg, fg, *o);
    const group_pass::Outcome done = pass({}, &job);
    if (!done.completed()) {
        if (auto end = ended<const Opening*>(done)) return *end;
        return std::unexpected(*groupReadError(fg));
    }
    o->result = done.opened;
    const Opening* out = o.get();
    openings[key] = std::move(o);
    return out;
}

GroupEngine::GroupEngine(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GroupEngine::GroupEngine(GroupEngine&&) noexcept = default;
GroupEngine::~GroupEngine() = default;

GroupEngine GroupEngine::forVerification(shares::Found found, std::vector<Group> groups) {
    return GroupEngine(std::make_unique<Impl>(std::move(found), std::move(groups), true, SinkMaker()));
}

GroupEngine GroupEngine::forRestore(shares::Found found, std::vector<Group> groups, SinkMaker makeSink) {
    return GroupEngine(std::make_unique<Impl>(std::move(found), std::move(groups), false, std::move(makeSink)));
}

int GroupEngine::groupCount() const { return static_cast<int>(impl_->groups.size()); }

bool GroupEngine::keyGroupPresent(int kg) const { return impl_->keys.present(kg); }

bool GroupEngine::fileGroupPresent(int fg) const { return impl_->fileGroupPresent(fg); }

const std::optional<Error>& GroupEngine::fileShareReadError(int share) const {
    return impl_->readErrors[static_cast<std::size_t>(share)];
}

GroupEngine::KeyGroup GroupEngine::keyGroup(int kg) { return impl_->keys.verdict(kg); }

void GroupEngine::rebuildOnTheWay(const group_pass::RebuildJob& job) { impl_->rebuild = job; }

bool GroupEngine::rebuiltOnTheWay() const { return impl_->rebuilt; }

void GroupEngine::dropOutputs() {
    // An output that failed holds no file any more, only its reason, which
    // a later combination with the same opening reports again.
    for (auto& [key, o] : impl_->openings)
        if (o->output && !o->output->error()) o->output.reset();
}

GroupEngine::Combination GroupEngine::combination(int kg, int fg) {
    Impl& m = *impl_;
    if (!m.keys.present(kg) || m.keys.verdict(kg).outcome != KeyGroup::Outcome::Ready)
        panic("GroupEngine::combination: the key group is not ready");
    if (!m.fileGroupPresent(fg)) panic("GroupEngine::combination: a file group without all of its shares");
    Combination c{};
    c.outcome = m.evaluate(kg, fg, c);
    return c;
}

namespace {

// The outcome that a question's end gives a combination: its read error (the
// failure of the step it was in), a stop, or an abandoned sink.
template <class T>
GroupEngine::Combination::Outcome endOf(const Step<T>& step, GroupEngine::Combination& c,
                                        GroupEngine::Combination::Outcome readFailed) {
    using O = GroupEngine::Combination::Outcome;
    if (std::holds_alternative<Stopped>(step.error())) return O::Stopped;
    if (std::holds_alternative<Abandoned>(step.error())) return O::SinkAbandoned;
    c.error = std::get<Error>(step.error());
    return readFailed;
}

}  // namespace

// Runs the checks of a combination in order and stops at the first that
// fails; fills in what it found on the way.
GroupEngine::Combination::Outcome GroupEngine::Impl::evaluate(int kg, int fg, Combination& c) {
    using O = Combination::Outcome;
    const share_set::KeyRecordFields& fields = keys.verdict(kg).fields;
    if (auto s = checkFileGroup(fg); !s) return c.error = s.error(), O::CannotCombine;
    const Step<Hashed> hash = hashOf(fg, kg);
    if (!hash) return endOf(hash, c, O::ReadFailedHashing);
    c.combinedHash = hash->digest;
    if (!std::ranges::equal(c.combinedHash, fields.EncryptedFileHash)) return O::EncryptedHashMismatch;
    const Step<const Opening*> opened = open(kg, fg, hash->stream);
    if (!opened) return endOf(opened, c, O::ReadFailedOpening);
    const Opening& o = **opened;
    if (o.result.blockError) return c.error = o.result.blockError, O::BlockFailed;
    if (o.result.decryptError) return c.error = o.result.decryptError, O::DecryptFailed;
    c.plainHash = o.result.plainHash;
    if (!std::ranges::equal(c.plainHash, fields.OrigFileHash)) return O::OriginalHashMismatch;
    c.output = o.output.get();
    c.outputError = o.outputError;
    return O::Passed;
}
