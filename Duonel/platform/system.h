#pragma once
// What the operating system itself provides to every layer: its words for
// its own error numbers, and its cryptographically secure random source. One
// implementation per platform (system_posix.cpp, system_win.cpp).
#include "base/bytes.h"
#include "base/error.h"

#include <string>

namespace platform {

// The text the system gives for an error number of its own.
std::string systemErrorText(unsigned long code);

// Fills buf from the operating system's cryptographically secure random
// source (getrandom, BCryptGenRandom), in as few requests as the system
// allows. A failure is reported, never replaced by another source.
Status systemRandom(ByteSpan buf);

}  // namespace platform
