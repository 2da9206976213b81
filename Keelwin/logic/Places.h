#pragma once
// The places window, as far as it decides without the system: its rows, one
// for each share folder of the set's shape, the folders they start with,
// which places share a volume (one drive, one partition, one network share),
// where its controls go, and its words. Share folder n of the protection is
// made in the place of row n.
#include "shareset/shape.h"

#include <string>
#include <string_view>
#include <vector>

namespace keelwin {

// The rows' folders when the window opens, one for each share folder of the
// shape: the folders given with /to, in order, then the folder beside the
// file for a row without one. Folders beyond the last row are not used.
std::vector<std::u16string> StartingPlaces(const share_set::Shape& shape, const std::vector<std::u16string>& given,
                                           std::u16string_view besideFile);

// The volume of each row as the system names it (the volume's own name, or
// failing that its serial number), empty where it could not be told. The
// rows on one volume, in groups of two or more row numbers (from 1); a row
// whose volume is not known is in no group. Drive letters are not compared:
// two letters can name one volume, and a folder can be another volume
// mounted inside a drive.
std::vector<std::vector<int>> PlacesOnOneVolume(const std::vector<std::u16string>& volumes);

// Asked before a protection whose places share a volume (empty when none
// do): which rows, what that means (with as many shares as restore the file,
// whoever has the drive can restore it), and whether to go on all the same.
std::u16string SameVolumeQuestion(const share_set::Shape& shape, const std::vector<std::vector<int>>& groups,
                                  std::u16string_view fileName);

// The window's caption and the text above its rows.
std::u16string PlacesCaption(const share_set::Shape& shape, std::u16string_view fileName);
std::u16string PlacesIntro(const share_set::Shape& shape, std::u16string_view fileName);
// Row n's label, "Place &1:"; from row 10 on without a mnemonic, which would
// be the first digit of another row's.
std::u16string PlaceLabel(int n);
// The folder picker's title for row n.
std::u16string PlaceBrowseTitle(int n, std::u16string_view fileName);
// Said when row n is left empty, or names no folder that is there.
std::u16string PlaceMissing(int n);
std::u16string PlaceNotAFolder(int n, std::u16string_view folder);

// A control's place in the window, in dialog units.
struct DialogRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const DialogRect&) const = default;
};

// A row: its label, its folder and its Browse button.
struct PlaceRow {
    DialogRect label, folder, browse;
    bool operator==(const PlaceRow&) const = default;
};

struct PlacesLayout {
    std::vector<PlaceRow> rows;
    DialogRect protect, cancel;
    // The window's client area.
    int width = 0, height = 0;
};

// Where the window's controls go with that many rows: below the text, the
// rows one row's height apart, then Protect and Cancel, then the window's
// foot. Three rows give the window as it was first drawn.
PlacesLayout LayOutPlaces(int rows);

}  // namespace keelwin
