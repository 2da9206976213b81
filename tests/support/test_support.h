#pragma once
// Small helpers the tests share: a scratch folder that is the current folder
// for one test, a logger that records entries instead of printing them, and
// files and random bytes.
#include "base/bytes.h"
#include "report/log.h"
#include "crypto/secure_bytes.h"

#include "platform/fault.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Secrets come in their own buffer type; tests compare them with plain
// bytes. (Found by argument-dependent lookup through the allocator, which
// lives in the global namespace.)
inline bool operator==(const SecureBytes& a, const Bytes& b) { return std::ranges::equal(a, b); }

namespace test_support {

namespace fs = std::filesystem;

// Makes a fresh folder under the current one and enters it; on the way out
// returns and removes it. The tool works relative to its current folder.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const fs::path& path() const { return path_; }

private:
    fs::path previous_, path_;
};

// The tool's logger turned into a list of entries. fatal() ends the logging
// run by throwing FatalExit, which a test catches.
struct FatalExit {
    int code;
};

class CapturedLog {
public:
    CapturedLog();
    ~CapturedLog();
    // Each entry as written, header included.
    const std::vector<std::string>& entries() const { return *entries_; }
    // Each entry without its 20-character header.
    std::vector<std::string> messages() const;
    void clear() { entries_->clear(); }

private:
    std::shared_ptr<std::vector<std::string>> entries_;
    tlog::Logger previous_;  // restored on the way out, so captures nest
};

// A path from UTF-8 text, on every platform.
inline fs::path u8path(std::string_view s) { return fs::path(std::u8string(s.begin(), s.end())); }

// A file of the source tree (tables, committed share sets), found through
// TESSARON_SOURCE_DIR, which ctest sets; fails the test when it is not set.
fs::path sourcePath(std::string_view relative);

void writeFile(const fs::path& p, ConstByteSpan data);
void writeFile(const fs::path& p, std::string_view text);
Bytes readFile(const fs::path& p);

// Changing files in place, to damage shares.
void flipByte(const fs::path& p, std::uint64_t at);
void truncateTo(const fs::path& p, std::size_t n);
void setLastByte(const fs::path& p, std::uint8_t v);
void appendBytes(const fs::path& p, std::string_view extra);
// Makes `to` a copy of `from`, replacing it (the Windows C++ library's own
// overwrite refuses an existing file).
void copyOver(const fs::path& from, const fs::path& to);
// Replaces a file by a folder (with something inside, so that it is not
// removed by accident).
void replaceWithFolder(const fs::path& p);

// A folder's contents: relative path -> bytes ("/" for a folder).
using Tree = std::map<std::string, std::string>;
Tree tree(const fs::path& root = fs::current_path());

// Files whose names show that they were left half-written: a staged file's
// temporary name is its final name (or nothing, for a name too long to take
// the suffix), ".part-" and 12 hexadecimal digits.
std::vector<std::string> leftoverTemporaries(const fs::path& root = fs::current_path());

// The platform's fault seam, for one scope.
class FaultGuard {
public:
    explicit FaultGuard(platform::FaultInjector f) { platform::setFaultInjector(std::move(f)); }
    ~FaultGuard() { platform::setFaultInjector({}); }
    FaultGuard(const FaultGuard&) = delete;
    FaultGuard& operator=(const FaultGuard&) = delete;
};
// A device that gives back other bytes than were written, for one scope.
class DeviceGuard {
public:
    explicit DeviceGuard(platform::DeviceView v) { platform::setDeviceView(std::move(v)); }
    ~DeviceGuard() { platform::setDeviceView({}); }
    DeviceGuard(const DeviceGuard&) = delete;
    DeviceGuard& operator=(const DeviceGuard&) = delete;
};
// A random source that gives the bytes the view makes of each draw, for one
// scope.
class RandomGuard {
public:
    explicit RandomGuard(platform::RandomView v) { platform::setRandomView(std::move(v)); }
    ~RandomGuard() { platform::setRandomView({}); }
    RandomGuard(const RandomGuard&) = delete;
    RandomGuard& operator=(const RandomGuard&) = delete;
};
// A device that lost the writes to `path` from byte `from` on: they read as
// zeros.
platform::DeviceView losesWrites(std::string path, std::uint64_t from);
// Fails every `op` whose path starts with pathPrefix, with `text`.
platform::FaultInjector failOn(platform::Op op, std::string pathPrefix, std::string text = "injected fault");

// Deterministic bytes for a seed; tests print the seed they use.
Bytes pseudoRandomBytes(std::size_t n, std::uint64_t seed);
// A seed from TESSARON_SEED, or a fresh one; printed either way.
std::uint64_t testSeed();

}  // namespace test_support
