#pragma once
// Where the share tool is: the installer writes the folder that holds
// Duonel.exe (and libgcrypt's DLLs beside it) as "InstallPath" under
// HKEY_LOCAL_MACHINE\SOFTWARE\Orvane Inc.\Tessaron, which a 32-bit
// installer on 64-bit Windows may have put under WOW6432Node instead.
#include <windows.h>

#include <string>

// The path of Duonel.exe, or an error the user has been shown in a box over
// owner (naming the key or the value, and what to do) and its number.
struct ToolLocation {
    std::wstring toolPath;
    DWORD error = 0;
};

ToolLocation FindShareTool(HWND owner);
