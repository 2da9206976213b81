// The command line: the target is the first plain argument (one that does
// not begin with "-" or "/") that is not the folder of a /with; /check asks
// for a check; each /with names a further share folder.
#include "LaunchArguments.h"
#include "framework/CommandLineRule.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

using Folders = std::vector<std::u16string>;

// The arguments handed on as the framework's parser does: a switch without
// its "-" or "/".
keelwin::Launch launch(const std::vector<std::u16string_view>& args) {
    keelwin::LaunchArguments parsed;
    for (std::u16string_view arg : args) {
        const bool isSwitch = framework::IsSwitchArgument(arg);
        parsed.Take(isSwitch ? arg.substr(1) : arg, isSwitch);
    }
    return parsed.Result();
}

struct LaunchCase {
    const char* what;
    std::vector<std::u16string_view> args;
    std::u16string target;
    bool check;
    Folders folders;
};

class LaunchArgumentsTest : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchArgumentsTest, NamesTheTargetTheCheckAndTheFurtherFolders) {
    const LaunchCase& c = GetParam();
    const keelwin::Launch got = launch(c.args);
    EXPECT_EQ(got.target, c.target) << c.what;
    EXPECT_EQ(got.check, c.check) << c.what;
    EXPECT_EQ(got.shareFolders, c.folders) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, LaunchArgumentsTest,
    ::testing::Values(
        LaunchCase{"a file", {u"D:\\report.pdf"}, u"D:\\report.pdf", false, {}},
        LaunchCase{"switches are not the target", {u"/x", u"-y", u"D:\\a.pdf", u"D:\\b.pdf"}, u"D:\\a.pdf", false, {}},
        LaunchCase{"later plain arguments are ignored", {u"a.pdf", u"b.pdf"}, u"a.pdf", false, {}},
        LaunchCase{"nothing", {}, u"", false, {}},
        LaunchCase{"only switches", {u"-x", u"/y"}, u"", false, {}},
        LaunchCase{"a check", {u"/check", u"E:\\Vesk1_a_pdf"}, u"E:\\Vesk1_a_pdf", true, {}},
        LaunchCase{"a check after its target, any case", {u"E:\\Vesk1_a_pdf", u"-CHECK"}, u"E:\\Vesk1_a_pdf", true, {}},
        LaunchCase{"two further folders",
                   {u"E:\\Vesk1_a_pdf", u"/with", u"F:\\backup", u"/With", u"G:\\"},
                   u"E:\\Vesk1_a_pdf", false, {u"F:\\backup", u"G:\\"}},
        LaunchCase{"a further folder before the target",
                   {u"/with", u"F:\\backup", u"/check", u"E:\\Vesk1_a_pdf"},
                   u"E:\\Vesk1_a_pdf", true, {u"F:\\backup"}},
        LaunchCase{"a /with followed by a switch takes nothing",
                   {u"/with", u"/check", u"E:\\Vesk1_a_pdf", u"/with"},
                   u"E:\\Vesk1_a_pdf", true, {}},
        LaunchCase{"only a further folder", {u"/with", u"F:\\backup"}, u"", false, {u"F:\\backup"}}));

TEST(CommandLineRule, SwitchesBeginWithDashOrSlash) {
    EXPECT_TRUE(framework::IsSwitchArgument(std::u16string_view(u"-nologo")));
    EXPECT_TRUE(framework::IsSwitchArgument(std::u16string_view(u"/dde")));
    EXPECT_FALSE(framework::IsSwitchArgument(std::u16string_view(u"\\\\server\\share")));
    EXPECT_FALSE(framework::IsSwitchArgument(std::u16string_view(u"")));
    EXPECT_FALSE(framework::IsSwitchArgument(std::u16string_view(u"report-1.pdf")));
}

}  // namespace
