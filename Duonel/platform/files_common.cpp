// The part of the file layer that is the same everywhere.
#include "platform/files.h"

#include <algorithm>

namespace platform {

namespace {

constexpr std::size_t kMaxName = 255;
constexpr std::string_view kPart = ".part-";
constexpr std::size_t kDigits = 12;

std::size_t nameStart(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

// The name of finalPath's temporary files without their digits.
std::string temporaryStem(const std::string& finalPath) {
    const std::string name = finalPath.substr(nameStart(finalPath));
    // The suffix takes 18 bytes, so a name of up to 237 bytes is kept whole; from 238 on the stem
    // is the suffix's fixed part alone.
    return name.size() + kPart.size() + kDigits <= kMaxName ? name + std::string(kPart) : std::string(kPart);
}

}  // namespace

std::string withEndingThatFits(const std::string& path, std::string_view ending, bool folder) {
    const std::size_t start = nameStart(path);
    const std::string name = path.substr(start);
    // Tries the whole name first, then shortens it until fitsLimits agrees. With a limit of 255
    // bytes, a 250-byte ASCII name and a 10-byte ending, keep stops at 245.
    for (std::size_t keep = name.size();; --keep) {
        // Not into the middle of a character.
        while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
        const std::string candidate = path.substr(0, start) + name.substr(0, keep) + std::string(ending);
        // At keep == 0 the candidate is returned whether it fits or not, which also keeps the
        // unsigned count from wrapping.
        if (keep == 0 || fitsLimits(candidate, folder)) return candidate;
    }
}

std::string temporaryNameFor(const std::string& finalPath, ConstByteSpan random) {
    // random must hold at least six bytes; each gives two digits.
    return finalPath.substr(0, nameStart(finalPath)) + temporaryStem(finalPath) + toHex(random.first(6));
}

bool isTemporaryNameFor(const std::string& finalPath, const std::string& name) {
    const std::string stem = temporaryStem(finalPath);
    // With the length settled first, the check below covers exactly the 12 digits, lower case
    // only.
    if (name.size() != stem.size() + kDigits || !name.starts_with(stem)) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace platform
