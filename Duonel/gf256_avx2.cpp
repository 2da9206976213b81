// The bulk kernels on AVX2: 32 bytes at a time, each byte multiplied as two
// nibble lookups done by vpshufb inside registers. Compiled with -mavx2.
#include "gf256_kernels.h"

#include <immintrin.h>

#include <cstring>

namespace gf256 {

namespace {

struct Tables {
    __m256i lo, hi, nibble;
};

Tables tablesFor(std::uint8_t c) {
    alignas(16) std::uint8_t lo[16], hi[16];
    nibbleProducts(c, lo, hi);
    return {_mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(lo))),
            _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(hi))), _mm256_set1_epi8(0x0F)};
}

inline __m256i mul(__m256i x, const Tables& t) {
    const __m256i low = _mm256_and_si256(x, t.nibble);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi64(x, 4), t.nibble);
    return _mm256_xor_si256(_mm256_shuffle_epi8(t.lo, low), _mm256_shuffle_epi8(t.hi, high));
}

inline __m256i load(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void store(std::uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

template <bool Add>
void run(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c) {
    const Tables t = tablesFor(c);
    std::size_t i = 0;
    for (; i + 128 <= n; i += 128) {
        __m256i p0 = mul(load(src + i), t), p1 = mul(load(src + i + 32), t);
        __m256i p2 = mul(load(src + i + 64), t), p3 = mul(load(src + i + 96), t);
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
        __m256i p = mul(load(src + i), t);
        if (Add) p = _mm256_xor_si256(p, load(dst + i));
        store(dst + i, p);
    }
    if (i < n) {
        const std::size_t rest = n - i;
        std::uint8_t s[32] = {}, d[32] = {};
        std::memcpy(s, src + i, rest);
        __m256i p = mul(load(s), t);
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

void mul_add_avx2(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c) { run<true>(dst, src, n, c); }
void mul_set_avx2(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c) { run<false>(dst, src, n, c); }

}  // namespace gf256
