#pragma once
// The system's folder picker, as the current Windows shows it: owned by the
// dialog, with a title that says what to choose, opened at a given folder.
// Needs the calling thread in a single-threaded COM apartment.
#include <windows.h>

#include <optional>
#include <string>

// The folder chosen, as a full path, or nothing when the user cancelled (or
// the picker could not be shown).
std::optional<std::wstring> PickFolder(HWND owner, const std::wstring& title, const std::wstring& startFolder);
