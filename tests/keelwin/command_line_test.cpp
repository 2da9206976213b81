// The command line: the target is the first plain argument (one that does
// not begin with "-" or "/") that is not the folder of a /with or a /to;
// /check asks for a check, /repair for a repair, /restore-to a restore into a
// folder to be chosen; each /with names a further
// share folder; /places, or any /to, asks for the places window, and each
// /to names the place a row of it starts with.
#include "framework/CommandLineRule.h"
#include "logic/LaunchArguments.h"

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
    bool repair = false;
    bool places = false;
    Folders to = {};
    bool restoreTo = false;
};

class LaunchArgumentsTest : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchArgumentsTest, NamesTheTargetTheCheckAndTheFurtherFolders) {
    const LaunchCase& c = GetParam();
    const keelwin::Launch got = launch(c.args);
    EXPECT_EQ(got.target, c.target) << c.what;
    EXPECT_EQ(got.check, c.check) << c.what;
    EXPECT_EQ(got.shareFolders, c.folders) << c.what;
    EXPECT_EQ(got.repair, c.repair) << c.what;
    EXPECT_EQ(got.places, c.places) << c.what;
    EXPECT_EQ(got.toFolders, c.to) << c.what;
    EXPECT_EQ(got.restoreTo, c.restoreTo) << c.what;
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
        LaunchCase{"only a further folder", {u"/with", u"F:\\backup"}, u"", false, {u"F:\\backup"}},
        LaunchCase{"a repair", {u"/repair", u"E:\\Vesk2_a_pdf"}, u"E:\\Vesk2_a_pdf", false, {}, true},
        LaunchCase{"a repair after its target, any case, with a further folder",
                   {u"E:\\Vesk2_a_pdf", u"-Repair", u"/with", u"F:\\old"},
                   u"E:\\Vesk2_a_pdf", false, {u"F:\\old"}, true},
        LaunchCase{"the places window without places", {u"/places", u"D:\\a.pdf"}, u"D:\\a.pdf", false, {},
                   false, true},
        LaunchCase{"three places, before and after the target",
                   {u"/to", u"E:\\", u"D:\\a.pdf", u"/TO", u"F:\\keep", u"-to", u"G:\\"},
                   u"D:\\a.pdf", false, {}, false, true, {u"E:\\", u"F:\\keep", u"G:\\"}},
        LaunchCase{"a /to and a /with each take their own folder",
                   {u"/with", u"F:\\old", u"/to", u"E:\\", u"a.pdf"},
                   u"a.pdf", false, {u"F:\\old"}, false, true, {u"E:\\"}},
        LaunchCase{"a /to followed by a switch takes nothing, but asks for the window",
                   {u"/to", u"/check", u"a.pdf"}, u"a.pdf", true, {}, false, true},
        LaunchCase{"a restore to a folder to be chosen, any case, with a further folder",
                   {u"/Restore-To", u"E:\\Vesk2_a_pdf", u"/with", u"F:\\old"},
                   u"E:\\Vesk2_a_pdf", false, {u"F:\\old"}, false, false, {}, true},
        LaunchCase{"a restore to is no /to: it takes no folder", {u"-restore-to", u"E:\\Vesk1_a_pdf"},
                   u"E:\\Vesk1_a_pdf", false, {}, false, false, {}, true}));

TEST(CommandLineRule, SwitchesBeginWithDashOrSlash) {
    EXPECT_TRUE(framework::IsSwitchArgument(std::u16string_view(u"-nologo")));
    EXPECT_TRUE(framework::IsSwitchArgument(std::u16string_view(u"/dde")));
    EXPECT_FALSE(framework::IsSwitchArgument(std::u16string_view(u"\\\\server\\share")));
    EXPECT_FALSE(framework::IsSwitchArgument(std::u16string_view(u"")));
    EXPECT_FALSE(framework::IsSwitchArgument(std::u16string_view(u"report-1.pdf")));
}

}  // namespace
