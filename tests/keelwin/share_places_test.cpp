// Where a run found the share folders of its set, from the tool's lines: a
// set that lives together (its share folders in one place, however the tool
// spelt their paths) or one kept apart, and which share folders it found
// nothing of.
#include "logic/SharePlaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using keelwin::FoundFolder;

struct PlacesCase {
    const char* what;
    std::vector<std::u16string> messages;
    std::vector<FoundFolder> found;
    bool apart;
    std::vector<int> notFound;
};

class SharePlacesTest : public ::testing::TestWithParam<PlacesCase> {};

TEST_P(SharePlacesTest, TellsWhereTheShareFoldersWereFound) {
    const PlacesCase& c = GetParam();
    keelwin::ShareReport report(share_set::kDefaultShape);
    for (const std::u16string& m : c.messages) report.Take(m);
    const std::vector<FoundFolder> found = keelwin::FoundFolders(report, u"C:\\Users\\ann");
    EXPECT_EQ(found, c.found) << c.what;
    EXPECT_EQ(keelwin::KeptApart(found), c.apart) << c.what;
    EXPECT_EQ(keelwin::FoldersNotFound(report), c.notFound) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SharePlacesTest,
    ::testing::Values(
        PlacesCase{"side by side, share folder 3 not there",
                   {u"Read Key Share 1 from disk successfully: Vesk1_a_pdf/S110_a.pdf",
                    u"Read Key Share 2 from disk successfully: Vesk2_a_pdf/S210_a.pdf",
                    u"Could not read Key Share 3 from disk: Vesk3_a_pdf/S310_a.pdf",
                    u"Read File Share 1 from disk successfully: Vesk1_a_pdf/F110_a.pdf",
                    u"Could not read File Share 3 from disk: Vesk3_a_pdf/F310_a.pdf"},
                   {{1, u"C:\\Users\\ann\\Vesk1_a_pdf", u"C:\\Users\\ann"},
                    {2, u"C:\\Users\\ann\\Vesk2_a_pdf", u"C:\\Users\\ann"}},
                   false,
                   {3}},
        // The tool names a further folder by its full path, in its own case.
        PlacesCase{"one place spelt two ways",
                   {u"Read Key Share 1 from disk successfully: Vesk1_a_pdf/S110_a.pdf",
                    u"Read Key Share 2 from disk successfully: c:\\users\\ANN\\Vesk2_a_pdf/S210_a.pdf"},
                   {{1, u"C:\\Users\\ann\\Vesk1_a_pdf", u"C:\\Users\\ann"},
                    {2, u"c:\\users\\ANN\\Vesk2_a_pdf", u"c:\\users\\ANN"}},
                   false,
                   {3}},
        PlacesCase{"kept apart: share folder 2 on another drive",
                   {u"Read Key Share 1 from disk successfully: Vesk1_a_pdf/S110_a.pdf",
                    u"Read Key Share 2 from disk successfully: E:\\Vesk2_a_pdf/S210_a.pdf",
                    u"Could not read Key Share 3 from disk: Vesk3_a_pdf/S310_a.pdf"},
                   {{1, u"C:\\Users\\ann\\Vesk1_a_pdf", u"C:\\Users\\ann"}, {2, u"E:\\Vesk2_a_pdf", u"E:\\"}},
                   true,
                   {3}},
        // A check's verdicts count: a share there but unreadable was found,
        // one called missing was not; a file share read elsewhere places its
        // share folder there.
        PlacesCase{"a check's verdicts",
                   {u"Key Share 1 cannot be read (Access is denied.): Vesk1_a_pdf/S110_a.pdf",
                    u"Key Share 2 is missing: Vesk2_a_pdf/S210_a.pdf", u"Key Share 3 is missing: Vesk3_a_pdf/S310_a.pdf",
                    u"File Share 1 is intact: Vesk1_a_pdf/F110_a.pdf", u"File Share 2 is missing: Vesk2_a_pdf/F210_a.pdf",
                    u"File Share 3 is damaged: F:\\keep/F310_a.pdf"},
                   {{1, u"C:\\Users\\ann\\Vesk1_a_pdf", u"C:\\Users\\ann"}, {3, u"F:\\keep", u"F:\\"}},
                   true,
                   {2}},
        PlacesCase{"nothing told", {u"Folder Name should start with Vesk but it is: x"}, {}, false, {1, 2, 3}}));

}  // namespace
