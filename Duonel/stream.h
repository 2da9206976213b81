#pragma once
#include <cstddef>
#include <cstdint>

// Files stream through buffers of this size: large enough that per-call costs
// vanish, small enough to stay in cache. A whole number of GCM blocks.
inline constexpr std::size_t kChunkSize = 256 * 1024;
static_assert(kChunkSize % 16 == 0);

// The buffer size for a stream of `size` bytes: a whole chunk, or less for a
// small stream (so that a small file does not pay for large buffers), always
// a whole number of GCM blocks so that only the last piece may be partial
// even if the file grows while it is read.
inline constexpr std::size_t chunkSizeFor(std::uint64_t size) {
    const std::uint64_t blocks = (size + 15) / 16;
    return blocks == 0 ? 16 : blocks * 16 < kChunkSize ? static_cast<std::size_t>(blocks * 16) : kChunkSize;
}
