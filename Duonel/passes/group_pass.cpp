#include "passes/group_pass.h"
#include "core/shamir.h"
#include "passes/stream.h"
#include "passes/stream_groups.h"
#include "passes/worker.h"
#include "platform/process.h"
#include "report/progress.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace group_pass {

Outcome::Outcome(std::size_t shares, std::size_t groups)
    : readErrors(shares), hashes(groups), stream(groups) {
    for (std::size_t g = 0; g < groups; ++g) stream[g] = static_cast<int>(g);
}

bool Outcome::completed() const {
    if (stopped || outputAbandoned) return false;
    return std::ranges::none_of(readErrors, [](const std::optional<Error>& e) { return e.has_value(); });
}

namespace {

using share_set::Group;

// What the pass combines, decided before it reads anything: the groups
// asked for, the shares they need, each group's combiner and the length of
// the combined streams.
struct Plan {
    std::vector<bool> combineGroup;
    std::vector<bool> readShare;
    std::vector<std::optional<shamir::Combiner>> combiners;
    std::optional<shamir::Combiner> rebuilder;  // the group of the rebuild, at its x-coordinate
    std::uint64_t dataSize = 0;
};

Plan planPass(const Shares& shares, std::span<const int> hashGroups, const OpenJob* job, const RebuildJob* rebuild) {
    const std::size_t groupCount = shares.groups.size();
    Plan plan{std::vector<bool>(groupCount), std::vector<bool>(shares.files.size()),
              std::vector<std::optional<shamir::Combiner>>(groupCount), std::nullopt, 0};
    for (int g : hashGroups) plan.combineGroup[static_cast<std::size_t>(g)] = true;
    if (job) plan.combineGroup[static_cast<std::size_t>(job->group)] = true;
    for (std::size_t g = 0; g < groupCount; ++g) {
        if (!plan.combineGroup[g]) continue;
        Bytes xs;
        for (int slot : shares.groups[g]) {
            const shares::FileShare* f = shares.files[static_cast<std::size_t>(slot)];
            if (!f) panic("group_pass::run: a group without all of its shares");
            if (!f->x) panic("group_pass::run: a group without all of its x-coordinates");
            plan.readShare[static_cast<std::size_t>(slot)] = true;
            plan.dataSize = f->size - shamir::ShareOverhead;
            xs.push_back(*f->x);
        }
        plan.combiners[g].emplace(xs);
        if (rebuild && rebuild->group == static_cast<int>(g)) plan.rebuilder.emplace(xs, rebuild->x);
    }
    if (rebuild && std::ranges::find(hashGroups, rebuild->group) == hashGroups.end())
        panic("group_pass::run: a rebuild from a group that the pass does not combine");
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
    explicit Block(std::size_t shares) : readErrors(shares), readTickets(shares) {}
    std::vector<std::optional<Error>> readErrors;  // of the reads into the block
    std::vector<Worker::Ticket> readTickets;
};

// One chunk on its way through the pass after it was read: each group's
// combination and, when a group is being opened, its plaintext.
struct Slot {
    std::vector<Bytes> combined;
    SecureBytes plain;
    Worker::Ticket ticket = 0, plainTicket = 0;
    bool pending = false;       // the worker may still be hashing it
    bool plainPending = false;  // the plaintext's hasher may still be hashing it
};

// The pass over the planned groups. The readers read a few blocks ahead while
// this thread combines, opens and writes; the worker hashes the combined
// streams and a hasher the plaintext, a few chunks behind.
class Pass {
public:
    Pass(const Shares& shares, std::span<const int> hashGroups, const OpenJob* job, const RebuildJob* rebuild,
         Outcome& out)
        : shares_(shares), hashGroups_(hashGroups), job_(job), rebuild_(rebuild), out_(out),
          plan_(planPass(shares, hashGroups, job, rebuild)), chunk_(chunkSizeFor(plan_.dataSize)),
          block_(chunk_ * kBlockChunks), groups_(hashGroups.size()), ring_(makeRing()),
          blocks_(makeBlocks()), slots_(makeSlots()), made_(rebuild ? chunk_ : 0), readers_(makeReaders()) {
        startOpening();
    }

    // Every chunk, in order, until the end of the streams, a stop, a read
    // error or a sink that nobody reads; then waits for the worker.
    void stream();
    // After a complete stream: the hashes and streams, and the opening's end.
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

