#include "platform/lock.h"
#include "platform/system.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

HeldLock::HeldLock(HeldLock&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

HeldLock& HeldLock::operator=(HeldLock&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0) ::close(static_cast<int>(handle_));
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

HeldLock::~HeldLock() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

// Linux's abstract socket names (a leading NUL) live in the kernel alone:
// bound while the socket is open, free again when its descriptor is closed,
// which the kernel does for a process that ends in any way.
Result<std::optional<HeldLock>> holdLock(const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() + 1 > sizeof address.sun_path) return fail("the lock's name is too long: " + name);
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return fail(systemErrorText(static_cast<unsigned long>(errno)));
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(s, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        const int error = errno;
        ::close(s);
        if (error == EADDRINUSE) return std::optional<HeldLock>();
        return fail(systemErrorText(static_cast<unsigned long>(error)));
    }
    return std::optional<HeldLock>(HeldLock(s));
}

std::string fullPathOf(const std::string& path) {
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        std::string full(resolved);
        std::free(resolved);
        return full;
    }
    if (!path.empty() && path.front() == '/') return path;
    char here[PATH_MAX];
    if (!::getcwd(here, sizeof here)) return path;
    return std::string(here) + "/" + path;
}

}  // namespace platform
