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

// The shares as read: a reader reads a block of several chunks of its share
// with one request, into a ring of a few blocks, while the chunks of the
// blocks before are worked on. A read from the device goes to the disk as
// one request of the block's size: on a virtual disk 512 KiB requests read
// three shares at once in two thirds of the time that 128 KiB requests took
// (the reads past the cache have no read-ahead of the system's to merge
// them), and a whole CHECK took two thirds of its time.
struct Block {
    std::array<std::optional<Error>, kShares> readErrors;  // of the reads into the block
    std::array<Worker::Ticket, kShares> readTickets{};
};

// One chunk on its way through the pass after it was read: each pair's
// combination and, when a pair is being opened, its plaintext.
struct Slot {
    std::array<Bytes, kPairCount> combined;
    SecureBytes plain;
    Worker::Ticket ticket = 0, plainTicket = 0;
    bool pending = false;       // the worker may still be hashing it
    bool plainPending = false;  // the plaintext's hasher may still be hashing it
};

// The pass over the planned pairs. The readers read a few blocks ahead while
// this thread combines, opens and writes; the worker hashes the combined
// streams and a hasher the plaintext, a few chunks behind.
class Pass {
public:
    Pass(const Files& files, std::span<const int> hashPairs, const OpenJob* job, const RebuildJob* rebuild,
         Outcome& out)
        : files_(files), hashPairs_(hashPairs), job_(job), rebuild_(rebuild), out_(out),
          plan_(planPass(files, hashPairs, job, rebuild)), chunk_(chunkSizeFor(plan_.dataSize)),
          block_(chunk_ * kBlockChunks), groups_(hashPairs.size()), ring_(makeRing()), slots_(makeSlots()),
          made_(rebuild ? chunk_ : 0) {
        startOpening();
    }

    // Every chunk, in order, until the end of the streams, a stop or a read
    // error; then waits for the worker.
    void stream();
    // After a complete stream: the hashes and groups, and the opening's end.
    void finish();

private:
    // A block is this many chunks; the ring holds kBlocks of them, the one
    // worked on and the next ones being read.
    static constexpr std::size_t kBlockChunks = kReadBlockChunks;
    static constexpr std::size_t kBlocks = 3;
    // One chunk worked on, the ones before it for the hashers.
    static constexpr std::size_t kSlots = 4;
    // The hashers' jobs are handed over two at a time (worker.h): their
    // slots are needed again only kSlots chunks on.
    static constexpr std::size_t kGather = 2;
    static_assert(kShares == 3);

    void startOpening();
    // The buffers are made before the threads start (they are declared
    // after them): where memory is short, a thread that cannot start leaves
    // its work to this one, but a buffer that cannot be made ends the run.
    std::array<AlignedBytes, kShares> makeRing() const;
    std::array<Slot, kSlots> makeSlots() const;
    void startReading(std::uint64_t block);
    bool waitForBlock(std::uint64_t block);
    void waitForHashers(Slot& slot);
    void readShare(Block& block, int share, std::uint64_t offset, std::size_t n);
    std::array<ConstByteSpan, kShares> chunkAt(std::uint64_t index, std::size_t n) const;
    void combinePairs(const std::array<ConstByteSpan, kShares>& in, Slot& slot, std::size_t n);
    void openChunk(Slot& slot, std::size_t n);
    void rebuildChunk(const std::array<ConstByteSpan, kShares>& in);
    void postHashes(Slot& slot, std::size_t n);

    const Files& files_;
    const std::span<const int> hashPairs_;
    const OpenJob* const job_;
    const RebuildJob* const rebuild_;
    Outcome& out_;
    Plan plan_;
    const std::size_t chunk_, block_;
    StreamGroups groups_;
    std::optional<crypto::GcmOpener> opener_;
    std::optional<crypto::Sha256> plainHash_;
    // Each share's ring of kBlocks blocks, read straight from the disk where
    // it allows.
    std::array<AlignedBytes, kShares> ring_;
    std::array<Block, kBlocks> blocks_;
    std::array<Slot, kSlots> slots_;
    Bytes made_;  // a chunk of the rebuilt share, written before the next is made
    // After what their jobs use, so that they end first.
    // The reads of each share, one after the other, in the file's order: one
    // reader a share, so that the disk has a read of each at once.
    std::array<Worker, kShares> readers_;
    Worker worker_{kGather};
    // The plaintext's hash, beside the combined streams' on the worker: one
    // of the two hashes of equal length on each core, and this thread free
    // for the combining, the opening and the writing.
    Worker plainHasher_{kGather};
};

void Pass::startOpening() {
    if (!job_) return;
    if (auto s = job_->cipher->start(job_->nonce); !s) return void(out_.opened.blockError = s.error());
    opener_.emplace(*job_->cipher, plan_.dataSize);
    plainHash_.emplace();
}

std::array<AlignedBytes, kShares> Pass::makeRing() const {
    std::array<AlignedBytes, kShares> ring;
    for (int i = 0; i < kShares; ++i)
        if (plan_.readShare[i]) ring[i].resize(block_ * kBlocks);
    return ring;
}

std::array<Slot, Pass::kSlots> Pass::makeSlots() const {
    std::array<Slot, kSlots> slots;
    for (Slot& slot : slots) {
        for (int p = 0; p < kPairCount; ++p)
            if (plan_.combinePair[p]) slot.combined[p].resize(chunk_);
        if (job_) slot.plain.resize(chunk_);
    }
    return slots;
}

