/*
 * Converts between the UTF-16 of the Windows calls and the UTF-8 of the callers for arguments,
 * folders and console text. The functions share no state; each asks the system afresh for what it
 * needs.
 */
#include "platform/console.h"
#include "platform/system.h"
#include "base/utf.h"

#include <windows.h>
#include <shellapi.h>

namespace platform {

// The arguments as the system holds them (UTF-16), not argv, whose text is
// in the console's code page and loses what that cannot spell.
std::vector<std::string> commandArguments(int, char**) {
    std::vector<std::string> out;
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args) return out;
    for (int i = 1; i < count; ++i) out.push_back(narrow(args[i]));
    // The array and its strings are one block, freed once the arguments have been converted.
    LocalFree(args);
    return out;
}

std::string currentFolder() {
    // Without a buffer the call returns the size including the terminating zero; the second call
    // returns the length without it. For C:\a, need is 5 and n is 4, while n >= need means the
    // folder changed to a longer one in between.
    const DWORD need = GetCurrentDirectoryW(0, nullptr);
    if (need == 0) return {};
    std::wstring buffer(need, L'\0');
    const DWORD n = GetCurrentDirectoryW(need, buffer.data());
    if (n == 0 || n >= need) return {};
    buffer.resize(n);
    return narrow(buffer);
}

bool changeFolder(const std::string& folder, std::string& reason) {
    if (SetCurrentDirectoryW(widen(folder).c_str())) return true;
    reason = systemErrorText(GetLastError());
    return false;
}

bool stderrIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void writeStderr(std::string_view text) {
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0;
    // This succeeds only for a console, which takes UTF-16; a pipe or file gets the UTF-8 bytes
    // unchanged.
    if (GetConsoleMode(err, &mode)) {
        const std::wstring wide = widen(text);
        DWORD written = 0;
        WriteConsoleW(err, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    while (!text.empty()) {
        DWORD written = 0;
        if (!WriteFile(err, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) || written == 0) return;
        text.remove_prefix(written);
    }
}

}  // namespace platform
