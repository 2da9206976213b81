// The places window's decisions: its rows, one for each share folder of
// the set's shape, the folders they start with, which places share a volume
// (by the volume's name, never by drive letter), the question that follows,
// and where its controls go.
#include "logic/Places.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::u16string>;
using Groups = std::vector<std::vector<int>>;
using share_set::kDefaultShape;

TEST(Places, RowsStartWithTheFoldersGivenThenBesideTheFile) {
    const std::u16string beside = u"C:\\Users\\ann\\Documents";
    EXPECT_EQ(keelwin::StartingPlaces(kDefaultShape, {}, beside), (Rows{beside, beside, beside}));
    EXPECT_EQ(keelwin::StartingPlaces(kDefaultShape, {u"E:\\"}, beside), (Rows{u"E:\\", beside, beside}));
    EXPECT_EQ(keelwin::StartingPlaces(kDefaultShape, {u"E:\\", u"F:\\a", u"G:\\", u"H:\\"}, beside),
              (Rows{u"E:\\", u"F:\\a", u"G:\\"}));
    // A row for each share folder of the shape.
    EXPECT_EQ(keelwin::StartingPlaces({5, 3}, {u"E:\\", u"F:\\a"}, beside),
              (Rows{u"E:\\", u"F:\\a", beside, beside, beside}));
}

struct VolumeCase {
    const char* what;
    Rows volumes;
    Groups groups;
};

class SameVolume : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(SameVolume, GroupsThePlacesOnOneVolume) {
    EXPECT_EQ(keelwin::PlacesOnOneVolume(GetParam().volumes), GetParam().groups) << GetParam().what;
}

const std::u16string kE = u"\\\\?\\Volume{1b3c5e7a-0000-0000-0000-100000000000}\\";
const std::u16string kF = u"\\\\?\\Volume{2c4d6f8b-0000-0000-0000-100000000000}\\";
const std::u16string kG = u"\\\\?\\Volume{3d5e7f9c-0000-0000-0000-100000000000}\\";

INSTANTIATE_TEST_SUITE_P(
    Volumes, SameVolume,
    ::testing::Values(
        VolumeCase{"three volumes", {kE, kF, kG}, {}},
        VolumeCase{"rows 1 and 3", {kE, kF, kE}, {{1, 3}}},
        VolumeCase{"rows 2 and 3", {kF, kE, kE}, {{2, 3}}},
        VolumeCase{"all three", {kG, kG, kG}, {{1, 2, 3}}},
        VolumeCase{"names differ only in case", {kE, u"\\\\?\\VOLUME{1B3C5E7A-0000-0000-0000-100000000000}\\", kG},
                   {{1, 2}}},
        VolumeCase{"serial numbers where no name is known", {u"serial 1A2B-3C4D", kF, u"serial 1A2B-3C4D"}, {{1, 3}}},
        VolumeCase{"unknown volumes are never the same", {u"", u"", kE}, {}},
        VolumeCase{"an unknown volume beside two known ones", {kE, u"", kE}, {{1, 3}}},
        VolumeCase{"five rows, two groups", {kE, kF, kE, kG, kF}, {{1, 3}, {2, 5}}}));

TEST(Places, TheQuestionNamesThePlacesOnOneDrive) {
    EXPECT_TRUE(keelwin::SameVolumeQuestion(kDefaultShape, {}, u"report.pdf").heading.empty());
    struct Case {
        share_set::Shape shape;
        Groups groups;
        std::u16string text;
    } cases[] = {
        {kDefaultShape, {{1, 3}},
         u"Places 1 and 3 are on the same drive\nWhoever has that drive has two shares of report.pdf, enough to "
         u"restore it, and one lost drive loses them together. Protect to these places all the same?"},
        {kDefaultShape, {{1, 2, 3}},
         u"All three places are on the same drive\nWhoever has that drive has every share of report.pdf, enough "
         u"to restore it, and one lost drive loses them together. Protect to these places all the same?"},
        // Of five places needing three, two on one drive are not enough to
        // restore the file, and the question does not say they are.
        {{5, 3}, {{2, 5}},
         u"Places 2 and 5 are on the same drive\nWhoever has that drive has two shares of report.pdf, and one "
         u"lost drive loses them together. Protect to these places all the same?"},
        {{5, 3}, {{1, 3, 4}},
         u"Places 1, 3 and 4 are on the same drive\nWhoever has that drive has three shares of report.pdf, enough "
         u"to restore it, and one lost drive loses them together. Protect to these places all the same?"},
    };
    for (const Case& c : cases) {
        const keelwin::Box box = keelwin::SameVolumeQuestion(c.shape, c.groups, u"report.pdf");
        EXPECT_EQ(keelwin::TextOf(box), c.text);
        // Its answers by what they do; the safe one is the default.
        EXPECT_EQ(box.act, u"Protect to these places");
        EXPECT_EQ(box.keep, u"Choose other places");
    }
}

