// The judgement of each share of one kind from what the combinations found,
// over the patterns real shares make and the ones only a share that changes
// under the check (or a fault) can make.
#include "stages/share_states.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using S = ShareState;

struct Case {
    const char* what;
    std::string read;    // per share: r read, t there but not read, - nothing there
    std::string xs;      // per share: its x-coordinate as a letter, or . where it is not known
    std::string passes;  // per group of two of three (1 and 2, 2 and 3, 3 and 1): y passed
    std::array<S, 3> expected;
    std::string links = "---";  // per share: l where its name is a link
};

class Judge : public ::testing::TestWithParam<Case> {};

TEST_P(Judge, EachShareStandsAsItsPairsSay) {
    const Case& c = GetParam();
    KindFindings f(share_set::kDefaultShape);
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        f.read[i] = c.read[i] == 'r';
        f.there[i] = c.read[i] == 't';
        if (c.read[i] == 't') f.readError[i] = Error{"Permission denied"};
        if (c.xs[i] != '.') f.x[i] = static_cast<std::uint8_t>(c.xs[i]);
        if (c.read[i] == 'r' && c.xs[i] == '.') f.readError[i] = Error{"Input/output error"};
        f.link[i] = c.links[i] == 'l';
    }
    for (std::size_t g = 0; g < f.groups.size(); ++g) f.groupPasses[g] = c.passes[g] == 'y';
    const auto judged = judgeShares(f);
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_EQ(judged[i].state, c.expected[i]) << c.what << ", share " << i + 1;
        // A duplicate names a good share with its x-coordinate.
        if (judged[i].state == S::Duplicate) {
            const int of = judged[i].duplicateOf;
            ASSERT_TRUE(of >= 0 && of != static_cast<int>(i)) << c.what;
            EXPECT_EQ(c.xs[static_cast<std::size_t>(of)], c.xs[i]) << c.what;
            EXPECT_EQ(judged[static_cast<std::size_t>(of)].state, S::Intact) << c.what;
        }
    }
    const std::array<S, 3> intact{S::Intact, S::Intact, S::Intact};
    EXPECT_EQ(allIntact(judged), c.expected == intact) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, Judge,
    ::testing::Values(
        Case{"every pair passes", "rrr", "abc", "yyy", {S::Intact, S::Intact, S::Intact}},
        Case{"share 3 damaged", "rrr", "abc", "ynn", {S::Intact, S::Intact, S::Damaged}},
        Case{"share 3 a copy of share 2", "rrr", "abb", "yny", {S::Intact, S::Intact, S::Duplicate}},
        Case{"share 3 a copy of share 1", "rrr", "aba", "yyn", {S::Intact, S::Intact, S::Duplicate}},
        Case{"share 1 passes with 2 and with 3, which do not pass together", "rrr", "abc", "yny",
             {S::Intact, S::Undecided, S::Undecided}},
        Case{"one share left", "r--", "a..", "nnn", {S::Undecided, S::Missing, S::Missing}},
        Case{"a share there but unreadable", "rrt", "ab.", "ynn", {S::Intact, S::Intact, S::Unreadable}},
        Case{"a share that failed while it was read", "rrr", "ab.", "ynn", {S::Intact, S::Intact, S::Unreadable}},
        Case{"nothing passes", "rrr", "abc", "nnn", {S::Undecided, S::Undecided, S::Undecided}},
        // Nothing passes: nothing tells which of two alike is the good one.
        Case{"all three alike", "rrr", "aaa", "nnn", {S::Undecided, S::Undecided, S::Undecided}},
        // The copy in a lower slot, and a damaged copy: the share that passes
        // with the third is the good one, whatever its slot.
        Case{"share 1 copied over share 2", "rrr", "aac", "nyy", {S::Intact, S::Duplicate, S::Intact}},
        Case{"share 2 copied over share 1", "rrr", "bbc", "nyy", {S::Intact, S::Duplicate, S::Intact}},
        Case{"a damaged copy of share 2 in slot 1", "rrr", "bbc", "nyn", {S::Duplicate, S::Intact, S::Intact}},
        Case{"a damaged copy of share 3 in slot 2", "rrr", "acc", "nny", {S::Intact, S::Duplicate, S::Intact}},
        // A link is the duplicate of the file it leads to, whatever their
        // numbers: replacing the file would leave the link leading nowhere.
        Case{"share 1 a link to share 2", "rrr", "bbc", "nyy", {S::Duplicate, S::Intact, S::Intact}, "l--"},
        Case{"share 2 a link to share 1", "rrr", "aac", "nyy", {S::Intact, S::Duplicate, S::Intact}, "-l-"},
        Case{"a damaged share and a missing one", "rr-", "ab.", "nnn", {S::Undecided, S::Undecided, S::Missing}}));

}  // namespace
