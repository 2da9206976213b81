// The bulk kernels on GFNI with 512-bit vectors: gf2p8mulb on 64 bytes at
// once; the tail is handled by masked loads and stores, which never touch
// the bytes outside the mask. Compiled with -mgfni -mavx512f -mavx512bw.
#include "gf256_kernels.h"

#include <immintrin.h>

namespace gf256 {

namespace {

inline __m512i load(const std::uint8_t* p) { return _mm512_loadu_si512(p); }
inline void store(std::uint8_t* p, __m512i v) { _mm512_storeu_si512(p, v); }

template <bool Add>
void run(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c) {
    const __m512i k = _mm512_set1_epi8(static_cast<char>(c));
    std::size_t i = 0;
    for (; i + 256 <= n; i += 256) {
        __m512i p0 = _mm512_gf2p8mul_epi8(load(src + i), k), p1 = _mm512_gf2p8mul_epi8(load(src + i + 64), k);
        __m512i p2 = _mm512_gf2p8mul_epi8(load(src + i + 128), k), p3 = _mm512_gf2p8mul_epi8(load(src + i + 192), k);
        if (Add) {
            p0 = _mm512_xor_si512(p0, load(dst + i));
            p1 = _mm512_xor_si512(p1, load(dst + i + 64));
            p2 = _mm512_xor_si512(p2, load(dst + i + 128));
            p3 = _mm512_xor_si512(p3, load(dst + i + 192));
        }
        store(dst + i, p0);
        store(dst + i + 64, p1);
        store(dst + i + 128, p2);
        store(dst + i + 192, p3);
    }
    for (; i + 64 <= n; i += 64) {
        __m512i p = _mm512_gf2p8mul_epi8(load(src + i), k);
        if (Add) p = _mm512_xor_si512(p, load(dst + i));
        store(dst + i, p);
    }
    if (i < n) {
        const __mmask64 m = (std::uint64_t{1} << (n - i)) - 1;
        __m512i p = _mm512_gf2p8mul_epi8(_mm512_maskz_loadu_epi8(m, src + i), k);
        if (Add) p = _mm512_xor_si512(p, _mm512_maskz_loadu_epi8(m, dst + i));
        _mm512_mask_storeu_epi8(dst + i, m, p);
    }
    _mm256_zeroupper();
}

}  // namespace

void mul_add_avx512(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c) { run<true>(dst, src, n, c); }
void mul_set_avx512(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c) { run<false>(dst, src, n, c); }

}  // namespace gf256
