// Faults that no table of the stages' tests holds: a share that fails
// while it is read, part way through a restore, and a file system that
// refuses reads past its cache under a whole repair. (The split's, the
// verification's and the restore's failures, bad input included, are the
// tables of tests/stages; the file layer's own reads and writes are
// tests/platform's; whole runs of the built program against a full disk are
// in disk_full.py.)
#include "passes/stream.h"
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
    const Bytes original = pseudoRandomBytes(kReadBlockSize + 300 * 1024 + 7, 20240601);  // two blocks of a pass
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

// Whole runs tell the same both ways: a file system that refuses reads past
// its cache changes nothing in what CHECK and REPAIR find, say and make.
TEST(DeviceReads, ARefusalOfReadsPastTheCacheChangesNoVerdict) {
    const Bytes original = pseudoRandomBytes(300 * 1024 + 7, 20260105);
    for (const char* damage : {"none", "a damaged file share", "a lost file share"}) {
        SCOPED_TRACE(damage);
        std::array<ToolRun, 2> checks, repairs;
        for (const bool refused : {false, true}) {
            ScratchDir scratch;
            writeFile(kName, original);
            ASSERT_EQ(runTool("SPLIT", kName).exitCode, 0);
            fs::remove(kName);
            if (std::string(damage) == "a damaged file share") flipByte(filePath(2, kName), 4000);
            if (std::string(damage) == "a lost file share") fs::remove(filePath(3, kName));
            auto refusals = std::make_shared<int>(0);
            FaultGuard guard([refused, refusals](Op op, std::string_view) -> std::optional<Error> {
                if (refused && op == Op::DirectRead) return ++*refusals, Error{"injected refusal"};
                return std::nullopt;
            });
            checks[refused] = runTool("CHECK", folder(1, kName));
            repairs[refused] = runTool("REPAIR", folder(1, kName));
            EXPECT_EQ(runTool("COMBINE", folder(1, kName)).exitCode, 0);
            EXPECT_TRUE(readFile(kName) == original);
            if (refused) {
                EXPECT_GT(*refusals, 0);
            }
        }
        EXPECT_EQ(checks[0].exitCode, checks[1].exitCode);
        EXPECT_EQ(checks[0].messages.size(), checks[1].messages.size()) << dump(checks[0]) << dump(checks[1]);
        expectSameStepsAs(checks[1].messages, checks[0].messages, checks[0].messages.size());
        EXPECT_EQ(repairs[0].exitCode, repairs[1].exitCode);
        EXPECT_EQ(repairs[0].messages.size(), repairs[1].messages.size()) << dump(repairs[0]) << dump(repairs[1]);
        expectSameStepsAs(repairs[1].messages, repairs[0].messages, repairs[0].messages.size());
    }
}

}  // namespace
