#pragma once
#include <cstddef>
#include <cstdint>

// Files stream through buffers of this size: large enough that per-call costs
// vanish, small enough that a chunk's buffers stay in the second-level cache
// while both threads work on them. Measured on a whole split and restore
// (tessaron_bench) from 64 KiB to 1 MiB: 128 KiB was the fastest, by a few
// per cent over 256 KiB; 1 MiB was some 10% slower. A whole number of GCM
// blocks.
inline constexpr std::size_t kChunkSize = 128 * 1024;
static_assert(kChunkSize % 16 == 0);

// The passes over the shares read each of them a block of this many chunks
// at a time, one request to the system for several chunks (pair_pass.cpp
// says why).
inline constexpr std::size_t kReadBlockChunks = 4;
inline constexpr std::size_t kReadBlockSize = kReadBlockChunks * kChunkSize;

// The buffer size for a stream of `size` bytes: a whole chunk, or less for a
// small stream (so that a small file does not pay for large buffers), always
// a whole number of GCM blocks so that only the last piece may be partial
// even if the file grows while it is read.
inline constexpr std::size_t chunkSizeFor(std::uint64_t size) {
    const std::uint64_t blocks = (size + 15) / 16;
    return blocks == 0 ? 16 : blocks * 16 < kChunkSize ? static_cast<std::size_t>(blocks * 16) : kChunkSize;
}