// A repair's places window offers the drives that hold no share folder found
// first, names a removable one as such and one that holds share folders
// with their numbers; its words and its question when the place chosen is
// on the drive of a share folder found.
TEST(Places, ARepairOffersTheDrivesWithoutAShareFolderFirst) {
    const std::vector<keelwin::Drive> drives = {
        {u"C:\\", kE, false}, {u"D:\\", kF, false}, {u"E:\\", kG, true}, {u"F:\\", u"serial 1A2B", true},
        {u"G:\\", u"", false}};
    using Offered = std::vector<keelwin::OfferedDrive>;
    EXPECT_EQ(keelwin::OfferedDrives(drives, {{1, kF}, {2, kG}}),
              (Offered{{u"C:\\", u"C:\\", false},
                       {u"F:\\", u"F:\\ (removable drive)", false},
                       {u"G:\\", u"G:\\", false},
                       {u"D:\\", u"D:\\ (holds share folder 1)", true},
                       {u"E:\\", u"E:\\ (removable drive, holds share folder 2)", true}}));
    // Two share folders on one drive (a folder mounted there, say), and a
    // volume known only by its name's case.
    EXPECT_EQ(keelwin::OfferedDrives({drives[0], drives[1]}, {{1, kF}, {3, u"\\\\?\\VOLUME{2C4D6F8B-0000-0000-0000-100000000000}\\"}}),
              (Offered{{u"C:\\", u"C:\\", false}, {u"D:\\", u"D:\\ (holds share folders 1 and 3)", true}}));
    // A share folder whose volume is not known is on no drive.
    EXPECT_EQ(keelwin::OfferedDrives({drives[4]}, {{2, u""}}), (Offered{{u"G:\\", u"G:\\", false}}));

    EXPECT_EQ(keelwin::RebuildCaption(u"Passwords.kdbx", {3}), u"Rebuild share folder 3 of Passwords.kdbx");
    EXPECT_EQ(keelwin::RebuildIntro(u"Passwords.kdbx", {3}),
              u"Share folder 3 of Passwords.kdbx is made again from the others. Choose a place on a drive that holds "
              u"none of them (those come first in the list), so that no drive holds two.");
    EXPECT_EQ(keelwin::RebuildLabel(3), u"Share folder &3:");
    const keelwin::Box question = keelwin::RebuildOnOneDriveQuestion(kDefaultShape, u"Passwords.kdbx", 3, {1});
    EXPECT_EQ(keelwin::TextOf(question),
              u"Share folder 3 would be on the same drive as share folder 1\nWhoever has that drive would have two "
              u"shares of Passwords.kdbx, enough to restore it, and one lost drive would lose them together. Rebuild "
              u"it there all the same?");
    EXPECT_EQ(question.act, u"Rebuild it there");
    EXPECT_EQ(question.keep, u"Choose another place");
}

TEST(Places, TheWindowsWords) {
    EXPECT_EQ(keelwin::PlacesCaption(kDefaultShape, u"report.pdf"), u"Protect report.pdf to three places");
    EXPECT_EQ(keelwin::PlacesIntro(kDefaultShape, u"report.pdf"),
              u"Each of the three share folders of report.pdf is made in its own place. Any two of them restore it, so "
              u"choose places apart: two USB drives and a cloud folder, say.");
    EXPECT_EQ(keelwin::PlacesCaption({5, 3}, u"report.pdf"), u"Protect report.pdf to five places");
    EXPECT_EQ(keelwin::PlaceLabel(1), u"Place &1:");
    EXPECT_EQ(keelwin::PlaceLabel(12), u"Place 12:");
    EXPECT_EQ(keelwin::PlaceMissing(12), u"Choose a folder for place 12.");
    EXPECT_EQ(keelwin::PlaceBrowseTitle(2, u"report.pdf"), u"Choose place 2 for a share folder of report.pdf");
    EXPECT_EQ(keelwin::PlaceMissing(3), u"Choose a folder for place 3.");
    EXPECT_EQ(keelwin::PlaceNotAFolder(1, u"E:\\gone"),
              u"Place 1 cannot be found:\nE:\\gone\nChoose a folder with Browse\u2026, or connect its drive.");
}

// The window as it was drawn for three rows, which the rows made at run time
// must give again; more rows stand a row's height apart, and the buttons
// and the window's foot follow the last.
TEST(Places, TheLayoutFollowsTheRows) {
    const keelwin::PlacesLayout three = keelwin::LayOutPlaces(3);
    ASSERT_EQ(three.rows.size(), 3u);
    for (int r = 0; r < 3; ++r) {
        const int top = 39 + 20 * r;
        EXPECT_EQ(three.rows[r], (keelwin::PlaceRow{{7, top + 2, 32, 8}, {42, top, 196, 14}, {243, top, 50, 14}}))
            << "row " << r + 1;
    }
    EXPECT_EQ(three.protect, (keelwin::DialogRect{189, 105, 50, 14}));
    EXPECT_EQ(three.cancel, (keelwin::DialogRect{243, 105, 50, 14}));
    EXPECT_EQ(three.width, 300);
    EXPECT_EQ(three.height, 126);

    const keelwin::PlacesLayout seven = keelwin::LayOutPlaces(7);
    ASSERT_EQ(seven.rows.size(), 7u);
    for (std::size_t r = 1; r < seven.rows.size(); ++r) {
        const keelwin::PlaceRow &above = seven.rows[r - 1], &row = seven.rows[r];
        EXPECT_EQ(row.folder.y - above.folder.y, 20) << "row " << r + 1;
        EXPECT_GE(row.folder.y, above.browse.y + above.browse.height) << "row " << r + 1 << " overlaps the one above";
    }
    // Four rows more move the buttons and the window's foot down by four
    // rows' heights, and nothing else.
    EXPECT_EQ(seven.protect, (keelwin::DialogRect{189, 105 + 4 * 20, 50, 14}));
    EXPECT_EQ(seven.cancel, (keelwin::DialogRect{243, 105 + 4 * 20, 50, 14}));
    EXPECT_EQ(seven.height, 126 + 4 * 20);
    EXPECT_EQ(seven.width, three.width);

    // A wider label (a repair's) narrows the folder beside it; nothing else
    // moves.
    const keelwin::PlacesLayout wide = keelwin::LayOutPlaces(1, 60);
    EXPECT_EQ(wide.rows[0], (keelwin::PlaceRow{{7, 41, 60, 8}, {70, 39, 168, 14}, {243, 39, 50, 14}}));
    EXPECT_EQ(wide.protect, (keelwin::DialogRect{189, 65, 50, 14}));
}

}  // namespace
