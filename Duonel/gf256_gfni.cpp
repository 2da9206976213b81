// The bulk kernels on GFNI with 256-bit vectors: gf2p8mulb multiplies 32
// bytes at once in GF(2^8) modulo 0x11B, which is exactly our field.
// Compiled with -mgfni -mavx2.
#include "gf256_kernels.h"

#include <immintrin.h>

#include <cstring>

namespace gf256 {

namespace {

inline __m256i load(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void store(std::uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

template <bool Add>
void run(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c) {
    const __m256i k = _mm256_set1_epi8(static_cast<char>(c));
    std::size_t i = 0;
    for (; i + 128 <= n; i += 128) {
        __m256i p0 = _mm256_gf2p8mul_epi8(load(src + i), k), p1 = _mm256_gf2p8mul_epi8(load(src + i + 32), k);
        __m256i p2 = _mm256_gf2p8mul_epi8(load(src + i + 64), k), p3 = _mm256_gf2p8mul_epi8(load(src + i + 96), k);
        if (Add) {
            p0 = _mm256_xor_si256(p0, load(dst + i));
            p1 = _mm256_xor_si256(p1, load(dst + i + 32));
            p2 = _mm256_xor_si256(p2, load(dst + i + 64));
            p3 = _mm256_xor_si256(p3, load(dst + i + 96));
        }
        store(dst + i, p0);
        store(dst + i + 32, p1);
        store(dst + i + 64, p2);
        store(dst + i + 96, p3);
    }
    for (; i + 32 <= n; i += 32) {
        __m256i p = _mm256_gf2p8mul_epi8(load(src + i), k);
        if (Add) p = _mm256_xor_si256(p, load(dst + i));
        store(dst + i, p);
    }
    if (i < n) {
        const std::size_t rest = n - i;
        std::uint8_t s[32] = {}, d[32] = {};
        std::memcpy(s, src + i, rest);
        __m256i p = _mm256_gf2p8mul_epi8(load(s), k);
        if (Add) {
            std::memcpy(d, dst + i, rest);
            p = _mm256_xor_si256(p, load(d));
        }
        store(d, p);
        std::memcpy(dst + i, d, rest);
    }
    _mm256_zeroupper();
}

}  // namespace

void mul_add_gfni(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c) { run<true>(dst, src, n, c); }
void mul_set_gfni(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c) { run<false>(dst, src, n, c); }

}  // namespace gf256
