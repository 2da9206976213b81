// The places window's decisions: the folders its rows start with, which
// places share a volume (by the volume's name, never by drive letter), and
// the question that follows.
#include "logic/ThreePlaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::array<std::u16string, 3>;
using Groups = std::vector<std::vector<int>>;

// Given folders fill the rows from the top in their order, and the file's own folder fills what is
// left. With four given, the fourth is dropped, as there are three rows.
TEST(ThreePlaces, RowsStartWithTheFoldersGivenThenBesideTheFile) {
    const std::u16string beside = u"C:\\Users\\ann\\Documents";
    EXPECT_EQ(keelwin::StartingPlaces({}, beside), (Rows{beside, beside, beside}));
    EXPECT_EQ(keelwin::StartingPlaces({u"E:\\"}, beside), (Rows{u"E:\\", beside, beside}));
    EXPECT_EQ(keelwin::StartingPlaces({u"E:\\", u"F:\\a", u"G:\\", u"H:\\"}, beside),
              (Rows{u"E:\\", u"F:\\a", u"G:\\"}));
}

// The volumes stand in row order from index 0, while the groups hold the row numbers the user
// sees, from 1.
struct VolumeCase {
    const char* what;
    Rows volumes;
    Groups groups;
};

class SameVolume : public ::testing::TestWithParam<VolumeCase> {};

// A volume used by one row alone forms no group, so three different volumes give an empty list.
TEST_P(SameVolume, GroupsThePlacesOnOneVolume) {
    EXPECT_EQ(keelwin::PlacesOnOneVolume(GetParam().volumes), GetParam().groups) << GetParam().what;
}

// Names in the form Windows gives a volume. The three differ only in the first block, so a
// comparison that skipped it would put them all together.
const std::u16string kE = u"\\\\?\\Volume{1b3c5e7a-0000-0000-0000-100000000000}\\";
const std::u16string kF = u"\\\\?\\Volume{2c4d6f8b-0000-0000-0000-100000000000}\\";
const std::u16string kG = u"\\\\?\\Volume{3d5e7f9c-0000-0000-0000-100000000000}\\";

// An empty name means the volume is unknown. Two empty names are equal as text but must not form a
// group, and an empty one between two equal names does not keep rows 1 and 3 apart. Upper and
// lower case count as the same.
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
        VolumeCase{"an unknown volume beside two known ones", {kE, u"", kE}, {{1, 3}}}));

// No group gives an empty text, which means there is nothing to ask. Two places put "two shares"
// at risk together, three places "every share", so the wording follows the group's size.
TEST(ThreePlaces, TheQuestionNamesThePlacesOnOneDrive) {
    EXPECT_EQ(keelwin::SameVolumeQuestion({}, u"report.pdf"), u"");
    EXPECT_EQ(keelwin::SameVolumeQuestion({{1, 3}}, u"report.pdf"),
              u"Places 1 and 3 are on the same drive: whoever has that drive has two shares of report.pdf, enough to "
              u"restore it, and one lost drive loses them together.\nProtect to these places all the same?");
    EXPECT_EQ(keelwin::SameVolumeQuestion({{1, 2, 3}}, u"report.pdf"),
              u"All three places are on the same drive: whoever has that drive has every share of report.pdf, enough "
              u"to restore it, and one lost drive loses them together.\nProtect to these places all the same?");
}

// Places are numbered from 1 here too, and a folder that cannot be found is shown on a line of its
// own.
TEST(ThreePlaces, TheWindowsWords) {
    EXPECT_EQ(keelwin::PlacesCaption(u"report.pdf"), u"Protect report.pdf to three places");
    EXPECT_EQ(keelwin::PlaceBrowseTitle(2, u"report.pdf"), u"Choose place 2 for a share folder of report.pdf");
    EXPECT_EQ(keelwin::PlaceMissing(3), u"Choose a folder for place 3.");
    EXPECT_EQ(keelwin::PlaceNotAFolder(1, u"E:\\gone"),
              u"Place 1 cannot be found:\nE:\\gone\nChoose a folder with Browse\u2026, or connect its drive.");
}

}  // namespace
