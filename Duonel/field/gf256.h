#pragma once
// Arithmetic in GF(2^8) with reduction polynomial x^8 + x^4 + x^3 + x + 1
// (0x11B), through logarithms to the generator 0xE5.
//
// The single-byte operations follow the sharing scheme's reference rules
// exactly, including the constant-time zero handling. The bulk operations over
// spans are where the time goes; they are served by the fastest kernel this
// processor has (see gf256_kernels.h), all of which give identical results.
#include <cstdint>
#include <span>
#include <string_view>

namespace gf256 {

extern std::uint8_t logTable[256];
extern std::uint8_t expTable[256];

// Fills the tables and picks the bulk kernel. Must run before any other call
// here; safe to call again (it does nothing more).
void init();

inline std::uint8_t add(std::uint8_t a, std::uint8_t b) { return a ^ b; }

// 0xFF when v is zero, else 0x00, without a branch on v.
inline std::uint8_t zeroMask(std::uint8_t v) {
    return static_cast<std::uint8_t>(0u - ((static_cast<unsigned>(v) - 1u) >> 31));
}

inline std::uint8_t mult(std::uint8_t a, std::uint8_t b) {
    unsigned sum = static_cast<unsigned>(logTable[a]) + logTable[b];
    std::uint8_t r = expTable[sum % 255];
    r &= static_cast<std::uint8_t>(~zeroMask(a));
    r &= static_cast<std::uint8_t>(~zeroMask(b));
    return r;
}

// b must not be zero: every caller divides by the sum of two distinct
// x-coordinates.
std::uint8_t div(std::uint8_t a, std::uint8_t b);

// dst[i] ^= c * src[i]. dst and src have equal length; they may be the same
// span but must not otherwise overlap.
void mulAdd(std::span<std::uint8_t> dst, std::span<const std::uint8_t> src, std::uint8_t c);

// dst[i] = c * src[i]. Same aliasing rule as mulAdd.
void mulSet(std::span<std::uint8_t> dst, std::span<const std::uint8_t> src, std::uint8_t c);

// Name of the kernel in use ("base", "ssse3", "avx2", "gfni", ...).
std::string_view kernelName();

}  // namespace gf256
