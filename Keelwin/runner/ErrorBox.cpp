#include "runner/ErrorBox.h"

#include "framework/Handles.h"

#include <strsafe.h>

DWORD ReportLastError(LPCWSTR lpszFunction, const std::wstring& details) {
    const DWORD dw = GetLastError();

    win::LocalMemory<wchar_t> systemText;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, dw,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(systemText.put()), 0, nullptr);
    LPCWSTR reason = length != 0 ? systemText.get() : L"The system has no text for this error.\r\n";

    // Room for both texts and 40 characters more.
    const SIZE_T bytes = static_cast<SIZE_T>(lstrlenW(reason) + lstrlenW(lpszFunction)) * sizeof(wchar_t) + 80;
    const win::LocalMemory<wchar_t> display(static_cast<LPWSTR>(LocalAlloc(LMEM_ZEROINIT, bytes)));
    if (display) {
        StringCchPrintfW(display.get(), LocalSize(display.get()) / sizeof(wchar_t), L"%ls failed with error %d: %ls",
                         lpszFunction, static_cast<int>(dw), reason);
        // The system's text ends its line; the details, when there are any,
        // name what the call was about and what to do.
        ReportError(dw, std::wstring(display.get()) + details);
    }
    return dw;
}

DWORD ReportError(DWORD error, const std::wstring& text) {
    MessageBoxW(nullptr, text.c_str(), L"Error", MB_OK | MB_ICONERROR);
    return error;
}
