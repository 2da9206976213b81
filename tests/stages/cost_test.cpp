// What the readers of an intact set cost, as the pair engine promises: the
// verification and a check pass once over the three file shares, a restore
// once over two of them. Each share's x-coordinate is read once, when it is
// opened; every other read is one block of a pass.
#include "passes/stream.h"
#include "platform/fault.h"
#include "share_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace fixture;
using namespace test_support;
using platform::Op;

struct Case {
    const char* operation;
    std::array<int, fixture::kShares> passes;  // over file share n, slot n - 1
};

class Cost : public ::testing::TestWithParam<Case> {};

TEST_P(Cost, AnIntactSetIsReadInOnePass) {
    const Case& c = GetParam();
    ScratchDir dir;
    const std::string name = "my_notes.txt";
    const std::size_t size = 2 * kReadBlockSize + 3 * kChunkSize + 77;
    writeFile(name, pseudoRandomBytes(size, 9));
    std::map<std::string, int> reads;  // by path
    const auto counting = [&](Op op, std::string_view path) -> std::optional<Error> {
        if (op == Op::Read) ++reads[std::string(path)];
        return std::nullopt;
    };
    ToolRun r;
    if (std::string(c.operation) == "SPLIT") {
        FaultGuard count(counting);
        r = runTool("SPLIT", name);
    } else {
        ASSERT_EQ(runTool("SPLIT", name).exitCode, 0);
        fs::rename(name, "original");
        FaultGuard count(counting);
        r = runTool(c.operation, folder(2, name));
    }
    ASSERT_EQ(r.exitCode, 0) << dump(r);
    const int blocks = static_cast<int>((size + 16 + kReadBlockSize - 1) / kReadBlockSize);
    for (int n = 1; n <= fixture::kShares; ++n)
        EXPECT_EQ(reads[filePath(n, name)], 1 + c.passes[n - 1] * blocks) << c.operation << ", file share " << n;
}

INSTANTIATE_TEST_SUITE_P(Readers, Cost,
                         ::testing::Values(Case{"SPLIT", {1, 1, 1}},  // its verification
                                           Case{"CHECK", {1, 1, 1}}, Case{"COMBINE", {1, 1, 0}}),
                         [](const auto& param) { return std::string(param.param.operation); });

}  // namespace
