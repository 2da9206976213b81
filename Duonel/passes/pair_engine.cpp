#include "passes/pair_engine.h"
#include "core/shamir.h"
#include "passes/pair_pass.h"

#include <algorithm>
#include <expected>
#include <map>
#include <variant>
#include <vector>

using share_set::kPairCount;
using share_set::kPairs;
using share_set::kShares;

namespace {

// An opening of one combined stream under one key, kept for every
// combination that asks for the same stream under the same key.
struct Opening {
    pair_pass::Opened result;
    std::unique_ptr<StagedFile> output;
    std::optional<Error> outputError;
};

// A question about a pair ends with its answer, a share's read error, or a
// stop of the run.
struct Stopped {};
template <class T>
using Step = std::expected<T, std::variant<Error, Stopped>>;

// A pair's combined stream, hashed: its SHA-256 and its group (the first
// pair whose stream was byte for byte the same).
struct Hashed {
    crypto::Digest digest{};
    int group = 0;
};

}  // namespace

struct PairEngine::Impl {
    Impl(shares::Found found, bool everyPair, std::string output)
        : files(std::move(found.files)), keys(std::move(found.keys)), hashEveryPair(everyPair),
          outputPath(std::move(output)) {}

    std::array<std::optional<shares::FileShare>, kShares> files;
    KeyPairs keys;
    const bool hashEveryPair;      // the verification; otherwise a restore
    const std::string outputPath;  // a restore's file; empty: nothing is written

    std::array<std::optional<Status>, kPairCount> fileChecks;  // Combine's checks of each file pair
    // A share that failed while it was read: the pairs that need it fail
    // with that error, the others go on without it.
    std::array<std::optional<Error>, kShares> readErrors;
    std::array<std::optional<Hashed>, kPairCount> hashed;
    std::map<std::pair<int, int>, std::unique_ptr<Opening>> openings;  // (keyId, stream group)
    std::optional<pair_pass::RebuildJob> rebuild;  // until a pass has taken it
    bool rebuilt = false;

    const std::optional<Error>& pairReadError(int p) const {
        const auto [a, b] = kPairs[p];
        return readErrors[a] ? readErrors[a] : readErrors[b];
    }

    void noteReadErrors(const pair_pass::Outcome& o) {
        for (int i = 0; i < kShares; ++i)
            if (o.readErrors[i] && !readErrors[i]) readErrors[i] = o.readErrors[i];
    }

    bool filePairPresent(int fp) const { return files[kPairs[fp][0]] && files[kPairs[fp][1]]; }

    Status checkFilePair(int fp) {
        if (fileChecks[fp]) return *fileChecks[fp];
        const auto [a, b] = kPairs[fp];
        std::array<std::uint64_t, 2> lengths{files[a]->size, files[b]->size};
        Status s = shamir::checkParts(lengths, {});
        if (s) {
            // An x-coordinate that could not be read counts as 0, which the
            // checks refuse; the share's reason is kept for its other pairs.
            for (int share : {a, b})
                if (!files[share]->x && !readErrors[share]) readErrors[share] = files[share]->x.error();
            std::array<std::uint8_t, 2> xs{files[a]->x.value_or(0), files[b]->x.value_or(0)};
            s = shamir::checkParts(lengths, xs);
        }
        fileChecks[fp] = s;
        return s;
    }

    std::unique_ptr<Opening> newOpening(int kp) {
        auto o = std::make_unique<Opening>();
        if (!outputPath.empty()) {
            auto staged = StagedFile::create(outputPath, share_set::filePermissionsFor(keys.permissions(kp)));
            if (staged)
                o->output = std::make_unique<StagedFile>(std::move(*staged));
            else
                o->outputError = staged.error();
        }
        return o;
    }

    pair_pass::OpenJob jobFor(int kp, int fp, Opening& o) {
        return {&keys.cipher(kp), keys.verdict(kp).fields.nonce, fp, o.output.get()};
    }

    pair_pass::Outcome pass(std::span<const int> hashPairs, const pair_pass::OpenJob* job) {
        pair_pass::Files shares{};
        for (int i = 0; i < kShares; ++i)
            if (files[i]) shares[i] = &*files[i];
        // The rebuild goes with the first pass over its pair, whatever its end.
        std::optional<pair_pass::RebuildJob> withRebuild;
        if (rebuild && std::ranges::find(hashPairs, rebuild->pair) != hashPairs.end()) withRebuild.swap(rebuild);
        pair_pass::Outcome o = pair_pass::run(shares, hashPairs, job, withRebuild ? &*withRebuild : nullptr);
        if (withRebuild && o.completed()) rebuilt = true;
        return o;
    }

    Step<Hashed> hashOf(int fp, int kp);
    Step<const Opening*> open(int kp, int fp, int group);
    Combination::Outcome evaluate(int kp, int fp, Combination& c);
};

