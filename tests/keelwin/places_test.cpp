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
    EXPECT_EQ(keelwin::SameVolumeQuestion(kDefaultShape, {}, u"report.pdf"), u"");
    EXPECT_EQ(keelwin::SameVolumeQuestion(kDefaultShape, {{1, 3}}, u"report.pdf"),
              u"Places 1 and 3 are on the same drive: whoever has that drive has two shares of report.pdf, enough to "
              u"restore it, and one lost drive loses them together.\nProtect to these places all the same?");
    EXPECT_EQ(keelwin::SameVolumeQuestion(kDefaultShape, {{1, 2, 3}}, u"report.pdf"),
              u"All three places are on the same drive: whoever has that drive has every share of report.pdf, enough "
              u"to restore it, and one lost drive loses them together.\nProtect to these places all the same?");
    // Of five places needing three, two on one drive are not enough to
    // restore the file, and the question does not say they are.
    EXPECT_EQ(keelwin::SameVolumeQuestion({5, 3}, {{2, 5}}, u"report.pdf"),
              u"Places 2 and 5 are on the same drive: whoever has that drive has two shares of report.pdf, and one "
              u"lost drive loses them together.\nProtect to these places all the same?");
    EXPECT_EQ(keelwin::SameVolumeQuestion({5, 3}, {{1, 3, 4}}, u"report.pdf"),
              u"Places 1, 3 and 4 are on the same drive: whoever has that drive has three shares of report.pdf, enough "
              u"to restore it, and one lost drive loses them together.\nProtect to these places all the same?");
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
}

}  // namespace
