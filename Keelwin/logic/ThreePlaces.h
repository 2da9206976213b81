#pragma once
// The places window, as far as it decides without the system: the folders
// its three rows start with, which places share a volume (one drive, one
// partition, one network share), and its words. Share folder n of the
// protection is made in the place of row n.
#include "shareset/share_count.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace keelwin {

// The rows' folders when the window opens: the folders given with /to, in
// order, then the folder beside the file for a row without one. A fourth
// and later folder are not used.
std::array<std::u16string, share_set::kShares> StartingPlaces(const std::vector<std::u16string>& given,
                                                              std::u16string_view besideFile);

// The volume of each row as the system names it (the volume's own name, or
// failing that its serial number), empty where it could not be told. The
// rows on one volume, in groups of two or three row numbers (1 to 3); a row
// whose volume is not known is in no group. Drive letters are not compared:
// two letters can name one volume, and a folder can be another volume
// mounted inside a drive.
std::vector<std::vector<int>> PlacesOnOneVolume(const std::array<std::u16string, share_set::kShares>& volumes);

// Asked before a protection whose places share a volume (empty when none
// do): which rows, what that means, and whether to go on all the same.
std::u16string SameVolumeQuestion(const std::vector<std::vector<int>>& groups, std::u16string_view fileName);

// The window's caption and the text above its rows.
std::u16string PlacesCaption(std::u16string_view fileName);
std::u16string PlacesIntro(std::u16string_view fileName);
// The folder picker's title for row n.
std::u16string PlaceBrowseTitle(int n, std::u16string_view fileName);
// Said when row n is left empty, or names no folder that is there.
std::u16string PlaceMissing(int n);
std::u16string PlaceNotAFolder(int n, std::u16string_view folder);

}  // namespace keelwin
