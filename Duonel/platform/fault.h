#pragma once
// The fault seam: tests make any failable operation of the platform layer
// fail, to prove what the stages do with each failure. Production code never
// sets an injector.
#include "base/error.h"

#include <functional>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

// The injector sees the
// operation and the path it works on (empty for the random source) and
// returns the error to report, or nothing to let the call go ahead.
// A staged file's steps are CreateNew, Write, Flush, Close and Rename (its
// placing); Flush also flushes a folder, with the folder's path. StartThread
// is a second thread that the system will not start (empty path).
// DirectRead is a file system that refuses reads past its cache for a file
// opened with Source::Device: the file is then read through the cache, its
// pages dropped first. DirectWrite is one that refuses writes past its cache
// for a staged file made with uncache: it is then written through the cache.
// DirectReadFails and DirectWriteFails are file systems that take the flag
// when the file is opened and then refuse each read or write past the cache
// (EINVAL, as some do for alignments other than ours): from the first such
// refusal on, the file is read or written through the cache (POSIX; on
// Windows the flag is refused, if at all, when the file is opened).
enum class Op {
    OpenRead,
    Read,
    CreateNew,
    Write,
    Flush,
    Close,
    Rename,
    CreateFolder,
    Random,
    StartThread,
    DirectRead,
    DirectWrite,
    DirectReadFails,
    DirectWriteFails
};
using FaultInjector = std::function<std::optional<Error>(Op, std::string_view path)>;
void setFaultInjector(FaultInjector injector);  // empty function: no faults
std::optional<Error> injectedFault(Op op, std::string_view path);

// What the device gives back, for tests: sees (and may change) the bytes of
// every read from a file opened with Source::Device, as a disk that lost or
// changed writes would give them. Empty: the bytes as read.
using DeviceView = std::function<void(std::string_view path, std::uint64_t offset, std::span<std::uint8_t> data)>;
void setDeviceView(DeviceView view);
void viewFromDevice(std::string_view path, std::uint64_t offset, std::span<std::uint8_t> data);

// What the random source gives, for tests: sees (and may change) the bytes of
// every draw, as a source that happened to give those values would. Empty:
// the bytes as drawn.
using RandomView = std::function<void(std::span<std::uint8_t> data)>;
void setRandomView(RandomView view);
void viewRandom(std::span<std::uint8_t> data);

}  // namespace platform

// For the platform's implementations: returns the injected failure, if the
// seam has one for this operation and path, from the calling function.
#define TESSARON_FAULT(op, path)                                             \
    do {                                                                     \
        if (auto injected = ::platform::injectedFault(op, path)) return fail(*injected); \
    } while (0)
