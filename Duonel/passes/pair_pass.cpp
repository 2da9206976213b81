#include "passes/pair_pass.h"
#include "report/progress.h"
#include "core/shamir.h"
#include "passes/stream.h"
#include "passes/stream_groups.h"
#include "passes/worker.h"
#include "platform/process.h"

#include <algorithm>
#include <vector>

namespace pair_pass {

namespace {

using shares::kPairs;

// One chunk on its way through the pass: the shares as read, each pair's
// combination and, when a pair is being opened, its plaintext.
struct Slot {
    std::array<Bytes, 3> in, combined;
    SecureBytes plain;
    Worker::Ticket ticket = 0;
    bool pending = false;  // the worker may still be hashing it
};

}  // namespace

Outcome run(const std::array<shares::FileShare*, 3>& files, std::span<const int> hashPairs, const OpenJob* job) {
    Outcome out;
    std::array<bool, 3> combinePair{}, readShare{};
    for (int p : hashPairs) combinePair[p] = true;
    if (job) combinePair[job->pair] = true;
    std::uint64_t dataSize = 0;
    std::array<std::optional<shamir::Combiner>, 3> combiners;
    for (int p = 0; p < 3; ++p) {
        if (!combinePair[p]) continue;
        const auto [a, b] = kPairs[p];
        if (!files[a] || !files[b]) panic("pair_pass::run: a pair without both of its shares");
        if (!files[a]->x || !files[b]->x) panic("pair_pass::run: a pair without both of its x-coordinates");
        readShare[a] = readShare[b] = true;
        dataSize = files[a]->size - shamir::ShareOverhead;
        std::array<std::uint8_t, 2> pairXs{*files[a]->x, *files[b]->x};
        combiners[p].emplace(pairXs);
    }

    StreamGroups groups(hashPairs.size());
    std::optional<crypto::GcmOpener> opener;
    std::optional<crypto::Sha256> plainHash;
    if (job) {
        if (auto s = job->cipher->start(job->nonce); !s)
            out.opened.blockError = s.error();
        else {
            opener.emplace(*job->cipher, dataSize);
            plainHash.emplace();
        }
    }

    constexpr std::size_t kSlots = 3;
    const std::size_t chunk = chunkSizeFor(dataSize);
    std::array<Slot, kSlots> slots;
    for (auto& slot : slots) {
        for (int i = 0; i < 3; ++i) {
            if (readShare[i]) slot.in[i].resize(chunk);
            if (combinePair[i]) slot.combined[i].resize(chunk);
        }
        if (opener) slot.plain.resize(chunk);
    }
    Worker worker;  // after what its jobs use, so that it ends first

    std::size_t index = 0;
    for (std::uint64_t offset = 0; offset < dataSize && out.completed(); offset += chunk, ++index) {
        Slot& slot = slots[index % kSlots];
        if (slot.pending) worker.waitFor(slot.ticket);
        slot.pending = false;
        if (platform::interrupted()) {
            out.stopped = true;
            break;
        }
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, dataSize - offset));
        for (int i = 0; i < 3; ++i) {
            if (!readShare[i]) continue;
            auto got = files[i]->file.readAt(offset, ByteSpan(slot.in[i]).first(n));
            if (!got)
                out.readErrors[i] = got.error();
            else if (*got != n)
                out.readErrors[i] = Error{"the share file became shorter while it was read"};
        }
        if (!out.completed()) break;
        progress::tool().advance(std::uint64_t{n} * static_cast<std::uint64_t>(std::ranges::count(readShare, true)));
        for (int p = 0; p < 3; ++p) {
            if (!combinePair[p]) continue;
            const auto [a, b] = kPairs[p];
            std::array<ConstByteSpan, 2> ys{ConstByteSpan(slot.in[a]).first(n), ConstByteSpan(slot.in[b]).first(n)};
            combiners[p]->combineChunk(ys, ByteSpan(slot.combined[p]).first(n));
        }
        if (opener && !out.opened.decryptError) {
            auto got = opener->update(ConstByteSpan(slot.combined[job->pair]).first(n), slot.plain);
            if (!got)
                out.opened.decryptError = got.error();
            else {
                // The plaintext's hash is this thread's, the combined
                // streams' the worker's: two hashes of the same length, one
                // on each core.
                plainHash->update(ConstByteSpan(slot.plain).first(*got));
                if (job->output) job->output->write(ConstByteSpan(slot.plain).first(*got));
            }
        }

        slot.ticket = worker.post([&groups, &slot, hashPairs, n] {
            std::array<ConstByteSpan, 3> chunks;
            for (std::size_t i = 0; i < hashPairs.size(); ++i)
                chunks[i] = ConstByteSpan(slot.combined[hashPairs[i]]).first(n);
            groups.update(std::span(chunks).first(hashPairs.size()));
        });
        slot.pending = true;
    }
    worker.drain();
    if (!out.completed()) return out;

    const std::vector<crypto::Digest> digests = groups.finish();
    for (std::size_t i = 0; i < hashPairs.size(); ++i) {
        out.hashes[hashPairs[i]] = digests[i];
        out.group[hashPairs[i]] = hashPairs[groups.group(i)];
    }
    if (opener && !out.opened.decryptError) {
        if (auto s = opener->finish(); !s) out.opened.decryptError = s.error();
        out.opened.plainHash = plainHash->finish();
    }
    return out;
}

}  // namespace pair_pass
