// The progress line on a terminal: its text from the work done, and its
// drawing around the log's entries, on a clock of the test's own.
#include "report/progress_line.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressLine, TellsTheWorkTheRateAndTheTimeLeft) {
    struct Case {
        std::uint64_t done, total, elapsedMs;
        const char* text;
    } cases[] = {
        {0, 0, 0, "  0%       0.0 of 0.0 MB"},
        {50'000'000, 200'000'000, 999, " 25%      50.0 of 200.0 MB"},  // no rate before a second of work
        {100'000'000, 200'000'000, 2'000, " 50%     100.0 of 200.0 MB     50.0 MB/s  0:02 left"},
        {1'000'000, 3'701'000'000, 1'000, "  0%       1.0 of 3701.0 MB      1.0 MB/s  61:40 left"},
        // Done, but not yet told so: short of 100, and nothing left.
        {200'000'000, 200'000'000, 4'000, " 99%     200.0 of 200.0 MB     50.0 MB/s  0:00 left"},
        // More work than announced (a pass made again): the whole grows.
        {300'000'000, 200'000'000, 3'000, " 99%     300.0 of 300.0 MB    100.0 MB/s  0:00 left"},
    };
    for (const Case& c : cases) EXPECT_EQ(progress::lineText(c.done, c.total, c.elapsedMs), c.text) << c.text;
}

struct Screen {
    std::uint64_t now = 1'000;
    std::vector<std::string> writes;
    progress::Line line{[this](std::string_view t) { writes.emplace_back(t); }, [this] { return now; }};
};

std::string blanks(std::size_t width) { return "\r" + std::string(width, ' ') + "\r"; }

TEST(ProgressLine, IsDrawnInPlaceStepsAsideForEntriesAndIsErasedAtTheEnd) {
    Screen s;
    const std::string first = " 10%      10.0 of 100.0 MB";
    s.line.show(10'000'000, 100'000'000);  // the first reading at once
    s.now += 50;
    s.line.show(20'000'000, 100'000'000);  // too soon after it: not drawn
    ASSERT_EQ(s.writes, (std::vector<std::string>{"\r" + first}));

    // An entry: the line erased (blanks over all of it), the entry, the
    // latest reading below it.
    s.writes.clear();
    s.line.around([&] { s.writes.emplace_back("entry\n"); });
    EXPECT_EQ(s.writes, (std::vector<std::string>{blanks(first.size()), "entry\n", "\r 20%      20.0 of 100.0 MB"}));

    s.writes.clear();
    s.now += 1'000;
    s.line.show(60'000'000, 100'000'000);
    const std::string longer = " 60%      60.0 of 100.0 MB     57.1 MB/s  0:01 left";
    EXPECT_EQ(s.writes, (std::vector<std::string>{"\r" + longer}));

    // A shorter text covers what is left of the longer one.
    s.writes.clear();
    s.now += 10'000;
    s.line.show(70'000'000, 70'000'000);
    const std::string shorter = " 99%      70.0 of 70.0 MB      6.3 MB/s  0:00 left";
    ASSERT_LT(shorter.size(), longer.size());
    EXPECT_EQ(s.writes, (std::vector<std::string>{"\r" + shorter + std::string(longer.size() - shorter.size(), ' ') + "\r" + shorter}));

    // Erased once at the end; an entry after it comes alone.
    s.writes.clear();
    s.line.clear();
    s.line.clear();
    s.line.around([&] { s.writes.emplace_back("last\n"); });
    EXPECT_EQ(s.writes, (std::vector<std::string>{blanks(shorter.size()), "last\n"}));
}

TEST(ProgressLine, EntriesBeforeAnyReadingAreWrittenAlone) {
    Screen s;
    s.line.around([&] { s.writes.emplace_back("entry\n"); });
    s.line.clear();
    EXPECT_EQ(s.writes, (std::vector<std::string>{"entry\n"}));
}

}  // namespace
