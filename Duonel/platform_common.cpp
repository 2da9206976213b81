// The parts of the platform layer that are the same everywhere.
#include "platform.h"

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

// The injector runs with the lock held, so it must not call this function or setFaultInjector
// itself.
std::optional<Error> injectedFault(Op op, std::string_view path) {
    std::lock_guard lock(injectorLock);
    if (!injector) return std::nullopt;
    return injector(op, path);
}

std::string temporaryNameFor(const std::string& finalPath, ConstByteSpan random) {
    // The suffix is ".part-" and 12 hexadecimal digits from 6 random bytes. A name of 237 bytes
    // just fits (237 + 18 = 255); at 238 the name is dropped and only its folder is kept.
    constexpr std::size_t kMaxName = 255, kSuffix = 6 + 12;
    const std::size_t slash = finalPath.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string base =
        finalPath.size() - nameStart + kSuffix <= kMaxName ? finalPath + ".part-" : finalPath.substr(0, nameStart) + ".part-";
    return base + toHex(random.first(6));
}

}  // namespace platform
