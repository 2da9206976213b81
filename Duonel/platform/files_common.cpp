// The part of the file layer that is the same everywhere.
#include "platform/files.h"

namespace platform {

std::string temporaryNameFor(const std::string& finalPath, ConstByteSpan random) {
    constexpr std::size_t kMaxName = 255, kSuffix = 6 + 12;
    const std::size_t slash = finalPath.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string base =
        finalPath.size() - nameStart + kSuffix <= kMaxName ? finalPath + ".part-" : finalPath.substr(0, nameStart) + ".part-";
    return base + toHex(random.first(6));
}

}  // namespace platform
