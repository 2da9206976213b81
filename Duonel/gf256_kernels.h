#pragma once
// The bulk field kernels. Every variant computes exactly what the base path
// computes; a variant handles whole vectors and leaves any tail to the base.
#include <cstddef>
#include <cstdint>

namespace gf256 {

struct Kernel {
    const char* name;
    // dst[i] ^= c * src[i] for i < n
    void (*mulAdd)(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c);
    // dst[i] = c * src[i] for i < n
    void (*mulSet)(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c);
};

void mul_add_base(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c);
void mul_set_base(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c);

inline constexpr Kernel baseKernel{"base", mul_add_base, mul_set_base};

// Kernels this build knows and this processor can run, fastest first; the
// base kernel is always last. With TESSARON_GF_BASE set in the environment
// only the base kernel is offered.
std::size_t availableKernels(const Kernel** out, std::size_t max);

// Selects the kernel the bulk operations use (tests run every variant).
void useKernel(const Kernel& k);

}  // namespace gf256
