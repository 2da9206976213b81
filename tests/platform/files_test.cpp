// The file layer on its own: reads from the device with and without a file
// system that allows them past its cache, writes past the cache and through
// it, and sizes and offsets past 4 GiB. Every way the tool reads and writes
// must give the same bytes.
#include "base/bytes.h"
#include "platform/fault.h"
#include "platform/files.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace test_support;
using platform::Op;

// Reads from the device go past the system's cache where the file system
// allows, straight into aligned buffers and through a buffer of the read's
// own where the caller's buffer, offset or length are not aligned; where the
// file system refuses, through the cache. Either way every read gives the
// file's bytes, as the device gives them, at any offset and length.
TEST(DeviceReads, PastTheCacheOrThroughItEveryReadGivesTheSameBytes) {
    ScratchDir scratch;
    constexpr std::size_t kPage = kPageAlignment;
    const Bytes content = pseudoRandomBytes(3 * 128 * 1024 + 2 * kPage + 777, 20260104);
    writeFile("f", content);
    struct Case {
        const char* what;
        std::uint64_t offset;
        std::size_t length;
        std::size_t misalign;  // of the buffer, from a page boundary
    };
    const Case cases[] = {
        {"whole aligned chunks", 0, 128 * 1024, 0},
        {"an aligned chunk that ends past the end of the file", 3 * 128 * 1024, 128 * 1024, 0},
        {"a buffer off its page", 128 * 1024, 128 * 1024, 1},
        {"an offset off its block", 5, 3 * kPage, 0},
        {"less than a block inside one", kPage + 10, 100, 0},
        {"the last byte", content.size() - 1, 1, 0},
        {"past the end", content.size() + 10, 10, 0},
        {"the whole file and more at once", 0, content.size() + kPage, 0},
    };
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the file system refuses reads past its cache" : "reads past the cache allowed");
        FaultGuard guard([refused](Op op, std::string_view) -> std::optional<Error> {
            if (refused && op == Op::DirectRead) return Error{"injected refusal"};
            return std::nullopt;
        });
        auto file = platform::File::openRead("f", false, platform::Source::Device);
        ASSERT_TRUE(file) << file.error().text;
        // The test's scratch folder is on a disk that allows it (tmpfs does
        // too since Linux 6.6, Wine takes the flag).
        EXPECT_EQ(file->direct(), !refused);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            AlignedBytes buffer(c.length + c.misalign, 0xEE);
            const ByteSpan into = ByteSpan(buffer).subspan(c.misalign);
            auto got = file->readAt(c.offset, into);
            ASSERT_TRUE(got) << got.error().text;
            const std::size_t want =
                c.offset >= content.size() ? 0 : std::min(c.length, content.size() - static_cast<std::size_t>(c.offset));
            ASSERT_EQ(*got, want);
            EXPECT_TRUE(std::equal(into.begin(), into.begin() + static_cast<std::ptrdiff_t>(want),
                                   content.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(c.offset, content.size()))));
        }
        // Sequential reads in pieces of odd lengths, as a key share is read.
        Bytes whole;
        for (std::size_t piece = 1000;; piece += 4093) {
            Bytes part(piece);
            auto got = file->read(part);
            ASSERT_TRUE(got) << got.error().text;
            whole.insert(whole.end(), part.begin(), part.begin() + static_cast<std::ptrdiff_t>(*got));
            if (*got < piece) break;
        }
        EXPECT_TRUE(whole == content);
        EXPECT_EQ(file->direct(), !refused);
    }
    // What the device gives back is seen both ways: a read past the cache is
    // a read from the device like any other.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "through the cache" : "past the cache");
        FaultGuard guard([refused](Op op, std::string_view) -> std::optional<Error> {
            if (refused && op == Op::DirectRead) return Error{"injected refusal"};
            return std::nullopt;
        });
        DeviceGuard changed([](std::string_view, std::uint64_t offset, std::span<std::uint8_t> data) {
            constexpr std::uint64_t at = 200000;
            if (at >= offset && at < offset + data.size()) data[static_cast<std::size_t>(at - offset)] ^= 0xFF;
        });
        auto file = platform::File::openRead("f", false, platform::Source::Device);
        ASSERT_TRUE(file);
        AlignedBytes buffer(128 * 1024);
        auto got = file->readAt(128 * 1024, buffer);
        ASSERT_TRUE(got);
        EXPECT_EQ(buffer[200000 - 128 * 1024], content[200000] ^ 0xFF);
    }
}

