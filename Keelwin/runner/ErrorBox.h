#pragma once
// How the runner tells the user that a run cannot go on: an error box with
// no owner, captioned "Error", that names what it is about. The runner's
// thread ends with the error number it returns.
#include <windows.h>

#include <string>

// Shows "<call> failed with error <n>: <system text>" followed by the lines
// of details when there are any, and returns the calling thread's
// last-error value.
DWORD ReportLastError(LPCWSTR lpszFunction, const std::wstring& details = {});

// Shows the text as it is and returns the error number given, for what no
// failed call describes.
DWORD ReportError(DWORD error, const std::wstring& text);
