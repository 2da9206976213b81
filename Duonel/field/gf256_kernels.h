#pragma once
// The bulk field kernels. Every variant computes exactly what the base path
// computes. The SIMD variants work in registers only (nibble shuffles or the
// processor's own GF(2^8) multiply, whose field is ours, 0x11B): no memory
// address depends on the bytes multiplied, so they are also constant-time.
// A tail shorter than a vector goes through masked loads and stores where
// the instruction set has them, else through a small buffer on the stack,
// never to the base path, whose lookup table is indexed by the data.
//
// Each variant lives in its own file, compiled for its instruction set alone,
// around the loop they share (gf256_simd.h); the rest of the program stays
// baseline x86.
#include <cstddef>
#include <cstdint>

namespace gf256 {

struct Kernel {
    const char* name;
    // dst[i] ^= c * src[i] for i < n; dst == src is allowed, other overlap not
    void (*mulAdd)(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c);
    // dst[i] = c * src[i] for i < n; same aliasing rule
    void (*mulSet)(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c);
};

void mul_add_base(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c);
void mul_set_base(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c);
void mul_add_ssse3(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c);
void mul_set_ssse3(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c);
void mul_add_avx2(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c);
void mul_set_avx2(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c);
void mul_add_gfni(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c);
void mul_set_gfni(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c);
void mul_add_avx512(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c);
void mul_set_avx512(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c);

inline constexpr Kernel kBaseKernel{"base", mul_add_base, mul_set_base};
inline constexpr Kernel kSsse3Kernel{"ssse3", mul_add_ssse3, mul_set_ssse3};      // pshufb, 16 bytes
inline constexpr Kernel kAvx2Kernel{"avx2", mul_add_avx2, mul_set_avx2};          // vpshufb, 32 bytes
inline constexpr Kernel kGfniKernel{"gfni", mul_add_gfni, mul_set_gfni};          // gf2p8mulb (with AVX2), 32 bytes
inline constexpr Kernel kAvx512Kernel{"avx512", mul_add_avx512, mul_set_avx512};  // gf2p8mulb, 64 bytes

// Kernels this build knows and this processor can run, fastest first; the
// base kernel is always last. With TESSARON_GF_BASE set in the environment
// (to anything but "0") only the base kernel is offered.
std::size_t availableKernels(const Kernel** out, std::size_t max);

// Selects the kernel the bulk operations use (tests run every variant).
void useKernel(const Kernel& k);

}  // namespace gf256
