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

std::optional<Error> injectedFault(Op op, std::string_view path) {
    std::lock_guard lock(injectorLock);
    if (!injector) return std::nullopt;
    return injector(op, path);
}

Result<Bytes> readWholeFile(const std::string& path, std::uint64_t maxSize) {
    auto file = File::openRead(path);
    if (!file) return fail(file.error());
    auto size = file->size();
    if (!size) return fail(size.error());
    if (*size > maxSize) return fail("the file is larger than expected (" + std::to_string(*size) + " bytes)");
    Bytes data(static_cast<std::size_t>(*size));
    auto got = file->read(data);
    if (!got) return fail(got.error());
    data.resize(*got);
    return data;
}

}  // namespace platform
