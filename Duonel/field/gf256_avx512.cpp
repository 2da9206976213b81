// The bulk kernels on GFNI with 512-bit vectors: gf2p8mulb on 64 bytes at
// once; the tail is handled by masked loads and stores, which never touch
// the bytes outside the mask. Compiled with -mgfni -mavx512f -mavx512bw.
#include "field/gf256_kernels.h"
#include "field/gf256_simd.h"

namespace gf256 {

namespace {

struct Avx512 {
    using Vector = __m512i;
    static Vector gf2p8mul(Vector x, Vector y) { return _mm512_gf2p8mul_epi8(x, y); }

    // n < 64
    static __mmask64 firstBytes(std::size_t n) { return (std::uint64_t{1} << n) - 1; }
    static Vector maskedLoad(const std::uint8_t* p, std::size_t n) { return _mm512_maskz_loadu_epi8(firstBytes(n), p); }
    static void maskedStore(std::uint8_t* p, std::size_t n, Vector v) { _mm512_mask_storeu_epi8(p, firstBytes(n), v); }
};

}  // namespace

void mul_add_avx512(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c) { mulSpan<ByGf2p8mul<Avx512>, true>(dst, src, n, c); }
void mul_set_avx512(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c) { mulSpan<ByGf2p8mul<Avx512>, false>(dst, src, n, c); }

}  // namespace gf256
