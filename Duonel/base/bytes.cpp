#include "base/bytes.h"
#include "base/error.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void secureWipe(void* data, std::size_t size) {
    if (size == 0) return;
    std::memset(data, 0, size);
    // The optimiser must assume the memory is read afterwards, so the memset
    // stays; unlike a volatile byte loop it runs at full speed on the large
    // buffers the passes wipe.
    __asm__ __volatile__("" : : "r"(data) : "memory");
}

std::string toHex(ConstByteSpan bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(bytes.size() * 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    return out;
}

void panic(const char* text) {
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::abort();
}
