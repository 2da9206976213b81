// The progress bar's rule (the marquee until the first report, then only
// forward, the outcome's colour at the end) and the taskbar button that
// mirrors it.
#include "logic/ProgressBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using keelwin::BarColour;
using keelwin::BarMode;
using keelwin::BarRule;
using keelwin::BarState;
using keelwin::Outcome;
using keelwin::TaskbarState;

// Flattens a state into one line, so that the expected values below can be plain strings and a
// mismatch prints readably. The order is fixed: mode, colour, then the end mark, so Position at 37
// with Error and ended gives "at 37 red ended". The percent is written in Position mode only, and
// a normal colour adds nothing.
std::string Shown(const BarState& s) {
    const char* mode = s.mode == BarMode::Idle ? "idle" : s.mode == BarMode::Indeterminate ? "marquee" : "at ";
    std::string text = mode;
    if (s.mode == BarMode::Position) text += std::to_string(s.percent);
    if (s.colour == BarColour::Warning) text += " yellow";
    if (s.colour == BarColour::Error) text += " red";
    if (s.ended) text += " ended";
    return text;
}

// Events: "start", a report's per mille, or an outcome ("success",
// "warning", "failure"); what the bar shows after each.
struct BarCase {
    const char* what;
    std::vector<std::string> events;
    // Holds one entry per event, in the same order. The idle state before the first event is not
    // listed here, as the test checks it for every case.
    std::vector<std::string> shown;
};

class BarRuleTest : public ::testing::TestWithParam<BarCase> {};

// One rule object takes all events of a case in turn, so each expected text depends on the events
// before it: 300 shows "at 50" only because 500 came first.
TEST_P(BarRuleTest, OnlyMovesForwardAndEndsInTheOutcomesColour) {
    const BarCase& c = GetParam();
    BarRule rule;
    EXPECT_EQ(Shown(rule.State()), "idle");
    std::vector<std::string> shown;
    for (const std::string& e : c.events) {
        // Words are matched first and whatever remains goes to std::stoi, which throws on text
        // that does not begin with a number, so a misspelt event fails its case.
        if (e == "start") shown.push_back(Shown(rule.Start()));
        else if (e == "success") shown.push_back(Shown(rule.End(Outcome::Success)));
        else if (e == "warning") shown.push_back(Shown(rule.End(Outcome::Warning)));
        else if (e == "failure") shown.push_back(Shown(rule.End(Outcome::Failure)));
        else shown.push_back(Shown(rule.Report(std::stoi(e))));
    }
    EXPECT_EQ(shown, c.shown) << c.what;
}

// Per mille becomes percent rounded down: 9 shows 0, 427 shows 42 and 999 still shows 99. The
// generated names carry just the row's index, so inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Runs, BarRuleTest,
    ::testing::Values(
        BarCase{"a split: the marquee, then the share done",
                {"start", "0", "9", "20", "427", "1000", "success"},
                {"marquee", "at 0", "at 0", "at 2", "at 42", "at 100", "at 100 ended"}},
        // Once the bar showed a share done, nothing takes it back.
        BarCase{"reports that go back", {"start", "500", "300", "509", "510"}, {"marquee", "at 50", "at 50", "at 50", "at 51"}},
        BarCase{"a failure keeps the share it reached, in red",
                {"start", "370", "failure"},
                {"marquee", "at 37", "at 37 red ended"}},
        BarCase{"a failure before any report fills the bar so that the red shows",
                {"start", "failure"},
                {"marquee", "at 100 red ended"}},
        BarCase{"a damaged but restorable set: full, in yellow",
                {"start", "999", "warning"},
                {"marquee", "at 99", "at 100 yellow ended"}},
        BarCase{"a run again after the folder picker begins with the marquee",
                {"start", "200", "start", "0"},
                {"marquee", "at 20", "marquee", "at 0"}}),
    [](const ::testing::TestParamInfo<BarCase>& row) { return "case" + std::to_string(row.index); });

TEST(Taskbar, MirrorsTheBarWhileTheRunGoesOnAndAfterItOnlyWhatNeedsTheUser) {
    // Each row pairs a bar (mode, percent, colour, ended) with the button expected for it. The
    // ended flag matters: a normal bar at 42 still running keeps its 42, while a normal one at 100
    // that has ended gives NoProgress and 0.
    const std::pair<BarState, TaskbarState> cases[] = {
        {{BarMode::Idle, 0, BarColour::Normal, false}, {TaskbarState::NoProgress, 0}},
        {{BarMode::Indeterminate, 0, BarColour::Normal, false}, {TaskbarState::Indeterminate, 0}},
        {{BarMode::Position, 42, BarColour::Normal, false}, {TaskbarState::Normal, 42}},
        // A success clears the button: the work is done.
        {{BarMode::Position, 100, BarColour::Normal, true}, {TaskbarState::NoProgress, 0}},
        {{BarMode::Position, 100, BarColour::Warning, true}, {TaskbarState::Paused, 100}},
        {{BarMode::Position, 37, BarColour::Error, true}, {TaskbarState::Error, 37}},
    };
    for (const auto& [bar, taskbar] : cases) {
        // The bar's text names the failing row, and the loop goes on to the remaining rows.
        EXPECT_EQ(keelwin::ForTaskbar(bar), taskbar) << Shown(bar);
    }
}

}  // namespace
