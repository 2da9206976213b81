// The command-line rule: the target is the first argument that does not
// begin with "-" or "/".
#include "framework/CommandLineRule.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

std::size_t firstPlain(const std::vector<std::u16string_view>& args) {
    return framework::FirstPlainArgument(std::span<const std::u16string_view>(args));
}

TEST(CommandLineRule, TheFirstPlainArgumentIsTheTarget) {
    EXPECT_EQ(firstPlain({u"D:\\report.pdf"}), 0u);
    EXPECT_EQ(firstPlain({u"/x", u"-y", u"D:\\a.pdf", u"D:\\b.pdf"}), 2u);
    EXPECT_EQ(firstPlain({u"a.pdf", u"b.pdf"}), 0u);
}

TEST(CommandLineRule, WithoutAPlainArgumentThereIsNoTarget) {
    EXPECT_EQ(firstPlain({}), 0u);
    EXPECT_EQ(firstPlain({u"-x", u"/y"}), 2u);
}

TEST(CommandLineRule, SwitchesBeginWithDashOrSlash) {
    EXPECT_TRUE(framework::IsSwitchArgument(std::u16string_view(u"-nologo")));
    EXPECT_TRUE(framework::IsSwitchArgument(std::u16string_view(u"/dde")));
    EXPECT_FALSE(framework::IsSwitchArgument(std::u16string_view(u"\\\\server\\share")));
    EXPECT_FALSE(framework::IsSwitchArgument(std::u16string_view(u"")));
    EXPECT_FALSE(framework::IsSwitchArgument(std::u16string_view(u"report-1.pdf")));
}

}  // namespace
