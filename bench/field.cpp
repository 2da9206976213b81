// Throughput of "multiply a span by a constant and add" for every kernel this
// processor offers: on 16 KiB spans that stay in the first-level cache, and streaming through
// spans far larger than the caches.
#include "bench.h"
#include "field/gf256.h"
#include "field/gf256_kernels.h"

#include <cstdlib>
#include <memory>

namespace bench {

namespace {

struct FreeDeleter {
    void operator()(std::uint8_t* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<std::uint8_t, FreeDeleter>;

Buffer allocate(std::size_t n) {
    auto* p = static_cast<std::uint8_t*>(std::aligned_alloc(64, n));
    for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(i * 131 + 17);
    return Buffer(p);
}

// GB/s of mulAdd over spans of n bytes, run for about minSeconds.
double rate(const gf256::Kernel& k, std::uint8_t* dst, const std::uint8_t* src, std::size_t n, double minSeconds) {
    double best = 0;
    for (int round = 0; round < 3; ++round) {
        std::uint64_t bytes = 0;
        std::uint8_t c = 0x53;
        const double start = seconds();
        double now = start;
        do {
            for (int i = 0; i < 8; ++i) {
                k.mulAdd(dst, src, n, c);
                c = static_cast<std::uint8_t>(c * 7 + 1);
                bytes += n;
            }
            now = seconds();
        } while (now - start < minSeconds / 3);
        best = std::max(best, static_cast<double>(bytes) / (now - start) / 1e9);
    }
    return best;
}

}  // namespace

std::vector<KernelFigure> measureKernels() {
    constexpr std::size_t kCached = 16 * 1024, kStreaming = 256u << 20;
    Buffer cachedSrc = allocate(kCached), cachedDst = allocate(kCached);
    Buffer bigSrc = allocate(kStreaming), bigDst = allocate(kStreaming);
    const gf256::Kernel* kernels[8];
    const std::size_t count = gf256::availableKernels(kernels, 8);
    std::vector<KernelFigure> out;
    for (std::size_t i = 0; i < count; ++i) {
        KernelFigure f;
        f.name = kernels[i]->name;
        f.inCacheGBs = rate(*kernels[i], cachedDst.get(), cachedSrc.get(), kCached, 0.6);
        f.streamingGBs = rate(*kernels[i], bigDst.get(), bigSrc.get(), kStreaming, 1.5);
        out.push_back(f);
    }
    return out;
}

}  // namespace bench
