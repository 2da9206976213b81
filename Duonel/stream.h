#pragma once
#include <cstddef>

// Files stream through buffers of this size: large enough that per-call costs
// vanish, small enough to stay in cache. A whole number of GCM blocks.
inline constexpr std::size_t kChunkSize = 256 * 1024;
static_assert(kChunkSize % 16 == 0);
