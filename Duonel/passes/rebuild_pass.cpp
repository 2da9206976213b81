#include "passes/rebuild_pass.h"
#include "core/shamir.h"
#include "passes/stream.h"
#include "platform/process.h"
#include "report/progress.h"

#include <algorithm>
#include <array>

namespace rebuild_pass {

Outcome run(shares::FileShare& a, shares::FileShare& b, std::uint8_t at, StagedFile& output) {
    if (!a.x || !b.x || *a.x == *b.x || a.size != b.size || a.size < shamir::ShareOverhead)
        panic("rebuild_pass::run: two shares of one length with distinct x-coordinates");
    Outcome out;
    const std::array<std::uint8_t, 2> xs{*a.x, *b.x};
    const shamir::Combiner combiner(xs, at);
    const std::uint64_t dataSize = a.size - shamir::ShareOverhead;
    const std::size_t chunk = chunkSizeFor(dataSize);
    AlignedBytes inA(chunk), inB(chunk);
    Bytes made(chunk);
    for (std::uint64_t offset = 0; offset < dataSize; offset += chunk) {
        if (platform::interrupted()) {
            out.stopped = true;
            return out;
        }
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, dataSize - offset));
        for (auto [share, buffer] : {std::pair{&a, &inA}, std::pair{&b, &inB}}) {
            auto got = share->file.readAt(offset, ByteSpan(*buffer).first(n));
            if (!got || *got != n) {
                out.readError = got ? Error{"the share file became shorter while it was read"} : got.error();
                return out;
            }
        }
        progress::tool().advance(2 * std::uint64_t{n});
        const std::array<ConstByteSpan, 2> ys{ConstByteSpan(inA).first(n), ConstByteSpan(inB).first(n)};
        combiner.combineChunk(ys, ByteSpan(made).first(n));
        output.write(ConstByteSpan(made).first(n));
    }
    output.write(ConstByteSpan(&at, 1));
    return out;
}

}  // namespace rebuild_pass