// Starts the reads of one block of every share read, into its place in the
// ring, which the chunks before have left.
void Pass::startReading(std::uint64_t block) {
    const std::uint64_t offset = block * block_;
    if (offset >= plan_.dataSize) return;
    Block& b = blocks_[static_cast<std::size_t>(block % kBlocks)];
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block_, plan_.dataSize - offset));
    for (int i = 0; i < kShares; ++i)
        if (plan_.readShare[i])
            b.readTickets[i] = readers_[i].post([this, &b, i, offset, n] { readShare(b, i, offset, n); });
}

// Waits for a block's reads; false when one failed (kept in the outcome).
bool Pass::waitForBlock(std::uint64_t block) {
    Block& b = blocks_[static_cast<std::size_t>(block % kBlocks)];
    for (int i = 0; i < kShares; ++i)
        if (plan_.readShare[i]) readers_[i].waitFor(b.readTickets[i]);
    for (int i = 0; i < kShares; ++i)
        if (b.readErrors[i]) out_.readErrors[i] = std::exchange(b.readErrors[i], std::nullopt);
    return out_.completed();
}

void Pass::waitForHashers(Slot& slot) {
    if (slot.pending) worker_.waitFor(slot.ticket);
    if (slot.plainPending) plainHasher_.waitFor(slot.plainTicket);
    slot.pending = slot.plainPending = false;
}

void Pass::stream() {
    const std::uint64_t size = plan_.dataSize;
    const auto sharesRead = static_cast<std::uint64_t>(std::ranges::count(plan_.readShare, true));
    // A device read waits for the disk: the next blocks' reads are under way
    // while this one is worked on.
    for (std::uint64_t block = 0; block < kBlocks; ++block) startReading(block);
    std::uint64_t index = 0;
    for (std::uint64_t offset = 0; offset < size; offset += chunk_, ++index) {
        if (platform::interrupted()) {
            out_.stopped = true;
            break;
        }
        const std::uint64_t block = index / kBlockChunks;
        if (index % kBlockChunks == 0 && !waitForBlock(block)) break;
        Slot& slot = slots_[index % kSlots];
        waitForHashers(slot);
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk_, size - offset));
        progress::tool().advance(std::uint64_t{n} * sharesRead);
        const std::array<ConstByteSpan, kShares> in = chunkAt(index, n);
        combinePairs(in, slot, n);
        rebuildChunk(in);
        // The block's place in the ring is free once its last chunk is
        // combined: the next block for it is read while the work goes on.
        if (index % kBlockChunks == kBlockChunks - 1) startReading(block + kBlocks);
        openChunk(slot, n);
        postHashes(slot, n);
    }
    for (Worker& reader : readers_) reader.drain();
    worker_.drain();
    plainHasher_.drain();
}

void Pass::readShare(Block& block, int share, std::uint64_t offset, std::size_t n) {
    const std::size_t at = static_cast<std::size_t>((offset / block_) % kBlocks) * block_;
    auto got = files_[share]->file.readAt(offset, ByteSpan(ring_[share]).subspan(at, n));
    if (!got)
        block.readErrors[share] = got.error();
    else if (*got != n)
        block.readErrors[share] = Error{"the share file became shorter while it was read"};
}

// The chunk of each share read, in its block's place in the ring.
std::array<ConstByteSpan, kShares> Pass::chunkAt(std::uint64_t index, std::size_t n) const {
    const std::size_t at =
        static_cast<std::size_t>((index / kBlockChunks) % kBlocks) * block_ + static_cast<std::size_t>(index % kBlockChunks) * chunk_;
    std::array<ConstByteSpan, kShares> in;
    for (int i = 0; i < kShares; ++i)
        if (plan_.readShare[i]) in[i] = ConstByteSpan(ring_[i]).subspan(at, n);
    return in;
}

void Pass::combinePairs(const std::array<ConstByteSpan, kShares>& in, Slot& slot, std::size_t n) {
    for (int p = 0; p < kPairCount; ++p) {
        if (!plan_.combinePair[p]) continue;
        const auto [a, b] = kPairs[p];
        std::array<ConstByteSpan, 2> ys{in[a], in[b]};
        plan_.combiners[p]->combineChunk(ys, ByteSpan(slot.combined[p]).first(n));
    }
}

void Pass::openChunk(Slot& slot, std::size_t n) {
    if (!opener_ || out_.opened.decryptError) return;
    auto got = opener_->update(ConstByteSpan(slot.combined[job_->pair]).first(n), slot.plain);
    if (!got) return void(out_.opened.decryptError = got.error());
    const ConstByteSpan plain = ConstByteSpan(slot.plain).first(*got);
    slot.plainTicket = plainHasher_.post([&hash = *plainHash_, plain] { hash.update(plain); });
    slot.plainPending = true;
    if (job_->output) job_->output->write(plain);
}

void Pass::rebuildChunk(const std::array<ConstByteSpan, kShares>& in) {
    if (!rebuild_) return;
    const auto [a, b] = kPairs[rebuild_->pair];
    const std::size_t n = in[a].size();
    std::array<ConstByteSpan, 2> ys{in[a], in[b]};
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
