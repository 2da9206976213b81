#pragma once
// The full path of a folder given on the command line or typed in the places
// window: made full against the front-end's current folder, as the system
// does (a path given on the command line means what it meant where the user
// typed it, while the tool runs elsewhere). The path as given when the system
// cannot make it full.
#include <windows.h>

#include <string>

inline std::wstring FullFolderPath(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    return full;
}
