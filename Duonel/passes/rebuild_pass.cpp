#include "passes/rebuild_pass.h"
#include "core/shamir.h"
#include "passes/stream.h"
#include "platform/process.h"
#include "report/progress.h"

#include <algorithm>
#include <vector>

namespace rebuild_pass {

namespace {

// The group's x-coordinates, when they fit the pass's preconditions.
std::optional<Bytes> xsOf(std::span<shares::FileShare* const> group, std::uint8_t at) {
    Bytes xs;
    for (const shares::FileShare* s : group) {
        if (!s->x || *s->x == at || std::ranges::find(xs, *s->x) != xs.end() || s->size != group[0]->size ||
            s->size < shamir::ShareOverhead)
            return std::nullopt;
        xs.push_back(*s->x);
    }
    return xs;
}

}  // namespace

Outcome run(std::span<shares::FileShare* const> group, std::uint8_t at, Sink& output) {
    const std::optional<Bytes> xs = group.size() >= 2 ? xsOf(group, at) : std::nullopt;
    if (!xs) panic("rebuild_pass::run: shares of one length with distinct x-coordinates");
    Outcome out;
    const shamir::Combiner combiner(*xs, at);
    const std::uint64_t dataSize = group[0]->size - shamir::ShareOverhead;
    const std::size_t chunk = chunkSizeFor(dataSize);
    std::vector<AlignedBytes> in(group.size());
    for (AlignedBytes& buffer : in) buffer.resize(chunk);
    std::vector<ConstByteSpan> ys(group.size());
    Bytes made(chunk);
    for (std::uint64_t offset = 0; offset < dataSize; offset += chunk) {
        if (platform::interrupted()) {
            out.stopped = true;
            return out;
        }
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, dataSize - offset));
        for (std::size_t i = 0; i < group.size(); ++i) {
            auto got = group[i]->file.readAt(offset, ByteSpan(in[i]).first(n));
            if (!got || *got != n) {
                out.readError = got ? Error{"the share file became shorter while it was read"} : got.error();
                return out;
            }
            ys[i] = ConstByteSpan(in[i]).first(n);
        }
        progress::tool().advance(group.size() * std::uint64_t{n});
        combiner.combineChunk(ys, ByteSpan(made).first(n));
        output.write(ConstByteSpan(made).first(n));
    }
    output.write(ConstByteSpan(&at, 1));
    return out;
}

}  // namespace rebuild_pass
