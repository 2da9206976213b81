/*
 * Keeps three optional hooks, one that makes operations fail and two that see bytes, behind one
 * mutex. The setters swap a hook; the other functions call it, or do nothing when it is empty.
 */
#include "platform/fault.h"

#include <mutex>

namespace platform {

namespace {
// Held while a hook runs, so a hook must not call back into these functions, and a setter waits
// for a running hook to finish.
std::mutex injectorLock;
FaultInjector injector;
DeviceView deviceView;
RandomView randomView;
}  // namespace

void setRandomView(RandomView view) {
    std::lock_guard lock(injectorLock);
    randomView = std::move(view);
}

void viewRandom(std::span<std::uint8_t> data) {
    std::lock_guard lock(injectorLock);
    if (randomView) randomView(data);
}

void setDeviceView(DeviceView view) {
    std::lock_guard lock(injectorLock);
    deviceView = std::move(view);
}

void viewFromDevice(std::string_view path, std::uint64_t offset, std::span<std::uint8_t> data) {
    std::lock_guard lock(injectorLock);
    if (deviceView) deviceView(path, offset, data);
}

void setFaultInjector(FaultInjector f) {
    std::lock_guard lock(injectorLock);
    injector = std::move(f);
}

std::optional<Error> injectedFault(Op op, std::string_view path) {
    std::lock_guard lock(injectorLock);
    if (!injector) return std::nullopt;
    return injector(op, path);
}

}  // namespace platform
