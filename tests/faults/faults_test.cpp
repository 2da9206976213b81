// Faults that no table of the stages' tests holds: a share that fails
// while it is read, part way through a restore, and sizes and offsets past
// 4 GiB. (The split's, the verification's and the restore's failures, bad
// input included, are the tables of tests/stages; whole runs of the built
// program against a full disk are in disk_full.py.)
#include "platform/fault.h"
#include "platform/files.h"
#include "share_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace fixture;
using namespace test_support;
using platform::Op;

const std::string kName = "report.final.pdf";

// A file share that fails while it is read, at its first read or part way
// through the file, counts as a damaged share: the pairs that need it fail
// with the read error and the other two shares restore the file.
TEST(Faults, AFileShareThatCannotBeReadIsPassedOver) {
    ScratchDir scratch;
    const Bytes original = pseudoRandomBytes(300 * 1024 + 7, 20240601);
    writeFile(kName, original);
    ASSERT_EQ(runTool("SPLIT", kName).exitCode, 0);
    fs::remove(kName);
    for (int readsBeforeFailing : {0, 2}) {
        SCOPED_TRACE(readsBeforeFailing);
        auto calls = std::make_shared<int>(0);
        const std::string bad = filePath(2, kName);
        ToolRun r;
        {
            FaultGuard guard([=](Op op, std::string_view path) -> std::optional<Error> {
                if (op == Op::Read && path == bad && ++*calls > readsBeforeFailing) return Error{"injected fault"};
                return std::nullopt;
            });
            r = runTool("COMBINE", folder(2, kName));
        }
        EXPECT_GT(*calls, readsBeforeFailing);
        EXPECT_EQ(r.exitCode, 0) << dump(r);
        expectInOrder(r, {"\tReadFile failure:  injected fault", "\tCombined File Share 3 and File Share 1 successfully",
                          "\tRe-created the original file successfully: " + kName});
        ASSERT_TRUE(fs::is_regular_file(kName));
        EXPECT_TRUE(readFile(kName) == original);
        fs::remove(kName);
        EXPECT_TRUE(leftoverTemporaries().empty());
    }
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