// A share is written past the cache where the file system allows: its
// writes gather into whole blocks, the last piece goes through the cache when
// it is flushed. Whatever the pieces' lengths, and where the file system
// refuses, the placed file holds exactly what was written.
TEST(DirectWrites, PastTheCacheOrThroughItThePlacedFileHoldsWhatWasWritten) {
    ScratchDir scratch;
    constexpr std::size_t kBlock = 512 * 1024;
    struct Case {
        const char* what;
        std::vector<std::size_t> pieces;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"a key share's few bytes", {511}},
        {"one whole block", {kBlock}},
        {"chunks and a tag and an x-coordinate", {128 * 1024, 128 * 1024, 128 * 1024, 128 * 1024, 128 * 1024, 16, 1}},
        {"a piece larger than two blocks, then odd ones", {2 * kBlock + 4097, 3, kBlock - 1, 77}},
    };
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the file system refuses writes past its cache" : "writes past the cache allowed");
        FaultGuard guard([refused](Op op, std::string_view) -> std::optional<Error> {
            if (refused && op == Op::DirectWrite) return Error{"injected refusal"};
            return std::nullopt;
        });
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            std::size_t total = 0;
            for (std::size_t n : c.pieces) total += n;
            const Bytes content = pseudoRandomBytes(total, 20270104);
            auto file = platform::File::createStaged("share.bin", 0644, true);
            ASSERT_TRUE(file) << file.error().text;
#ifdef _WIN32
            // The Windows build writes through the system's cache.
            EXPECT_FALSE(file->directWrites());
#else
            // The scratch folder is on a disk that allows it.
            EXPECT_EQ(file->directWrites(), !refused);
#endif
            std::size_t at = 0;
            for (std::size_t n : c.pieces) {
                // From a buffer off its page, as a slot's share is.
                const Bytes piece(content.begin() + static_cast<std::ptrdiff_t>(at),
                                  content.begin() + static_cast<std::ptrdiff_t>(at + n));
                ASSERT_TRUE(file->write(piece));
                at += n;
            }
            ASSERT_TRUE(file->place());
            EXPECT_TRUE(readFile("share.bin") == content);
            fs::remove("share.bin");
        }
    }
    // A file that is not a share is written through the cache.
    auto file = platform::File::createStaged("restored.bin", 0644);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->directWrites());
}

// Lengths and offsets past 4 GiB reach the file system whole (the 32-bit
// build shares this code; a 32-bit size or offset would wrap here).
TEST(LargeFiles, SizesAndOffsetsPastFourGiBAreExact) {
    ScratchDir scratch;
    const std::uint64_t size = (std::uint64_t{5} << 30) + 3;
    {
        std::ofstream f("sparse", std::ios::binary);
    }
    fs::resize_file("sparse", size);
    {
        std::fstream f("sparse", std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(static_cast<std::streamoff>(size - 4));
        f.write("tail", 4);
        f.seekp(static_cast<std::streamoff>(std::uint64_t{1} << 32));
        f.write("four", 4);
    }
    auto file = platform::File::openRead("sparse");
    ASSERT_TRUE(file) << file.error().text;
    auto got = file->size();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, size);
    std::uint8_t buf[8] = {};
    auto n = file->readAt(size - 4, ByteSpan(buf, 8));
    ASSERT_TRUE(n);
    EXPECT_EQ(*n, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "tail");
    n = file->readAt(std::uint64_t{1} << 32, ByteSpan(buf, 4));
    ASSERT_TRUE(n);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "four");
    file = platform::File();
    fs::remove("sparse");
}

}  // namespace
