// The bulk kernels on GFNI with 256-bit vectors: gf2p8mulb multiplies 32
// bytes at once in GF(2^8) modulo 0x11B, which is exactly our field.
// Compiled with -mgfni -mavx2.
#include "field/gf256_kernels.h"
#include "field/gf256_simd.h"

namespace gf256 {

namespace {

struct Gfni {
    using Vector = __m256i;
    static Vector gf2p8mul(Vector x, Vector y) { return _mm256_gf2p8mul_epi8(x, y); }
};

}  // namespace

void mul_add_gfni(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c) { mulSpan<ByGf2p8mul<Gfni>, true>(dst, src, n, c); }
void mul_set_gfni(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c) { mulSpan<ByGf2p8mul<Gfni>, false>(dst, src, n, c); }

}  // namespace gf256
