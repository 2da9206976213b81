#pragma once
// Locks held by this process under a name, in the system's own namespace:
// no file is made for one, and the system lets it go when the process ends,
// however it ends (a kill, a crash), so that no lock outlives its run. A
// second process that asks for a name held meanwhile is refused at once.
// One implementation per platform: an abstract socket bound to the name on
// Linux (lock_posix.cpp), a named mutex on Windows (lock_win.cpp).
#include "base/error.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

class HeldLock {
public:
    HeldLock(HeldLock&& other) noexcept;
    HeldLock& operator=(HeldLock&& other) noexcept;
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    // Lets the name go before the process ends.
    ~HeldLock();

private:
    friend Result<std::optional<HeldLock>> holdLock(const std::string& name);
    explicit HeldLock(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle_;  // the socket's descriptor, or the mutex's handle
};

// The lock of that name (ASCII, as the share set's rule makes it): held by
// this process until the HeldLock goes or the process ends; nothing when
// another holds it (this process too, under another HeldLock); an error when
// the system cannot lock at all.
Result<std::optional<HeldLock>> holdLock(const std::string& name);

// A path made full as the system makes it for the current folder, the
// spelling a lock's name is made from (on POSIX with links resolved where
// the path is there); the path as given when the system cannot.
std::string fullPathOf(const std::string& path);

}  // namespace platform