// The hash of file pair fp. The verification hashes every valid pair in the
// pass that answers its first question; a restore hashes the pair alone.
// Either way the pair is opened under key pair kp in the same pass, which is
// the only opening an intact set needs.
Step<Hashed> PairEngine::Impl::hashOf(int fp, int kp) {
    while (!hashed[fp] && !pairReadError(fp)) {
        std::vector<int> pairs;
        for (int p = 0; p < kPairCount; ++p)
            if ((p == fp || hashEveryPair) && !hashed[p] && filePairPresent(p) && checkFilePair(p) &&
                !pairReadError(p))
                pairs.push_back(p);
        std::unique_ptr<Opening> first;
        std::optional<pair_pass::OpenJob> job;
        if (std::ranges::find(pairs, fp) != pairs.end()) {
            first = newOpening(kp);
            job = jobFor(kp, fp, *first);
        }
        const pair_pass::Outcome o = pass(pairs, job ? &*job : nullptr);
        if (o.stopped) return std::unexpected(Stopped{});
        if (!o.completed()) {
            noteReadErrors(o);
            continue;
        }
        for (int p : pairs) hashed[p] = Hashed{o.hashes[p], o.group[p]};
        if (first) {
            first->result = o.opened;
            openings[{keys.keyId(kp), hashed[fp]->group}] = std::move(first);
        }
    }
    if (const auto& e = pairReadError(fp)) return std::unexpected(*e);
    return *hashed[fp];
}

// File pair fp's stream opened under key pair kp; `group` is the stream's
// group from its hash, under which an opening of the same stream with the
// same key is found again.
Step<const Opening*> PairEngine::Impl::open(int kp, int fp, int group) {
    if (const auto& e = pairReadError(fp)) return std::unexpected(*e);
    const std::pair key{keys.keyId(kp), group};
    auto it = openings.find(key);
    // A restore's opening whose staged file was dropped is made again.
    if (it != openings.end() && (outputPath.empty() || it->second->output || it->second->outputError))
        return it->second.get();
    auto o = newOpening(kp);
    const pair_pass::OpenJob job = jobFor(kp, fp, *o);
    const pair_pass::Outcome done = pass({}, &job);
    if (done.stopped) return std::unexpected(Stopped{});
    if (!done.completed()) {
        noteReadErrors(done);
        return std::unexpected(*pairReadError(fp));
    }
    o->result = done.opened;
    const Opening* out = o.get();
    openings[key] = std::move(o);
    return out;
}

PairEngine::PairEngine(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PairEngine::PairEngine(PairEngine&&) noexcept = default;
PairEngine::~PairEngine() = default;

PairEngine PairEngine::forVerification(shares::Found found) {
    return PairEngine(std::make_unique<Impl>(std::move(found), true, std::string()));
}

PairEngine PairEngine::forRestore(shares::Found found, std::string outputPath) {
    return PairEngine(std::make_unique<Impl>(std::move(found), false, std::move(outputPath)));
}

bool PairEngine::keyPairPresent(int kp) const { return impl_->keys.present(kp); }

bool PairEngine::filePairPresent(int fp) const { return impl_->filePairPresent(fp); }

const std::optional<Error>& PairEngine::fileShareReadError(int share) const { return impl_->readErrors[share]; }

PairEngine::KeyPair PairEngine::keyPair(int kp) { return impl_->keys.verdict(kp); }

void PairEngine::rebuildOnTheWay(const pair_pass::RebuildJob& job) { impl_->rebuild = job; }

bool PairEngine::rebuiltOnTheWay() const { return impl_->rebuilt; }

void PairEngine::dropStagedOutputs() {
    // An output that failed holds no file any more, only its reason, which
    // a later combination with the same opening reports again.
    for (auto& [key, o] : impl_->openings)
        if (o->output && !o->output->error()) o->output.reset();
}

PairEngine::Combination PairEngine::combination(int kp, int fp) {
    Impl& m = *impl_;
    if (!m.keys.present(kp) || m.keys.verdict(kp).outcome != KeyPair::Outcome::Ready)
        panic("PairEngine::combination: the key pair is not ready");
    if (!m.filePairPresent(fp)) panic("PairEngine::combination: a file pair without both of its shares");
    Combination c{};
    c.outcome = m.evaluate(kp, fp, c);
    return c;
}

// Runs the checks of a combination in order and stops at the first that
// fails; fills in what it found on the way.
PairEngine::Combination::Outcome PairEngine::Impl::evaluate(int kp, int fp, Combination& c) {
    using O = Combination::Outcome;
    const share_set::KeyRecordFields& fields = keys.verdict(kp).fields;
    if (auto s = checkFilePair(fp); !s) return c.error = s.error(), O::CannotCombine;
    const Step<Hashed> hash = hashOf(fp, kp);
    if (!hash && std::holds_alternative<Stopped>(hash.error())) return O::Stopped;
    if (!hash) return c.error = std::get<Error>(hash.error()), O::ReadFailedHashing;
    c.combinedHash = hash->digest;
    if (!std::ranges::equal(c.combinedHash, fields.EncryptedFileHash)) return O::EncryptedHashMismatch;
    const Step<const Opening*> opened = open(kp, fp, hash->group);
    if (!opened && std::holds_alternative<Stopped>(opened.error())) return O::Stopped;
    if (!opened) return c.error = std::get<Error>(opened.error()), O::ReadFailedOpening;
    const Opening& o = **opened;
    if (o.result.blockError) return c.error = o.result.blockError, O::BlockFailed;
    if (o.result.decryptError) return c.error = o.result.decryptError, O::DecryptFailed;
    c.plainHash = o.result.plainHash;
    if (!std::ranges::equal(c.plainHash, fields.OrigFileHash)) return O::OriginalHashMismatch;
    c.output = o.output.get();
    c.outputError = o.outputError;
    return O::Passed;
}
