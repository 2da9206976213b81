#pragma once
// The places window, as far as it decides without the system: its rows, one
// for each share folder of the set's shape, the folders they start with,
// which places share a volume (one drive, one partition, one network share),
// where its controls go, and its words. Share folder n of the protection is
// made in the place of row n.
#include "logic/Box.h"
#include "shareset/shape.h"

#include <string>
#include <string_view>
#include <utility>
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

// Asked before a protection whose places share a volume (none, an empty
// heading, when none do): which rows, what that means (with as many shares
// as restore the file, whoever has the drive can restore it), and whether to
// go on all the same: "Protect to these places", or "Choose other places",
// the default.
Box SameVolumeQuestion(const share_set::Shape& shape, const std::vector<std::vector<int>>& groups,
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

// The places window of a repair, which asks where share folders that were
// not found are made again (one row for each, by its number): apart from the
// share folders that were found, on a drive that holds none of them.

// A drive of the system: its root ("E:\\"), its volume as the system names it
// (as for PlacesOnOneVolume), and whether it is removable.
struct Drive {
    std::u16string root;
    std::u16string volume;
    bool removable = false;
};
// A drive as a row's list offers it: its root, and its text there, which
// names a removable drive as such and the share folders found on it.
struct OfferedDrive {
    std::u16string root;
    std::u16string text;
    bool holdsAShare = false;
    bool operator==(const OfferedDrive&) const = default;
};
// The drives in the order a row offers them: those whose volume holds no
// share folder found first, then the others, each in the order given
// ("F:\\ (removable drive)", "D:\\ (holds share folder 1)"). found: the
// volume of each share folder found, by its number.
std::vector<OfferedDrive> OfferedDrives(const std::vector<Drive>& drives,
                                        const std::vector<std::pair<int, std::u16string>>& found);

// The window's caption and the text above its rows, for the share folders
// made again (by number).
std::u16string RebuildCaption(std::u16string_view fileName, const std::vector<int>& rebuilt);
std::u16string RebuildIntro(std::u16string_view fileName, const std::vector<int>& rebuilt);
// The label of the row for share folder n, "Share folder &3:".
std::u16string RebuildLabel(int n);
// Asked when the place chosen for share folder n is on the drive of share
// folders found (their numbers): "Rebuild it there", or "Choose another
// place", the default.
Box RebuildOnOneDriveQuestion(const share_set::Shape& shape, std::u16string_view fileName, int n,
                              const std::vector<int>& there);
// Said when the row for share folder n is left empty, or names no folder
// that is there.
std::u16string RebuildPlaceMissing(int n);
std::u16string RebuildPlaceNotAFolder(int n, std::u16string_view folder);
// Said when the place chosen for share folder n holds a folder of its name
// (`folder`, a full path): it may be the share folder that was not found.
std::u16string RebuildPlaceTaken(int n, std::u16string_view folder);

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
// foot. Three rows give the window as it was first drawn. A wider label
// (a repair's) narrows the folder beside it.
PlacesLayout LayOutPlaces(int rows, int labelWidth = 32);

}  // namespace keelwin
