// The folder the share tool runs in: what the front-end reads there, and
// the longest folder Windows starts a process in.
#include "logic/WorkingFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using keelwin::FitsAsCurrentFolder;
using keelwin::PathInFolder;

TEST(PathInFolder, JoinsWithOneBackslash) {
    EXPECT_EQ(PathInFolder(u"D:\\data", u"Vesk1_report_pdf"), u"D:\\data\\Vesk1_report_pdf");
    EXPECT_EQ(PathInFolder(u"D:\\", u"report.pdf"), u"D:\\report.pdf");
    EXPECT_EQ(PathInFolder(u"\\\\server\\share", u"Vesk2_a\\F210_a"), u"\\\\server\\share\\Vesk2_a\\F210_a");
    EXPECT_EQ(PathInFolder(u"D:\\data", u"*"), u"D:\\data\\*");
}

// A drive and its folder, each named by n characters in all: "D:\aaa...".
std::u16string folderOfLength(std::size_t n) { return u"D:\\" + std::u16string(n - 3, u'a'); }

TEST(FitsAsCurrentFolder, CountsTheClosingBackslashAgainstMaxPath) {
    // Windows: MAX_PATH - 2 characters without the backslash, MAX_PATH - 1
    // with it.
    EXPECT_TRUE(FitsAsCurrentFolder(folderOfLength(258)));
    EXPECT_FALSE(FitsAsCurrentFolder(folderOfLength(259)));
    EXPECT_TRUE(FitsAsCurrentFolder(folderOfLength(258) + u"\\"));
    EXPECT_FALSE(FitsAsCurrentFolder(folderOfLength(259) + u"\\"));
    EXPECT_FALSE(FitsAsCurrentFolder(folderOfLength(400)));

    EXPECT_TRUE(FitsAsCurrentFolder(u"D:\\"));
    EXPECT_TRUE(FitsAsCurrentFolder(u"D:\\data"));
    EXPECT_FALSE(FitsAsCurrentFolder(u""));
}

}  // namespace
