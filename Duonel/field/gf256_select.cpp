// Which bulk kernels this processor can run, decided from CPUID and, for the
// wide registers, from XGETBV: the processor may have AVX while the operating
// system does not save the YMM or ZMM state, and then AVX must not be used.
#include "field/gf256_kernels.h"

#include <cpuid.h>

#include <cstdlib>

namespace gf256 {

namespace {

struct Features {
    bool ssse3 = false, avx = false, avx2 = false, gfni = false, avx512 = false;
};

std::uint64_t enabledStates() {
    std::uint32_t lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (std::uint64_t{hi} << 32) | lo;
}

Features detect() {
    Features f;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return f;
    f.ssse3 = c & bit_SSSE3;
    const bool osxsave = c & bit_OSXSAVE;
    const bool avxBit = c & bit_AVX;
    std::uint64_t states = 0;
    if (osxsave) states = enabledStates();
    // XCR0: SSE and AVX state (bits 1, 2); opmask, ZMM0-15 upper, ZMM16-31 (5, 6, 7).
    const bool ymmSaved = (states & 0x6) == 0x6;
    const bool zmmSaved = (states & 0xE6) == 0xE6;
    f.avx = avxBit && ymmSaved;
    unsigned maxLeaf = __get_cpuid_max(0, nullptr);
    if (maxLeaf >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        f.avx2 = f.avx && (b & bit_AVX2);
        const bool gfniBit = c & bit_GFNI;
        f.gfni = f.avx2 && gfniBit;
        f.avx512 = f.avx && zmmSaved && gfniBit && (b & bit_AVX512F) && (b & bit_AVX512BW);
    }
    return f;
}

}  // namespace

std::size_t availableKernels(const Kernel** out, std::size_t max) {
    std::size_t n = 0;
    auto offer = [&](const Kernel& k) {
        if (n < max) out[n++] = &k;
    };
    const char* forceBase = std::getenv("TESSARON_GF_BASE");
    const bool onlyBase = forceBase && *forceBase && !(forceBase[0] == '0' && forceBase[1] == '\0');
    if (!onlyBase) {
        static const Features f = detect();
        if (f.avx512) offer(kAvx512Kernel);
        if (f.gfni) offer(kGfniKernel);
        if (f.avx2) offer(kAvx2Kernel);
        if (f.ssse3) offer(kSsse3Kernel);
    }
    // The base kernel must be last even when max is too small for all.
    if (n == max && n > 0) --n;
    if (n < max) out[n++] = &kBaseKernel;
    return n;
}

}  // namespace gf256