    void startOpening();
    // The buffers are made before the threads start (they are declared
    // after them): where memory is short, a thread that cannot start leaves
    // its work to this one, but a buffer that cannot be made ends the run.
    std::vector<AlignedBytes> makeRing() const;
    std::vector<Block> makeBlocks() const;
    std::vector<Slot> makeSlots() const;
    std::vector<std::unique_ptr<Worker>> makeReaders() const;
    std::size_t shareCount() const { return shares_.files.size(); }
    void startReading(std::uint64_t block);
    bool waitForBlock(std::uint64_t block);
    void waitForHashers(Slot& slot);
    void readShare(Block& block, std::size_t share, std::uint64_t offset, std::size_t n);
    std::vector<ConstByteSpan> chunkAt(std::uint64_t index, std::size_t n) const;
    // The chunks of a group's shares, in the group's order.
    std::vector<ConstByteSpan> ofGroup(const std::vector<ConstByteSpan>& in, const Group& group) const;
    void combineGroups(const std::vector<ConstByteSpan>& in, Slot& slot, std::size_t n);
    void openChunk(Slot& slot, std::size_t n);
    void rebuildChunk(const std::vector<ConstByteSpan>& in);
    void postHashes(Slot& slot, std::size_t n);

    const Shares& shares_;
    const std::span<const int> hashGroups_;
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
    std::vector<AlignedBytes> ring_;
    std::vector<Block> blocks_;
    std::vector<Slot> slots_;
    Bytes made_;  // a chunk of the rebuilt share, written before the next is made
    // After what their jobs use, so that they end first.
    // The reads of each share read, one after the other, in the file's
    // order: one reader a share, so that the disk has a read of each at
    // once (none for a share the pass does not read).
    std::vector<std::unique_ptr<Worker>> readers_;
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

std::vector<AlignedBytes> Pass::makeRing() const {
    std::vector<AlignedBytes> ring(shareCount());
    for (std::size_t i = 0; i < shareCount(); ++i)
        if (plan_.readShare[i]) ring[i].resize(block_ * kBlocks);
    return ring;
}

std::vector<Block> Pass::makeBlocks() const { return std::vector<Block>(kBlocks, Block(shareCount())); }

std::vector<Slot> Pass::makeSlots() const {
    std::vector<Slot> slots(kSlots);
    for (Slot& slot : slots) {
        slot.combined.resize(shares_.groups.size());
        for (std::size_t g = 0; g < shares_.groups.size(); ++g)
            if (plan_.combineGroup[g]) slot.combined[g].resize(chunk_);
        if (job_) slot.plain.resize(chunk_);
    }
    return slots;
}

std::vector<std::unique_ptr<Worker>> Pass::makeReaders() const {
    std::vector<std::unique_ptr<Worker>> readers(shareCount());
    for (std::size_t i = 0; i < shareCount(); ++i)
        if (plan_.readShare[i]) readers[i] = std::make_unique<Worker>();
    return readers;
}

// Starts the reads of one block of every share read, into its place in the
// ring, which the chunks before have left.
void Pass::startReading(std::uint64_t block) {
    const std::uint64_t offset = block * block_;
    if (offset >= plan_.dataSize) return;
    Block& b = blocks_[static_cast<std::size_t>(block % kBlocks)];
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block_, plan_.dataSize - offset));
    for (std::size_t i = 0; i < shareCount(); ++i)
        if (plan_.readShare[i])
            b.readTickets[i] = readers_[i]->post([this, &b, i, offset, n] { readShare(b, i, offset, n); });
}

// Waits for a block's reads; false when one failed (kept in the outcome).
bool Pass::waitForBlock(std::uint64_t block) {
    Block& b = blocks_[static_cast<std::size_t>(block % kBlocks)];
    for (std::size_t i = 0; i < shareCount(); ++i)
        if (plan_.readShare[i]) readers_[i]->waitFor(b.readTickets[i]);
    for (std::size_t i = 0; i < shareCount(); ++i)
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
        if (job_ && job_->output && job_->output->abandoned()) {
            out_.outputAbandoned = true;
            break;
        }
        const std::uint64_t block = index / kBlockChunks;
        if (index % kBlockChunks == 0 && !waitForBlock(block)) break;
        Slot& slot = slots_[index % kSlots];
        waitForHashers(slot);
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk_, size - offset));
        progress::tool().advance(std::uint64_t{n} * sharesRead);
        const std::vector<ConstByteSpan> in = chunkAt(index, n);
        combineGroups(in, slot, n);
        rebuildChunk(in);
        // The block's place in the ring is free once its last chunk is
        // combined: the next block for it is read while the work goes on.
        if (index % kBlockChunks == kBlockChunks - 1) startReading(block + kBlocks);
        openChunk(slot, n);
        postHashes(slot, n);
    }
    for (auto& reader : readers_)
        if (reader) reader->drain();
    worker_.drain();
    plainHasher_.drain();
}

