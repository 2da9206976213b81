#pragma once
// Small helpers the tests share: a scratch folder that is the current folder
// for one test, a logger that records entries instead of printing them, and
// files and random bytes.
#include "bytes.h"
#include "log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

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
};

// A path from UTF-8 text, on every platform.
inline fs::path u8path(std::string_view s) { return fs::path(std::u8string(s.begin(), s.end())); }

void writeFile(const fs::path& p, ConstByteSpan data);
void writeFile(const fs::path& p, std::string_view text);
Bytes readFile(const fs::path& p);

// Deterministic bytes for a seed; tests print the seed they use.
Bytes pseudoRandomBytes(std::size_t n, std::uint64_t seed);
// A seed from TESSARON_SEED, or a fresh one; printed either way.
std::uint64_t testSeed();

}  // namespace testing_support
