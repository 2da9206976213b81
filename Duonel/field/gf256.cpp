#include "field/gf256.h"
#include "field/gf256_kernels.h"
#include "base/error.h"

#include <atomic>
#include <cstdlib>

namespace gf256 {

std::uint8_t logTable[256];
std::uint8_t expTable[256];

namespace {

// Carry-less product reduced by 0x11B, used only to build the tables.
std::uint8_t slowMult(std::uint8_t a, std::uint8_t b) {
    unsigned r = 0, x = a;
    for (int bit = 0; bit < 8; ++bit) {
        if (b & (1u << bit)) r ^= x;
        x <<= 1;
        if (x & 0x100) x ^= 0x11B;
    }
    return static_cast<std::uint8_t>(r);
}

const Kernel* activeKernel = &kBaseKernel;
std::atomic<bool> ready{false};

// Products of c with every byte: the base path's lookup table.
void productRow(std::uint8_t c, std::uint8_t row[256]) {
    for (unsigned v = 0; v < 256; ++v) row[v] = mult(c, static_cast<std::uint8_t>(v));
}

}  // namespace

void init() {
    if (ready.load(std::memory_order_acquire)) return;
    std::uint8_t p = 1;
    for (int k = 0; k < 256; ++k) {
        expTable[k] = p;
        p = slowMult(p, 0xE5);
    }
    logTable[0] = 0;
    // Powers 1..255 cover every non-zero element once; the log of 1 is 255.
    for (int k = 1; k < 256; ++k) logTable[expTable[k]] = static_cast<std::uint8_t>(k);
    const Kernel* kernels[8];
    availableKernels(kernels, 8);
    activeKernel = kernels[0];
    ready.store(true, std::memory_order_release);
}

std::uint8_t div(std::uint8_t a, std::uint8_t b) {
    if (b == 0) panic("divide by zero");
    int diff = static_cast<int>(logTable[a]) - static_cast<int>(logTable[b]);
    int index = diff % 255;
    if (index < 0) index += 255;
    std::uint8_t r = expTable[index];
    r &= static_cast<std::uint8_t>(~zeroMask(a));
    return r;
}

void mul_add_base(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c) {
    std::uint8_t row[256];
    productRow(c, row);
    for (std::size_t i = 0; i < n; ++i) dst[i] ^= row[src[i]];
}

void mul_set_base(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t c) {
    std::uint8_t row[256];
    productRow(c, row);
    for (std::size_t i = 0; i < n; ++i) dst[i] = row[src[i]];
}

void useKernel(const Kernel& k) { activeKernel = &k; }

std::string_view kernelName() { return activeKernel->name; }

void mulAdd(std::span<std::uint8_t> dst, std::span<const std::uint8_t> src, std::uint8_t c) {
    if (dst.size() != src.size()) panic("gf256::mulAdd: spans of different length");
    activeKernel->mulAdd(dst.data(), src.data(), dst.size(), c);
}

void mulSet(std::span<std::uint8_t> dst, std::span<const std::uint8_t> src, std::uint8_t c) {
    if (dst.size() != src.size()) panic("gf256::mulSet: spans of different length");
    activeKernel->mulSet(dst.data(), src.data(), dst.size(), c);
}

}  // namespace gf256
