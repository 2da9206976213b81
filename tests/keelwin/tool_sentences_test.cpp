// Reading the share tool's sentences from its lines: each placeholder takes
// what stands for it, and nothing else fits.
#include "logic/ToolSentences.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* what;
    std::u16string message;
    const char* format;
    std::optional<std::vector<std::u16string>> values;
};

class SentenceTest : public ::testing::TestWithParam<Case> {};

TEST_P(SentenceTest, TakesThePlaceholdersValuesOrRefuses) {
    EXPECT_EQ(keelwin::MatchSentence(GetParam().message, GetParam().format), GetParam().values) << GetParam().what;
}

using V = std::vector<std::u16string>;

INSTANTIATE_TEST_SUITE_P(
    Sentences, SentenceTest,
    ::testing::Values(
        Case{"a fixed sentence", u"At Least Two", "\tAt Least Two", V{}},
        Case{"its TAB is the header's, not the message's", u"\tAt Least Two", "\tAt Least Two", std::nullopt},
        Case{"one word more", u"At Least Two!", "\tAt Least Two", std::nullopt},
        Case{"cut short", u"At Least", "\tAt Least Two", std::nullopt},
        Case{"a text, a number and a path", u"File Share 3 is damaged: Vesk3_a/F310_a.pdf",
             "\t%s Share %d is damaged: %s", V{u"File", u"3", u"Vesk3_a/F310_a.pdf"}},
        Case{"a path that holds the sentence's own words", u"Key Share 1 is intact: E:\\Key Share 2 is intact: x",
             "\t%s Share %d is intact: %s", V{u"Key", u"1", u"E:\\Key Share 2 is intact: x"}},
        Case{"a number must be digits", u"Key Share x is intact: p", "\t%s Share %d is intact: %s", std::nullopt},
        Case{"an empty text", u"Could not read Key Share 1 from disk: ", "\tCould not read Key Share 1 from disk: %s",
             V{u""}},
        Case{"a name outside ASCII", u"Could not read Key Share 1 from disk: Vesk1_\u00e9t\u00e9/S110_\u00e9t\u00e9",
             "\tCould not read Key Share 1 from disk: %s", V{u"Vesk1_\u00e9t\u00e9/S110_\u00e9t\u00e9"}},
        Case{"another verdict", u"Key Share 1 is missing: p", "\t%s Share %d is intact: %s", std::nullopt},
        Case{"a percent sign", u"50% done", "\t%d%% done", V{u"50"}}));

}  // namespace
