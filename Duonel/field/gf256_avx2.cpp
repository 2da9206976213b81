// The bulk kernels on AVX2: 32 bytes at a time, each byte multiplied as two
// nibble lookups done by vpshufb inside registers. Compiled with -mavx2.
#include "field/gf256_kernels.h"
#include "field/gf256_simd.h"

namespace gf256 {

namespace {

struct Avx2 {
    using Vector = __m256i;
    static Vector shuffle(Vector table, Vector index) { return _mm256_shuffle_epi8(table, index); }
    // vpshufb looks up within each 16-byte half: both halves hold the table.
    static Vector lanes(const std::uint8_t* table) {
        return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
    }
};

}  // namespace

void mul_add_avx2(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c) { mulSpan<ByNibbles<Avx2>, true>(dst, src, n, c); }
void mul_set_avx2(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c) { mulSpan<ByNibbles<Avx2>, false>(dst, src, n, c); }

}  // namespace gf256
