// The file layer on its own: reads of whole blocks to the end of a file,
// reads from the device with and without a file system that allows them past
// its cache (refused when the file is opened or at a read), writes past the
// cache and through it (refused at the creation or at a write), and sizes and
// offsets past 4 GiB. Every way the tool reads and writes must give the same
// bytes.
#include "base/bytes.h"
#include "platform/fault.h"
#include "platform/files.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace test_support;
using platform::Op;

// A read of whole blocks ends at the end of the file, wherever that falls:
// within a block, or on a block's boundary, where a read past it gives
// nothing at all. A reader that is asked again and again past the end says
// so instead of hanging.
TEST(BlockReads, EndAtTheEndOfTheFileWhereverItFalls) {
    constexpr std::size_t kBlock = platform::kBlock;
    for (const std::size_t size : {5 * kBlock, 5 * kBlock + 777}) {
        SCOPED_TRACE("a file of " + std::to_string(size) + " bytes");
        const Bytes file = pseudoRandomBytes(size, 20270107);
        struct Case {
            const char* what;
            std::uint64_t offset;
            std::size_t length;
        } cases[] = {
            {"the whole file and a block more", 0, size + kBlock},
            {"from a block within it to past its end", kBlock, size},
            {"from its last whole block on", size / kBlock * kBlock, 3 * kBlock},
            {"from off a block to past its end", 5, size + 2 * kBlock},
            {"from its end on", size, 2 * kBlock},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            int calls = 0;
            const platform::BlockReader reader = [&](std::uint64_t at, ByteSpan into) -> Result<std::size_t> {
                if (++calls > 64) return fail("asked again and again past the end of the file");
                EXPECT_EQ(at % kBlock, 0u);
                EXPECT_EQ(into.size() % kBlock, 0u);
                const std::size_t n = at >= size ? 0 : std::min(into.size(), size - static_cast<std::size_t>(at));
                std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(at, size)), n, into.begin());
                return n;
            };
            AlignedBytes buffer(c.length, 0xEE);
            auto got = platform::readInBlocks(c.offset, buffer, reader);
            ASSERT_TRUE(got) << got.error().text;
            const std::size_t want = c.offset >= size ? 0 : std::min(c.length, size - static_cast<std::size_t>(c.offset));
            ASSERT_EQ(*got, want);
            EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(want),
                                   file.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(c.offset, size))));
        }
    }
}

// How the file system takes reads past its cache: it allows them, refuses
// them when the file is opened, or takes the flag and refuses the reads
// themselves (POSIX; the Windows build is told when it opens the file).
struct DirectMode {
    const char* what;
    std::optional<Op> refusal;
};
constexpr DirectMode kDirectReads[] = {
    {"reads past the cache allowed", std::nullopt},
    {"the file system refuses reads past its cache", Op::DirectRead},
    {"the file system refuses the first read past its cache, not the opening", Op::DirectReadFails},
};

platform::FaultInjector refusing(std::optional<Op> refusal) {
    return [refusal](Op op, std::string_view) -> std::optional<Error> {
        if (refusal && op == *refusal) return Error{"injected refusal"};
        return std::nullopt;
    };
}

// Whether reads of a file still go past the cache once one was made.
bool directAfterAReadWhen(const DirectMode& mode) {
#ifdef _WIN32
    return mode.refusal != Op::DirectRead;
#else
    return !mode.refusal;
#endif
}

// Reads from the device go past the system's cache where the file system
// allows, straight into aligned buffers and through a buffer of the read's
// own where the caller's buffer, offset or length are not aligned; where the
// file system refuses, through the cache. Either way every read gives the
// file's bytes, as the device gives them, at any offset and length, for a
// file that ends within a block or on a block's boundary.
TEST(DeviceReads, PastTheCacheOrThroughItEveryReadGivesTheSameBytes) {
    ScratchDir scratch;
    constexpr std::size_t kPage = kPageAlignment;
    for (const std::size_t size : {3 * 128 * 1024 + 2 * kPage + 777, 3 * 128 * 1024 + 2 * kPage}) {
        SCOPED_TRACE("a file of " + std::to_string(size) + " bytes");
        const Bytes content = pseudoRandomBytes(size, 20260104);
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
        for (const DirectMode& mode : kDirectReads) {
            SCOPED_TRACE(mode.what);
            FaultGuard guard(refusing(mode.refusal));
            auto file = platform::File::openRead("f", false, platform::Source::Device);
            ASSERT_TRUE(file) << file.error().text;
            // The test's scratch folder is on a disk that allows it (tmpfs
            // does too since Linux 6.6, Wine takes the flag).
            EXPECT_EQ(file->direct(), mode.refusal != Op::DirectRead);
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
            EXPECT_EQ(file->direct(), directAfterAReadWhen(mode));
            // Sequential reads in pieces of odd lengths, as a key share is
            // read, from a file just opened.
            file = platform::File::openRead("f", false, platform::Source::Device);
            ASSERT_TRUE(file) << file.error().text;
            Bytes whole;
            for (std::size_t piece = 1000;; piece += 4093) {
                Bytes part(piece);
                auto got = file->read(part);
                ASSERT_TRUE(got) << got.error().text;
                whole.insert(whole.end(), part.begin(), part.begin() + static_cast<std::ptrdiff_t>(*got));
                if (*got < piece) break;
            }
            EXPECT_TRUE(whole == content);
            EXPECT_EQ(file->direct(), directAfterAReadWhen(mode));
        }
    }
    // What the device gives back is seen both ways: a read past the cache is
    // a read from the device like any other.
    for (const DirectMode& mode : kDirectReads) {
        SCOPED_TRACE(mode.what);
        FaultGuard guard(refusing(mode.refusal));
        const Bytes content = readFile("f");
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
    constexpr DirectMode kDirectWrites[] = {
        {"writes past the cache allowed", std::nullopt},
        {"the file system refuses writes past its cache", Op::DirectWrite},
        {"the file system refuses the first write past its cache, not the opening", Op::DirectWriteFails},
    };
    for (const DirectMode& mode : kDirectWrites) {
        SCOPED_TRACE(mode.what);
        FaultGuard guard(refusing(mode.refusal));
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
            EXPECT_EQ(file->directWrites(), mode.refusal != Op::DirectWrite);
#endif
            std::size_t at = 0;
            for (std::size_t n : c.pieces) {
                // From a buffer off its page, as a slot's share is.
                const Bytes piece(content.begin() + static_cast<std::ptrdiff_t>(at),
                                  content.begin() + static_cast<std::ptrdiff_t>(at + n));
                ASSERT_TRUE(file->write(piece));
                at += n;
            }
#ifndef _WIN32
            // A refusal at a write is met with the first whole block, and
            // the file written through the cache from there.
            if (mode.refusal == Op::DirectWriteFails && total >= kBlock) {
                EXPECT_FALSE(file->directWrites());
            }
#endif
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
