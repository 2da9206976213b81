#include "platform/system.h"
#include "platform/fault.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace platform {

std::string systemErrorText(unsigned long code) {
    return std::strerror(static_cast<int>(code));
}

Status systemRandom(ByteSpan buf) {
    TESSARON_FAULT(Op::Random, "");
    // One request returns at most 32 MiB; it is never short for less than that
    // once the pool is ready, but a signal may cut a large one short.
    constexpr std::size_t kMaxRequest = 32u << 20;
    std::size_t done = 0;
    while (done < buf.size()) {
        const std::size_t want = std::min(kMaxRequest, buf.size() - done);
        ssize_t n = ::getrandom(buf.data() + done, want, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("the system's random source failed: " + systemErrorText(static_cast<unsigned long>(errno)));
        }
        done += static_cast<std::size_t>(n);
    }
    viewRandom(std::span<std::uint8_t>(buf.data(), buf.size()));
    return {};
}

}  // namespace platform
