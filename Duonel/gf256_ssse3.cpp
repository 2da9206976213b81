// The bulk kernels on SSSE3: 16 bytes at a time, each byte multiplied as two
// nibble lookups done by pshufb inside registers. Compiled with -mssse3.
#include "gf256_kernels.h"

#include <tmmintrin.h>

#include <cstring>

namespace gf256 {

namespace {

struct Tables {
    __m128i lo, hi, nibble;
};

Tables tablesFor(std::uint8_t c) {
    alignas(16) std::uint8_t lo[16], hi[16];
    nibbleProducts(c, lo, hi);
    return {_mm_load_si128(reinterpret_cast<const __m128i*>(lo)), _mm_load_si128(reinterpret_cast<const __m128i*>(hi)),
            _mm_set1_epi8(0x0F)};
}

inline __m128i mul(__m128i x, const Tables& t) {
    const __m128i low = _mm_and_si128(x, t.nibble);
    const __m128i high = _mm_and_si128(_mm_srli_epi64(x, 4), t.nibble);
    return _mm_xor_si128(_mm_shuffle_epi8(t.lo, low), _mm_shuffle_epi8(t.hi, high));
}

inline __m128i load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

template <bool Add>
void run(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c) {
    const Tables t = tablesFor(c);
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        __m128i p0 = mul(load(src + i), t), p1 = mul(load(src + i + 16), t);
        __m128i p2 = mul(load(src + i + 32), t), p3 = mul(load(src + i + 48), t);
        if (Add) {
            p0 = _mm_xor_si128(p0, load(dst + i));
            p1 = _mm_xor_si128(p1, load(dst + i + 16));
            p2 = _mm_xor_si128(p2, load(dst + i + 32));
            p3 = _mm_xor_si128(p3, load(dst + i + 48));
        }
        store(dst + i, p0);
        store(dst + i + 16, p1);
        store(dst + i + 32, p2);
        store(dst + i + 48, p3);
    }
    for (; i + 16 <= n; i += 16) {
        __m128i p = mul(load(src + i), t);
        if (Add) p = _mm_xor_si128(p, load(dst + i));
        store(dst + i, p);
    }
    if (i < n) {
        const std::size_t rest = n - i;
        std::uint8_t s[16] = {}, d[16] = {};
        std::memcpy(s, src + i, rest);
        __m128i p = mul(load(s), t);
        if (Add) {
            std::memcpy(d, dst + i, rest);
            p = _mm_xor_si128(p, load(d));
        }
        store(d, p);
        std::memcpy(dst + i, d, rest);
    }
}

}  // namespace

void mul_add_ssse3(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c) { run<true>(dst, src, n, c); }
void mul_set_ssse3(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c) { run<false>(dst, src, n, c); }

}  // namespace gf256
