#include "platform/fault.h"

#include <mutex>

namespace platform {

namespace {
std::mutex injectorLock;
FaultInjector injector;
}  // namespace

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
