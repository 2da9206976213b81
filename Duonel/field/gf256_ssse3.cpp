// The bulk kernels on SSSE3: 16 bytes at a time, each byte multiplied as two
// nibble lookups done by pshufb inside registers. Compiled with -mssse3.
#include "field/gf256_kernels.h"
#include "field/gf256_simd.h"

namespace gf256 {

namespace {

struct Ssse3 {
    using Vector = __m128i;
    static Vector shuffle(Vector table, Vector index) { return _mm_shuffle_epi8(table, index); }
    static Vector lanes(const std::uint8_t* table) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(table)); }
};

}  // namespace

void mul_add_ssse3(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c) { mulSpan<ByNibbles<Ssse3>, true>(dst, src, n, c); }
void mul_set_ssse3(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c) { mulSpan<ByNibbles<Ssse3>, false>(dst, src, n, c); }

}  // namespace gf256
