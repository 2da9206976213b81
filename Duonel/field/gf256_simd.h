#pragma once
// The loop every SIMD kernel shares, and the two ways they multiply. A
// kernel file supplies a small traits type with what only its instruction
// set can do, and runs mulSpan with one of the two multipliers below
// (ByNibbles<Traits> or ByGf2p8mul<Traits>) over it:
//
//   using Vector = ...;       the register type (__m128i, __m256i, __m512i)
//   the instructions its multiplier asks for
//   maskedLoad(p, n), maskedStore(p, n, v)   optional: the first n bytes
//                             only, the rest untouched; without them the
//                             tail goes through a buffer on the stack
//
// What every register type does alike lives here: moves, the field's
// addition (xor), a byte in every position, shifts of 64-bit lanes, and
// clearing the upper halves of the wide registers before returning.
//
// Only the kernel files include this header, each compiled for its own
// instruction set. Everything here sits in an anonymous namespace, so each
// of them gets its own copy, with internal linkage. An inline function or
// template with external linkage would be emitted by several of those files
// under one name, and the linker would keep one copy, compiled for whichever
// instruction set it met first, for all of them: a processor without that
// instruction set would crash in a kernel it was told it could run.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace gf256 {
namespace {

// The products of c with the sixteen low nibbles (lo) and the sixteen high
// nibbles (hi): c * x = lo[x & 15] ^ hi[x >> 4]. Built by shifts and masks,
// without tables.
inline void nibbleProducts(std::uint8_t c, std::uint8_t lo[16], std::uint8_t hi[16]) {
    std::uint8_t powers[8];  // c * x^k
    unsigned v = c;
    for (int k = 0; k < 8; ++k) {
        powers[k] = static_cast<std::uint8_t>(v);
        v = ((v << 1) ^ (0x11Bu & (0u - (v >> 7)))) & 0xFFu;
    }
    for (unsigned i = 0; i < 16; ++i) {
        unsigned l = 0, h = 0;
        for (unsigned k = 0; k < 4; ++k) {
            const unsigned bit = 0u - ((i >> k) & 1u);
            l ^= powers[k] & bit;
            h ^= powers[k + 4] & bit;
        }
        lo[i] = static_cast<std::uint8_t>(l);
        hi[i] = static_cast<std::uint8_t>(h);
    }
}

// Unaligned moves of a whole register.
template <class Vector>
Vector load(const std::uint8_t* p) {
    Vector v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class Vector>
void store(std::uint8_t* p, Vector v) {
    std::memcpy(p, &v, sizeof v);
}

// A register of Bytes bytes seen as unsigned 64-bit lanes (the compiler's
// vector extension), for what needs no particular instruction set.
template <std::size_t Bytes>
struct Lanes64;
template <>
struct Lanes64<16> {
    typedef std::uint64_t Type __attribute__((vector_size(16)));
};
template <>
struct Lanes64<32> {
    typedef std::uint64_t Type __attribute__((vector_size(32)));
};
template <>
struct Lanes64<64> {
    typedef std::uint64_t Type __attribute__((vector_size(64)));
};

// c in every byte.
template <class Vector>
Vector splat(std::uint8_t c) {
    using Lanes = typename Lanes64<sizeof(Vector)>::Type;
    return reinterpret_cast<Vector>(Lanes{} + std::uint64_t{0x0101010101010101} * c);
}

// The field's addition (xor), on unsigned lanes as the compiler's own
// _mm*_xor_* intrinsics spell it. Written as a plain ^ of the register
// types, it led GCC 12 to load every source register of the AVX2 loop
// twice, and that kernel ran a quarter slower.
template <class Vector>
Vector add(Vector a, Vector b) {
    using Lanes = typename Lanes64<sizeof(Vector)>::Type;
    return reinterpret_cast<Vector>(reinterpret_cast<Lanes>(a) ^ reinterpret_cast<Lanes>(b));
}

// Every 64-bit lane shifted right by four bits, zeros moving in.
template <class Vector>
Vector shiftRight4(Vector x) {
    using Lanes = typename Lanes64<sizeof(Vector)>::Type;
    return reinterpret_cast<Vector>(reinterpret_cast<Lanes>(x) >> 4);
}

// After 256- or 512-bit registers: code that follows may use SSE, which
// runs slowly while the upper halves hold data.
template <class Vector>
void clearUpperHalves() {
    if constexpr (sizeof(Vector) > 16) _mm256_zeroupper();
}

// c * x as two lookups among sixteen products, by the low and by the high
// nibble of every byte, done by a byte shuffle inside registers (pshufb and
// its wider forms). Traits supplies shuffle(table, index) and lanes(table):
// the 16 bytes in every lane that the shuffle looks up within.
template <class T>
class ByNibbles {
public:
    using Traits = T;
    using Vector = typename Traits::Vector;

    explicit ByNibbles(std::uint8_t c) {
        alignas(16) std::uint8_t lo[16], hi[16];
        nibbleProducts(c, lo, hi);
        lo_ = Traits::lanes(lo);
        hi_ = Traits::lanes(hi);
        mask_ = splat<Vector>(0x0F);
    }

    Vector operator()(Vector x) const {
        // The shift moves bits across bytes; the mask drops them.
        return add(Traits::shuffle(lo_, x & mask_), Traits::shuffle(hi_, shiftRight4(x) & mask_));
    }

private:
    Vector lo_, hi_, mask_;
};

// c * x by the processor's own GF(2^8) multiply (gf2p8mulb), whose field is
// ours (0x11B). Traits supplies gf2p8mul(x, y).
template <class T>
class ByGf2p8mul {
public:
    using Traits = T;
    using Vector = typename Traits::Vector;

    explicit ByGf2p8mul(std::uint8_t c) : c_(splat<Vector>(c)) {}

    Vector operator()(Vector x) const { return Traits::gf2p8mul(x, c_); }

private:
    Vector c_;
};

// Traits that can load and store the first n bytes of a register alone.
template <class Traits>
concept HasMaskedMoves = requires(const std::uint8_t* p, std::uint8_t* q, std::size_t n, typename Traits::Vector v) {
    Traits::maskedLoad(p, n);
    Traits::maskedStore(q, n, v);
};

// The first n bytes at p, n shorter than a register. Without masked moves
// they go through a zeroed buffer on the stack: the length decides what is
// copied, the bytes never decide an address.
template <class Traits>
typename Traits::Vector loadPart(const std::uint8_t* p, std::size_t n) {
    using Vector = typename Traits::Vector;
    if constexpr (HasMaskedMoves<Traits>) {
        return Traits::maskedLoad(p, n);
    } else {
        std::uint8_t b[sizeof(Vector)] = {};
        std::memcpy(b, p, n);
        return load<Vector>(b);
    }
}

// Writes the first n bytes of v to p, and nothing after them.
template <class Traits>
void storePart(std::uint8_t* p, std::size_t n, typename Traits::Vector v) {
    if constexpr (HasMaskedMoves<Traits>) {
        Traits::maskedStore(p, n, v);
    } else {
        std::uint8_t b[sizeof v];
        store(b, v);
        std::memcpy(p, b, n);
    }
}

// dst[i] = c * src[i] (Add: dst[i] ^= c * src[i]) for i < n: four whole
// registers at a time, then one, then the bytes after the last whole one.
// dst == src is allowed: every register is loaded from both before it is
// stored.
template <class Multiplier, bool Add>
void mulSpan(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c) {
    using Traits = typename Multiplier::Traits;
    using Vector = typename Traits::Vector;
    constexpr std::size_t w = sizeof(Vector);
    const Multiplier mul(c);
    std::size_t i = 0;
    for (; i + 4 * w <= n; i += 4 * w) {
        Vector p0 = mul(load<Vector>(src + i)), p1 = mul(load<Vector>(src + i + w));
        Vector p2 = mul(load<Vector>(src + i + 2 * w)), p3 = mul(load<Vector>(src + i + 3 * w));
        if constexpr (Add) {
            p0 = add(p0, load<Vector>(dst + i));
            p1 = add(p1, load<Vector>(dst + i + w));
            p2 = add(p2, load<Vector>(dst + i + 2 * w));
            p3 = add(p3, load<Vector>(dst + i + 3 * w));
        }
        store(dst + i, p0);
        store(dst + i + w, p1);
        store(dst + i + 2 * w, p2);
        store(dst + i + 3 * w, p3);
    }
    for (; i + w <= n; i += w) {
        Vector p = mul(load<Vector>(src + i));
        if constexpr (Add) p = add(p, load<Vector>(dst + i));
        store(dst + i, p);
    }
    if (i < n) {
        const std::size_t rest = n - i;
        Vector p = mul(loadPart<Traits>(src + i, rest));
        if constexpr (Add) p = add(p, loadPart<Traits>(dst + i, rest));
        storePart<Traits>(dst + i, rest, p);
    }
    clearUpperHalves<Vector>();
}

}  // namespace
}  // namespace gf256
