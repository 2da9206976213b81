// The part of the file layer that is the same everywhere.
#include "platform/files.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Derives file names that keep within name limits, and reads byte ranges through a reader that is
// given whole blocks. Making and recognising temporary names both rest on temporaryStem, so the
// two agree on the form. Block reads go straight into the caller's buffer where alignment allows
// and through a bounce buffer elsewhere. No state is kept between calls.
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
    // A name of up to 237 bytes (237 + 6 + 12 = 255) is kept; longer ones in a folder all share
    // the bare stem.
    return name.size() + kPart.size() + kDigits <= kMaxName ? name + std::string(kPart) : std::string(kPart);
}

}  // namespace

std::string withEndingThatFits(const std::string& path, std::string_view ending, bool folder) {
    const std::size_t start = nameStart(path);
    const std::string name = path.substr(start);
    for (std::size_t keep = name.size();; --keep) {
        // Not into the middle of a character.
        while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
        const std::string candidate = path.substr(0, start) + name.substr(0, keep) + std::string(ending);
        // With nothing left to cut, the bare ending is returned even if it does not fit.
        if (keep == 0 || fitsLimits(candidate, folder)) return candidate;
    }
}

std::string temporaryNameFor(const std::string& finalPath, ConstByteSpan random) {
    // Needs at least six random bytes, which give the kDigits hex digits.
    return finalPath.substr(0, nameStart(finalPath)) + temporaryStem(finalPath) + toHex(random.first(6));
}

// Expects name without its folder, and accepts lowercase hex only.
bool isTemporaryNameFor(const std::string& finalPath, const std::string& name) {
    const std::string stem = temporaryStem(finalPath);
    if (name.size() != stem.size() + kDigits || !name.starts_with(stem)) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

Result<std::size_t> readInBlocks(std::uint64_t offset, ByteSpan buf, const BlockReader& readBlocks) {
    // At most this much of an unaligned piece at a time.
    constexpr std::size_t kMostBounced = 256 * 1024;
    const auto aligned = [](std::uint64_t v) { return v % kBlock == 0; };
    AlignedBytes bounce;
    std::size_t done = 0;
    while (done < buf.size()) {
        const std::uint64_t pos = offset + done;
        const std::size_t left = buf.size() - done;
        std::uint8_t* to = buf.data() + done;
        // Position, memory and length must all suit a direct read.
        if (aligned(pos) && aligned(reinterpret_cast<std::uintptr_t>(to)) && left >= kBlock) {
            const std::size_t whole = left / kBlock * kBlock;
            auto got = readBlocks(pos, ByteSpan(to, whole));
            if (!got) return got;
            done += *got;
            if (*got < whole) break;  // the end of the file
            continue;
        }
        const std::uint64_t start = pos / kBlock * kBlock;
        const std::size_t skip = static_cast<std::size_t>(pos - start);
        // For 100 bytes at kBlock + 10, start is kBlock, skip 10 and span one block.
        const std::size_t span = std::min(kMostBounced, (skip + left + kBlock - 1) / kBlock * kBlock);
        if (bounce.size() < span) bounce.resize(span);
        auto got = readBlocks(start, ByteSpan(bounce).first(span));
        if (!got) return got;
        // The file ends at or before pos; going on would wrap the subtraction below.
        if (*got <= skip) break;
        const std::size_t n = std::min(*got - skip, left);
        std::memcpy(to, bounce.data() + skip, n);
        done += n;
        if (*got < span) break;
    }
    return done;
}

}  // namespace platform
