#include "passes/pair_pass.h"
#include "report/progress.h"
#include "core/shamir.h"
#include "passes/stream.h"
#include "passes/stream_groups.h"
#include "passes/worker.h"
#include "platform/process.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace pair_pass {

namespace {

using share_set::kPairCount;
using share_set::kPairs;
using share_set::kShares;

// What the pass combines, decided before it reads anything: the pairs
// asked for, the shares they need, each pair's combiner and the length of
// the combined streams.
struct Plan {
    std::array<bool, kPairCount> combinePair{};
    std::array<bool, kShares> readShare{};
    std::array<std::optional<shamir::Combiner>, kPairCount> combiners;
    std::optional<shamir::Combiner> rebuilder;  // the pair of the rebuild, at its x-coordinate
    std::uint64_t dataSize = 0;
};

Plan planPass(const Files& files, std::span<const int> hashPairs, const OpenJob* job, const RebuildJob* rebuild) {
    Plan plan;
    for (int p : hashPairs) plan.combinePair[p] = true;
    if (job) plan.combinePair[job->pair] = true;
    for (int p = 0; p < kPairCount; ++p) {
        if (!plan.combinePair[p]) continue;
        const auto [a, b] = kPairs[p];
        if (!files[a] || !files[b]) panic("pair_pass::run: a pair without both of its shares");
        if (!files[a]->x || !files[b]->x) panic("pair_pass::run: a pair without both of its x-coordinates");
        plan.readShare[a] = plan.readShare[b] = true;
        plan.dataSize = files[a]->size - shamir::ShareOverhead;
        std::array<std::uint8_t, 2> pairXs{*files[a]->x, *files[b]->x};
        plan.combiners[p].emplace(pairXs);
        if (rebuild && rebuild->pair == p) plan.rebuilder.emplace(pairXs, rebuild->x);
    }
    if (rebuild && std::ranges::find(hashPairs, rebuild->pair) == hashPairs.end())
        panic("pair_pass::run: a rebuild from a pair that the pass does not combine");
    return plan;
}

// One chunk on its way through the pass: the shares as read, each pair's
// combination and, when a pair is being opened, its plaintext.
struct Slot {
    std::array<AlignedBytes, kShares> in;  // read straight from the disk where it allows
    std::array<std::optional<Error>, kShares> readErrors;  // of the reads into `in`
    std::array<Bytes, kPairCount> combined;
    SecureBytes plain;
    Worker::Ticket ticket = 0;
    std::array<Worker::Ticket, kShares> readTickets{};
    bool pending = false;  // the worker may still be hashing it
};

// The pass over the planned pairs. The readers read each chunk while this
// thread combines, opens and writes the one before; the worker hashes the
// combined streams a few chunks behind.
class Pass {
public:
    Pass(const Files& files, std::span<const int> hashPairs, const OpenJob* job, const RebuildJob* rebuild,
         Outcome& out)
        : files_(files), hashPairs_(hashPairs), job_(job), rebuild_(rebuild), out_(out),
          plan_(planPass(files, hashPairs, job, rebuild)), chunk_(chunkSizeFor(plan_.dataSize)),
          groups_(hashPairs.size()) {
        startOpening();
        makeSlots();
        if (rebuild_) made_.resize(chunk_);
    }

    // Every chunk, in order, until the end of the streams, a stop or a read
    // error; then waits for the worker.
    void stream();
    // After a complete stream: the hashes and groups, and the opening's end.
    void finish();

private:
    // One chunk being read, one worked on, two for the worker to hash.
    static constexpr std::size_t kSlots = 4;

    void startOpening();
    void makeSlots();
    void startReading(std::size_t index);
    void readShare(Slot& slot, int share, std::uint64_t offset, std::size_t n);
    void combinePairs(Slot& slot, std::size_t n);
    void openChunk(Slot& slot, std::size_t n);
    void rebuildChunk(Slot& slot, std::size_t n);
    void postHashes(Slot& slot, std::size_t n);

    const Files& files_;
    const std::span<const int> hashPairs_;
    const OpenJob* const job_;
    const RebuildJob* const rebuild_;
    Outcome& out_;
    Plan plan_;
    const std::size_t chunk_;
    StreamGroups groups_;
    std::optional<crypto::GcmOpener> opener_;
    std::optional<crypto::Sha256> plainHash_;
    std::array<Slot, kSlots> slots_;
    Bytes made_;  // a chunk of the rebuilt share, written before the next is made
    // After what their jobs use, so that they end first.
    // The reads of each share, one after the other, a chunk ahead: one
    // reader a share, so that the disk has a read of each at once.
    std::array<Worker, kShares> readers_;
    Worker worker_;
};

void Pass::startOpening() {
    if (!job_) return;
    if (auto s = job_->cipher->start(job_->nonce); !s) return void(out_.opened.blockError = s.error());
    opener_.emplace(*job_->cipher, plan_.dataSize);
    plainHash_.emplace();
}

void Pass::makeSlots() {
    for (Slot& slot : slots_) {
        for (int i = 0; i < kShares; ++i)
            if (plan_.readShare[i]) slot.in[i].resize(chunk_);
        for (int p = 0; p < kPairCount; ++p)
            if (plan_.combinePair[p]) slot.combined[p].resize(chunk_);
        if (opener_) slot.plain.resize(chunk_);
    }
}

void Pass::startReading(std::size_t index) {
    const std::uint64_t offset = std::uint64_t{index} * chunk_;
    if (offset >= plan_.dataSize) return;
    Slot& slot = slots_[index % kSlots];
    if (slot.pending) worker_.waitFor(slot.ticket);
    slot.pending = false;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk_, plan_.dataSize - offset));
    for (int i = 0; i < kShares; ++i)
        if (plan_.readShare[i])
            slot.readTickets[i] = readers_[i].post([this, &slot, i, offset, n] { readShare(slot, i, offset, n); });
}