void Pass::readShare(Block& block, std::size_t share, std::uint64_t offset, std::size_t n) {
    const std::size_t at = static_cast<std::size_t>((offset / block_) % kBlocks) * block_;
    auto got = shares_.files[share]->file.readAt(offset, ByteSpan(ring_[share]).subspan(at, n));
    if (!got)
        block.readErrors[share] = got.error();
    else if (*got != n)
        block.readErrors[share] = Error{"the share file became shorter while it was read"};
}

// The chunk of each share read, in its block's place in the ring.
std::vector<ConstByteSpan> Pass::chunkAt(std::uint64_t index, std::size_t n) const {
    const std::size_t at = static_cast<std::size_t>((index / kBlockChunks) % kBlocks) * block_ +
                           static_cast<std::size_t>(index % kBlockChunks) * chunk_;
    std::vector<ConstByteSpan> in(shareCount());
    for (std::size_t i = 0; i < shareCount(); ++i)
        if (plan_.readShare[i]) in[i] = ConstByteSpan(ring_[i]).subspan(at, n);
    return in;
}

std::vector<ConstByteSpan> Pass::ofGroup(const std::vector<ConstByteSpan>& in, const Group& group) const {
    std::vector<ConstByteSpan> ys;
    ys.reserve(group.size());
    for (int slot : group) ys.push_back(in[static_cast<std::size_t>(slot)]);
    return ys;
}

void Pass::combineGroups(const std::vector<ConstByteSpan>& in, Slot& slot, std::size_t n) {
    for (std::size_t g = 0; g < shares_.groups.size(); ++g) {
        if (!plan_.combineGroup[g]) continue;
        plan_.combiners[g]->combineChunk(ofGroup(in, shares_.groups[g]), ByteSpan(slot.combined[g]).first(n));
    }
}

void Pass::openChunk(Slot& slot, std::size_t n) {
    if (!opener_ || out_.opened.decryptError) return;
    auto got = opener_->update(ConstByteSpan(slot.combined[static_cast<std::size_t>(job_->group)]).first(n), slot.plain);
    if (!got) return void(out_.opened.decryptError = got.error());
    const ConstByteSpan plain = ConstByteSpan(slot.plain).first(*got);
    slot.plainTicket = plainHasher_.post([&hash = *plainHash_, plain] { hash.update(plain); });
    slot.plainPending = true;
    if (job_->output) job_->output->write(plain);
}

void Pass::rebuildChunk(const std::vector<ConstByteSpan>& in) {
    if (!rebuild_) return;
    const std::vector<ConstByteSpan> ys = ofGroup(in, shares_.groups[static_cast<std::size_t>(rebuild_->group)]);
    const std::size_t n = ys.front().size();
    plan_.rebuilder->combineChunk(ys, ByteSpan(made_).first(n));
    rebuild_->output->write(ConstByteSpan(made_).first(n));
}

void Pass::postHashes(Slot& slot, std::size_t n) {
    slot.ticket = worker_.post([&groups = groups_, &slot, hashGroups = hashGroups_, n] {
        std::vector<ConstByteSpan> chunks;
        chunks.reserve(hashGroups.size());
        for (int g : hashGroups) chunks.push_back(ConstByteSpan(slot.combined[static_cast<std::size_t>(g)]).first(n));
        groups.update(chunks);
    });
    slot.pending = true;
}

void Pass::finish() {
    const std::vector<crypto::Digest> digests = groups_.finish();
    for (std::size_t i = 0; i < hashGroups_.size(); ++i) {
        const auto g = static_cast<std::size_t>(hashGroups_[i]);
        out_.hashes[g] = digests[i];
        out_.stream[g] = hashGroups_[groups_.group(i)];
    }
    if (opener_ && !out_.opened.decryptError) {
        if (auto s = opener_->finish(); !s) out_.opened.decryptError = s.error();
        out_.opened.plainHash = plainHash_->finish();
    }
    if (rebuild_) rebuild_->output->write(ConstByteSpan(&rebuild_->x, 1));
}

}  // namespace

Outcome run(const Shares& shares, std::span<const int> hashGroups, const OpenJob* job, const RebuildJob* rebuild) {
    Outcome out(shares.files.size(), shares.groups.size());
    Pass pass(shares, hashGroups, job, rebuild, out);
    pass.stream();
    if (out.completed()) pass.finish();
    return out;
}

}  // namespace group_pass
