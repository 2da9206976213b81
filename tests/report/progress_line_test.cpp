// The progress line on a terminal: its text from the work done, and its
// drawing around the log's entries, on a clock of the test's own.
#include "report/progress_line.h"

#include <gtest/gtest.h>

namespace {

// A step's text, and what of it a narrow terminal keeps: the time left
// goes first, the percentage last.
TEST(ProgressLine, TellsTheStepTheFileTheRateAndTheTimeLeft) {
    using progress::Reading;
    struct Case {
        Reading reading;
        std::size_t width;
        const char* text;
    } cases[] = {
        {{"", 0, 0, false, 0}, 0, "100%  0.0 of 0.0 MB"},  // an empty file: nothing is left to do
        {{"protecting", 50'000'000, 200'000'000, false, 999}, 0, "protecting   25%  50.0 of 200.0 MB"},  // no rate yet
        {{"verifying", 100'000'000, 200'000'000, false, 2'000}, 0,
         "verifying   50%  100.0 of 200.0 MB  50.0 MB/s  0:02 left"},
        {{"", 1'000'000, 3'701'000'000, false, 1'000}, 0, "  0%  1.0 of 3701.0 MB  1.0 MB/s  61:40 left"},
        // Read through, and then told it is over: 100, with no rate.
        {{"restoring", 200'000'000, 200'000'000, false, 4'000}, 0, "restoring  100%  200.0 of 200.0 MB  50.0 MB/s  0:00 left"},
        {{"restoring", 199'000'000, 200'000'000, true, 4'000}, 0, "restoring  100%  200.0 of 200.0 MB"},
        // A stream of no known size: what has been read.
        {{"reading", 12'300'000, std::nullopt, false, 2'000}, 0, "reading  12.3 MB  6.2 MB/s"},
        // Narrow terminals.
        {{"verifying", 100'000'000, 200'000'000, false, 2'000}, 39, "verifying   50%  100.0 of 200.0 MB"},
        {{"verifying", 100'000'000, 200'000'000, false, 2'000}, 20, "verifying   50%"},
        {{"verifying", 100'000'000, 200'000'000, false, 2'000}, 12, " 50%"},
        {{"verifying", 100'000'000, 200'000'000, false, 2'000}, 3, " 50"},
    };
    for (const Case& c : cases) {
        const std::string text = progress::lineText(c.reading, c.width);
        EXPECT_EQ(text, c.text) << c.text;
        if (c.width != 0) {
            EXPECT_LE(text.size(), c.width) << c.text;
        }
    }
}

struct Screen {
    std::uint64_t now = 1'000;
    int columns = 0;
    std::vector<std::string> writes;
    progress::Line line{[this](std::string_view t) { writes.emplace_back(t); }, [this] { return now; },
                        [this] { return columns; }};
};

std::string blanks(std::size_t width) { return "\r" + std::string(width, ' ') + "\r"; }

TEST(ProgressLine, IsDrawnInPlaceStepsAsideForEntriesAndIsErasedAtTheEnd) {
    Screen s;
    // A pass over three shares of a file of 100 MB: the meter counts 300
    // units, the line the file's 100 MB.
    s.line.step("verifying", 0, 100'000'000);
    const std::string first = "verifying   10%  10.0 of 100.0 MB";
    s.line.show(30'000'000, 300'000'000);  // the first reading at once
    s.now += 50;
    s.line.show(60'000'000, 300'000'000);  // too soon after it: not drawn
    ASSERT_EQ(s.writes, (std::vector<std::string>{"\r" + first}));

    // An entry: the line erased (blanks over all of it), the entry, the
    // latest reading below it.
    s.writes.clear();
    s.line.around([&] { s.writes.emplace_back("entry\n"); });
    EXPECT_EQ(s.writes, (std::vector<std::string>{blanks(first.size()), "entry\n", "\rverifying   20%  20.0 of 100.0 MB"}));

    s.writes.clear();
    s.now += 1'000;
    s.line.show(180'000'000, 300'000'000);
    const std::string longer = "verifying   60%  60.0 of 100.0 MB  57.1 MB/s  0:01 left";
    EXPECT_EQ(s.writes, (std::vector<std::string>{"\r" + longer}));

    // A shorter text covers what is left of the longer one.
    s.writes.clear();
    s.line.stepDone();
    const std::string shorter = "verifying  100%  100.0 of 100.0 MB";
    ASSERT_LT(shorter.size(), longer.size());
    EXPECT_EQ(s.writes, (std::vector<std::string>{"\r" + shorter + std::string(longer.size() - shorter.size(), ' ') + "\r" + shorter}));

    // Erased once at the end; an entry after it comes alone.
    s.writes.clear();
    s.line.clear();
    s.line.clear();
    s.line.around([&] { s.writes.emplace_back("last\n"); });
    EXPECT_EQ(s.writes, (std::vector<std::string>{blanks(shorter.size()), "last\n"}));
}

// A protect's two steps: the split's pass counts the file's bytes, the
// verification the rest of the work announced; each reaches 100%.
TEST(ProgressLine, EachStepRunsToItsEnd) {
    Screen s;
    s.line.step("protecting", 100'000'000, 100'000'000);
    s.line.show(50'000'000, 400'000'000);
    s.line.show(100'000'000, 400'000'000);  // too soon to be drawn
    s.line.stepDone();
    s.line.step("verifying", 0, 100'000'000);
    s.now += 300;
    s.line.show(100'000'000, 400'000'000);
    s.now += 300;
    s.line.show(250'000'000, 400'000'000);
    s.line.stepDone();
    std::vector<std::string> texts;
    for (const std::string& w : s.writes) texts.push_back(w.substr(w.rfind('\r') + 1));
    EXPECT_EQ(texts, (std::vector<std::string>{"protecting   50%  50.0 of 100.0 MB", "protecting  100%  100.0 of 100.0 MB",
                                               "verifying    0%  0.0 of 100.0 MB", "verifying   50%  50.0 of 100.0 MB",
                                               "verifying  100%  100.0 of 100.0 MB"}));
}

// On a narrow terminal the line stays on its row: never as wide as the
// terminal, whose last column may move the cursor on.
TEST(ProgressLine, FitsTheTerminal) {
    for (const int columns : {80, 40, 30, 12}) {
        Screen s;
        s.columns = columns;
        s.line.step("verifying", 0, 100'000'000);
        for (std::uint64_t done = 0; done <= 100'000'000; done += 5'000'000) {
            s.now += 700;
            s.line.show(done, 100'000'000);
        }
        s.line.stepDone();
        s.line.clear();
        ASSERT_FALSE(s.writes.empty());
        for (const std::string& w : s.writes) {
            std::size_t from = 0;
            while (from < w.size()) {
                const std::size_t to = std::min(w.find('\r', from), w.size());
                EXPECT_LT(to - from, static_cast<std::size_t>(columns)) << columns << ": " << w;
                from = to + 1;
            }
        }
    }
}

TEST(ProgressLine, EntriesBeforeAnyReadingAreWrittenAlone) {
    Screen s;
    s.line.around([&] { s.writes.emplace_back("entry\n"); });
    s.line.clear();
    EXPECT_EQ(s.writes, (std::vector<std::string>{"entry\n"}));
}

}  // namespace
