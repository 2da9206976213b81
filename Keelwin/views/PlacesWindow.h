#pragma once
// The places window of a protection to places of the user's choice: a row
// for each share folder of the set's shape, each a folder with a Browse
// button (the system's folder picker), and Protect, which runs nothing until
// every row names a folder that is there and, when two rows are on one
// volume, the user has agreed to that. Its rows are made when it opens, as
// many as the shape has share folders, and the window is as tall as they
// need. It asks a repair, too, where to make share folders again. Needs the
// calling thread in a single-threaded COM apartment (the picker).
#include "logic/SharePlaces.h"
#include "shareset/shape.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// Shows the window over owner (may be null), one row for each of `rows`
// (one for each share folder of the shape) filled with its folder, and
// waits for it. The folders confirmed, one a row, as full paths, or nothing
// when the user cancelled.
std::optional<std::vector<std::wstring>> AskForPlaces(HWND owner, const std::wstring& fileName,
                                                      const share_set::Shape& shape,
                                                      const std::vector<std::wstring>& rows);

// The same window for a repair of a set kept apart: a row for each share
// folder it makes again (rebuilt, by number), each offering the drives, those
// that hold none of the share folders found first, and Rebuild, which runs
// nothing until every row names a folder that is there and holds no folder
// of its share folder's name, and, when a row is on the drive of a share
// folder found (or of another row), the user has agreed to that. The places
// confirmed, one a row, as full paths, or nothing when the user cancelled.
std::optional<std::vector<std::wstring>> AskForRebuildPlaces(HWND owner, const std::wstring& fileName,
                                                             const share_set::Shape& shape,
                                                             const std::vector<int>& rebuilt,
                                                             const std::vector<keelwin::FoundFolder>& found);
