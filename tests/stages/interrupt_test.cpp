// A run asked to stop (a signal, the console, the front-end's stop event) at
// each stage: it ends with "\tStopped: interrupted" and the stage's exit
// code, removes its temporary files, and a split removes the share folders
// it made while they hold nothing else; the original, a placed share set and
// an existing file of the restored name are left as they were.
#include "platform/fault.h"
#include "platform/process.h"
#include "share_fixture.h"
#include "passes/stream.h"

#include <gtest/gtest.h>

namespace {

using namespace fixture;
using namespace test_support;
using platform::Op;

const std::string kName = "report.final.pdf";

// Asks the run to stop at the n-th operation `op` on a path that starts with
// `prefix` (the operation itself goes ahead), and forgets the request at the
// end of the scope.
struct StopAt {
    StopAt(Op op, std::string prefix, int n = 1)
        : guard([op, prefix, n, calls = std::make_shared<int>(0)](Op o, std::string_view path) -> std::optional<Error> {
              if (o == op && path.starts_with(prefix) && ++*calls == n) platform::setInterrupted(true);
              return std::nullopt;
          }) {}
    ~StopAt() { platform::setInterrupted(false); }
    FaultGuard guard;
};

TEST(Interrupt, ARunAskedToStopEndsWithItsStagesCodeAndLeavesNothingOfItsOwn) {
    const Bytes original = pseudoRandomBytes(kReadBlockSize + 3 * kChunkSize + 11, 101);  // two blocks of a pass
    const Bytes existing = pseudoRandomBytes(99, 102);
    struct Case {
        const char* what;
        std::string operation, target;
        bool splitFirst;  // a share set is there before the run
        Op op;
        std::string path;
        int nth;
        int exitCode;
        std::vector<std::string> sharesLeft;
        bool foldersLeft;
    } cases[] = {
        {"while the share folders are made", "SPLIT", kName, false, Op::CreateFolder, folder(2, kName), 1, 20, {}, false},
        {"while the file is read", "SPLIT", kName, false, Op::Read, kName, 2, 21, {}, false},
        {"while the verification reads", "SPLIT", kName, false, Op::Read, filePath(2, kName), 3, 22,
         {"F1", "F2", "F3", "S1", "S2", "S3"}, true},
        {"while the restore reads", "COMBINE", folder(1, kName), true, Op::Read, filePath(1, kName), 3, 23,
         {"F1", "F2", "F3", "S1", "S2", "S3"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        writeFile(kName, original);
        if (c.splitFirst) {
            ASSERT_EQ(runTool("SPLIT", kName).exitCode, 0);
            writeFile(kName, existing);
        }
        ToolRun r;
        {
            StopAt stop(c.op, c.path, c.nth);
            r = runTool(c.operation, c.target);
        }
        EXPECT_EQ(r.exitCode, c.exitCode) << dump(r);
        ASSERT_FALSE(r.messages.empty());
        EXPECT_EQ(r.messages.back(), "\tStopped: interrupted") << dump(r);
        EXPECT_EQ(r.count("\tStopped: interrupted"), 1u);
        EXPECT_EQ(sharesPresent(kName), c.sharesLeft);
        for (int n = 1; n <= fixture::kShares; ++n) EXPECT_EQ(fs::exists(folder(n, kName)), c.foldersLeft) << n;
        EXPECT_TRUE(readFile(kName) == (c.splitFirst ? existing : original));
        EXPECT_TRUE(leftoverTemporaries().empty());
    }
}

// A stop asked for between stages takes effect when the next stage starts.
TEST(Interrupt, AStopBetweenStagesEndsTheRunAtTheNextStage) {
    ScratchDir dir;
    const Bytes original = pseudoRandomBytes(5000, 103);
    writeFile(kName, original);
    ToolRun r = runTool("SPLIT", kName, [] { platform::setInterrupted(true); });
    platform::setInterrupted(false);
    EXPECT_EQ(r.exitCode, 22) << dump(r);
    EXPECT_EQ(r.messages.size(), 28u + 1u);
    EXPECT_EQ(r.messages.back(), "\tStopped: interrupted");
    EXPECT_EQ(sharesPresent(kName).size(), 6u) << "the share set was placed before the stop";

    fs::remove(kName);
    platform::setInterrupted(true);
    r = runTool("COMBINE", folder(1, kName));
    platform::setInterrupted(false);
    EXPECT_EQ(r.exitCode, 23);
    EXPECT_EQ(r.messages, (Messages{"\tStopped: interrupted"}));
    EXPECT_FALSE(fs::exists(kName));
}

}  // namespace
