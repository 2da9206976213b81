#pragma once
// What the fuzz targets share: reading a structured case out of the fuzzer's
// bytes, laying a share set out in a scratch folder, a logger whose fatal
// exit throws, a picture of the folder's contents to compare before and
// after, and the whole-buffer reference path (Combine, SHA-256, GCM open)
// that the streamed passes are checked against.
//
// The same sources build as libFuzzer targets (clang, the fuzz preset) and,
// with replay_main.cpp, as plain programs that replay the seed corpus in
// every other build, under Wine too.
#include "base/bytes.h"
#include "crypto/crypto.h"
#include "base/error.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fuzz {

namespace fs = std::filesystem;

// Ends the run with a report the fuzzer keeps as a crash.
[[noreturn]] void violation(const char* what, const std::string& detail = {});
#define FUZZ_CHECK(cond, detail)                                                         \
    do {                                                                                 \
        if (!(cond)) ::fuzz::violation(#cond " (" __FILE__ ":" FUZZ_STR(__LINE__) ")", detail); \
    } while (0)
#define FUZZ_STR2(x) #x
#define FUZZ_STR(x) FUZZ_STR2(x)

// UTF-8 text to a path and back, the same on every platform.
fs::path pathOf(const std::string& utf8);
std::string textOf(const fs::path& p);
void writeBytes(const fs::path& p, ConstByteSpan data);

// Readies the field and the crypto library once.
void initOnce();

// Reads a case out of the fuzzer's bytes; past the end every read gives
// zeros, so any input decodes to some case.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
    std::uint8_t u8() { return p_ < end_ ? *p_++ : 0; }
    std::uint16_t u16() {
        std::uint16_t lo = u8();
        return static_cast<std::uint16_t>(lo | (u8() << 8));
    }
    Bytes bytes(std::size_t n);
    // A name made of tokens: each byte picks one from the list.
    std::string tokens(std::size_t maxCount, const std::vector<std::string>& alphabet);
    bool atEnd() const { return p_ >= end_; }

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

// Writes a case in the form Reader takes it back (used by the seed maker).
class Writer {
public:
    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v & 0xFF));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void bytes(ConstByteSpan b) { out_.insert(out_.end(), b.begin(), b.end()); }
    // The token indices that spell text; every piece of text must be a token.
    void tokens(const std::string& text, const std::vector<std::string>& alphabet);
    const Bytes& data() const { return out_; }

private:
    Bytes out_;
};

// The names a share set is laid out under: short, portable to Windows file
// names, and rich in the characters the name rules care about.
const std::vector<std::string>& nameAlphabet();
// The folder names handed to the restore, where anything may be tried.
const std::vector<std::string>& folderAlphabet();

// One share file's place in a laid-out set.
struct Slot {
    enum Mode : std::uint8_t { Absent = 0, File = 1, Folder = 2 };
    Mode mode = Absent;
    Bytes content;
};

// A share set on disk: name is the original file's name; slots are key
// share 1, file share 1, key share 2, file share 2, key share 3, file share 3.
struct Layout {
    std::string name;
    std::array<Slot, 6> slots;
    static int keySlot(int n) { return (n - 1) * 2; }
    static int fileSlot(int n) { return (n - 1) * 2 + 1; }
};

Layout readLayout(Reader& r);
void writeLayout(Writer& w, const Layout& layout);
// Makes the folders and files of the layout in the current folder.
void materialise(const Layout& layout);

// The current folder's whole contents: relative path -> (is folder, bytes).
using Picture = std::map<std::string, std::pair<bool, Bytes>>;
Picture picture(const fs::path& root);
std::string describeDifference(const Picture& before, const Picture& after);

// A scratch folder made once per process and emptied for every case; the
// current folder while the case runs. TESSARON_FUZZ_WORK names the folder
// under which it is made (the system's temporary folder otherwise).
class Scratch {
public:
    static Scratch& get();
    // Empties the folder and makes it the current one.
    void reset();
    const fs::path& path() const { return path_; }

private:
    Scratch();
    ~Scratch();
    fs::path path_;
};
void removeAll(const fs::path& p);

// The tool's logger, recording entries; its fatal exit throws FatalExit.
struct FatalExit {
    int code;
};
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& entries() const { return *entries_; }
    // The message of the last entry, without its 20-character header.
    std::string lastMessage() const;
    // Every entry is a 20-character header, a message and one line feed.
    void checkWellFormed() const;

private:
    std::shared_ptr<std::vector<std::string>> entries_;
};

// A regular file's bytes, or nothing (missing, a folder, larger than maxSize).
std::optional<Bytes> readRegular(const fs::path& p, std::uint64_t maxSize);

// The reference path: what the shares really restore, computed over whole
// buffers with Combine and the one-shot GCM open.
struct RecordView {
    SecureBytes record;
    bool tooShort() const;
    ConstByteSpan key() const;
    ConstByteSpan nonce() const;
    ConstByteSpan origHash() const;
    ConstByteSpan encryptedHash() const;
};
// Combine of a key pair; nothing when Combine refuses the two shares.
std::optional<RecordView> combineRecord(const Bytes& first, const Bytes& second);
// How one file pair fares under one key record, step by step.
struct PairOutcome {
    bool combined = false, encryptedHashMatches = false, opened = false, plainHashMatches = false;
    SecureBytes plain;
    bool passes() const { return plainHashMatches; }
};
PairOutcome tryPair(const RecordView& rec, const Bytes& first, const Bytes& second);

// The sets the targets lay out: the default shape, two of three.
inline constexpr int kShares = 3;
// The pairs the readers try, in their order, as share numbers rather than
// slots: the reference's own list, not the tool's.
inline constexpr std::array<std::array<int, 2>, 3> kPairs{{{1, 2}, {2, 3}, {3, 1}}};

}  // namespace fuzz
