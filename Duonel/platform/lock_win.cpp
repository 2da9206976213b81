#include "platform/lock.h"
#include "base/utf.h"
#include "platform/system.h"

#include <windows.h>

namespace platform {

namespace {

HANDLE handleOf(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

HeldLock::HeldLock(HeldLock&& other) noexcept : handle_(other.handle_) { other.handle_ = 0; }

HeldLock& HeldLock::operator=(HeldLock&& other) noexcept {
    if (this != &other) {
        if (handle_ != 0) CloseHandle(handleOf(handle_));
        handle_ = other.handle_;
        other.handle_ = 0;
    }
    return *this;
}

HeldLock::~HeldLock() {
    if (handle_ != 0) CloseHandle(handleOf(handle_));
}

// A named mutex lives as long as a handle to it is open; the system closes
// a process's handles when it ends, however it ends. The mutex is never
// waited on: that it exists is the lock (the front-end looks for one with
// OpenMutex). One that exists but that this user may not open is held by
// someone else all the same.
Result<std::optional<HeldLock>> holdLock(const std::string& name) {
    const std::wstring object = widen(name);
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, object.c_str());
    const DWORD error = GetLastError();
    if (mutex == nullptr) {
        if (error == ERROR_ACCESS_DENIED) return std::optional<HeldLock>();
        return fail(systemErrorText(error));
    }
    if (error == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return std::optional<HeldLock>();
    }
    return std::optional<HeldLock>(HeldLock(reinterpret_cast<std::intptr_t>(mutex)));
}

std::string fullPathOf(const std::string& path) {
    const std::wstring wide = widen(path);
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    return narrow(full);
}

}  // namespace platform