void Pass::stream() {
    const std::uint64_t size = plan_.dataSize;
    const auto sharesRead = static_cast<std::uint64_t>(std::ranges::count(plan_.readShare, true));
    // A device read waits for the disk: the next chunk's reads are under way
    // while this one is worked on.
    startReading(0);
    std::size_t index = 0;
    for (std::uint64_t offset = 0; offset < size; offset += chunk_, ++index) {
        Slot& slot = slots_[index % kSlots];
        for (int i = 0; i < kShares; ++i)
            if (plan_.readShare[i]) readers_[i].waitFor(slot.readTickets[i]);
        if (platform::interrupted()) {
            out_.stopped = true;
            break;
        }
        for (int i = 0; i < kShares; ++i)
            if (slot.readErrors[i]) out_.readErrors[i] = std::exchange(slot.readErrors[i], std::nullopt);
        if (!out_.completed()) break;
        startReading(index + 1);
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk_, size - offset));
        progress::tool().advance(std::uint64_t{n} * sharesRead);
        combinePairs(slot, n);
        openChunk(slot, n);
        rebuildChunk(slot, n);
        postHashes(slot, n);
    }
    for (Worker& reader : readers_) reader.drain();
    worker_.drain();
}

void Pass::readShare(Slot& slot, int share, std::uint64_t offset, std::size_t n) {
    auto got = files_[share]->file.readAt(offset, ByteSpan(slot.in[share]).first(n));
    if (!got)
        slot.readErrors[share] = got.error();
    else if (*got != n)
        slot.readErrors[share] = Error{"the share file became shorter while it was read"};
}

void Pass::combinePairs(Slot& slot, std::size_t n) {
    for (int p = 0; p < kPairCount; ++p) {
        if (!plan_.combinePair[p]) continue;
        const auto [a, b] = kPairs[p];
        std::array<ConstByteSpan, 2> ys{ConstByteSpan(slot.in[a]).first(n), ConstByteSpan(slot.in[b]).first(n)};
        plan_.combiners[p]->combineChunk(ys, ByteSpan(slot.combined[p]).first(n));
    }
}

void Pass::openChunk(Slot& slot, std::size_t n) {
    if (!opener_ || out_.opened.decryptError) return;
    auto got = opener_->update(ConstByteSpan(slot.combined[job_->pair]).first(n), slot.plain);
    if (!got) return void(out_.opened.decryptError = got.error());
    // The plaintext's hash is this thread's, the combined streams' the
    // worker's: two hashes of the same length, one on each core.
    plainHash_->update(ConstByteSpan(slot.plain).first(*got));
    if (job_->output) job_->output->write(ConstByteSpan(slot.plain).first(*got));
}

void Pass::rebuildChunk(Slot& slot, std::size_t n) {
    if (!rebuild_) return;
    const auto [a, b] = kPairs[rebuild_->pair];
    std::array<ConstByteSpan, 2> ys{ConstByteSpan(slot.in[a]).first(n), ConstByteSpan(slot.in[b]).first(n)};
    plan_.rebuilder->combineChunk(ys, ByteSpan(made_).first(n));
    rebuild_->output->write(ConstByteSpan(made_).first(n));
}

void Pass::postHashes(Slot& slot, std::size_t n) {
    slot.ticket = worker_.post([&groups = groups_, &slot, hashPairs = hashPairs_, n] {
        std::array<ConstByteSpan, kPairCount> chunks;
        for (std::size_t i = 0; i < hashPairs.size(); ++i)
            chunks[i] = ConstByteSpan(slot.combined[hashPairs[i]]).first(n);
        groups.update(std::span(chunks).first(hashPairs.size()));
    });
    slot.pending = true;
}

void Pass::finish() {
    const std::vector<crypto::Digest> digests = groups_.finish();
    for (std::size_t i = 0; i < hashPairs_.size(); ++i) {
        out_.hashes[hashPairs_[i]] = digests[i];
        out_.group[hashPairs_[i]] = hashPairs_[groups_.group(i)];
    }
    if (opener_ && !out_.opened.decryptError) {
        if (auto s = opener_->finish(); !s) out_.opened.decryptError = s.error();
        out_.opened.plainHash = plainHash_->finish();
    }
    if (rebuild_) rebuild_->output->write(ConstByteSpan(&rebuild_->x, 1));
}

}  // namespace

Outcome run(const Files& files, std::span<const int> hashPairs, const OpenJob* job, const RebuildJob* rebuild) {
    Outcome out;
    Pass pass(files, hashPairs, job, rebuild, out);
    pass.stream();
    if (out.completed()) pass.finish();
    return out;
}

}  // namespace pair_pass
