#pragma once
// The places window of a protection to places of the user's choice: a row
// for each share folder of the set's shape, each a folder with a Browse
// button (the system's folder picker), and Protect, which runs nothing until
// every row names a folder that is there and, when two rows are on one
// volume, the user has agreed to that. Its rows are made when it opens, as
// many as the shape has share folders, and the window is as tall as they
// need. Needs the calling thread in a single-threaded COM apartment (the
// picker).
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
