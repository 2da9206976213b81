#pragma once
// The places window of a protection to three places: a row for each share
// folder, each a folder with a Browse button (the system's folder picker),
// and Protect, which runs nothing until every row names a folder that is
// there and, when two rows are on one volume, the user has agreed to that.
// Needs the calling thread in a single-threaded COM apartment (the picker).
#include "shareset/share_count.h"

#include <windows.h>

#include <array>
#include <optional>
#include <string>

using Places = std::array<std::wstring, share_set::kShares>;

// Shows the window, its rows filled with `rows`, over owner (may be null),
// and waits for it. The three folders confirmed, as full paths, or nothing
// when the user cancelled.
std::optional<Places> AskForPlaces(HWND owner, const std::wstring& fileName, const Places& rows);
