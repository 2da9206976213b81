// Which bulk kernels this build and processor offer. The SIMD variants are
// added here as they are written, fastest first.
#include "gf256_kernels.h"

#include <cstdlib>

namespace gf256 {

std::size_t availableKernels(const Kernel** out, std::size_t max) {
    std::size_t n = 0;
    const char* forceBase = std::getenv("TESSARON_GF_BASE");
    bool onlyBase = forceBase && *forceBase && *forceBase != '0';
    (void)onlyBase;
    if (n < max) out[n++] = &baseKernel;
    return n;
}

}  // namespace gf256
