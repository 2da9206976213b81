#pragma once
// The places window of a protection to three places: a row for each share
// folder, each a folder with a Browse button (the system's folder picker),
// and Protect, which runs nothing until every row names a folder that is
// there and, when two rows are on one volume, the user has agreed to that.
// Needs the calling thread in a single-threaded COM apartment (the picker).
#include <windows.h>

#include <array>
#include <optional>
#include <string>

using Places = std::array<std::wstring, 3>;

// Shows the window, its rows filled with `rows`, over owner (may be null),
// and waits for it. The three folders confirmed, as full paths, or nothing
// when the user cancelled.
std::optional<Places> AskForPlaces(HWND owner, const std::wstring& fileName, const Places& rows);

// The full path of a folder given on the command line or typed in a row:
// made full against the front-end's current folder, as the system does (a
// path given on the command line means what it meant where the user typed
// it, while the tool runs elsewhere).
std::wstring FullFolderPath(const std::wstring& path);
