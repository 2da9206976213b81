/*
 * Serves the console and the standard streams through the Windows API, converting between its
 * UTF-16 and the program's UTF-8. GetConsoleMode succeeds only on a console handle, which is how
 * the code tells a console from a pipe or a file. Text for standard error goes to a console as
 * UTF-16 and elsewhere as its own bytes; standard output gets the bytes in either case.
 */
#include "platform/console.h"
#include "platform/system.h"
#include "base/utf.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>

namespace platform {

// The arguments as the system holds them (UTF-16), not argv, whose text is
// in the console's code page and loses what that cannot spell.
std::vector<std::string> commandArguments(int, char**) {
    std::vector<std::string> out;
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args) return out;
    for (int i = 1; i < count; ++i) out.push_back(narrow(args[i]));
    LocalFree(args);
    return out;
}

std::string currentFolder() {
    const DWORD need = GetCurrentDirectoryW(0, nullptr);
    if (need == 0) return {};
    std::wstring buffer(need, L'\0');
    const DWORD n = GetCurrentDirectoryW(need, buffer.data());
    // The first call counts the terminating null, this one does not: for C:\work need is 8 and n
    // is 7. If the folder changed to a longer one in between, n is at least need and the buffer
    // holds no usable path.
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

bool stdoutIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

int stderrColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
    // Both edges are inclusive: Left 0 and Right 119 make 120 columns. The visible window is
    // measured, not the scroll buffer, which may be wider.
    return info.srWindow.Right - info.srWindow.Left + 1;
}

Written writeWhole(Stream stream, std::string_view data) {
    const HANDLE h = GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    // A process without a console may have no standard handles; that counts as a reader gone, not
    // as a failed write.
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return {Written::End::ReaderGone, "there is no such stream"};
    DWORD mode = 0;
    if (stream == Stream::Error && GetConsoleMode(h, &mode)) {
        writeStderr(data);
        return {};
    }
    while (!data.empty()) {
        DWORD put = 0;
        if (!WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &put, nullptr) || put == 0) {
            const DWORD e = GetLastError();
            // Either code means that the pipe's other end has closed, the counterpart of EPIPE on
            // POSIX.
            const bool gone = e == ERROR_BROKEN_PIPE || e == ERROR_NO_DATA;
            return {gone ? Written::End::ReaderGone : Written::End::Failed, systemErrorText(e)};
        }
        data.remove_prefix(put);
    }
    return {};
}

Result<std::size_t> readStdin(ByteSpan buf) {
    const HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return 0;
    std::size_t done = 0;
    while (done < buf.size()) {
        DWORD got = 0;
        // ReadFile takes a 32-bit count, so one request is capped at 1 GiB and the loop fetches
        // the rest of a larger buffer.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buf.size() - done, 1u << 30));
        if (!ReadFile(h, buf.data() + done, want, &got, nullptr)) {
            // A pipe whose writer has closed it has ended.
            if (GetLastError() == ERROR_BROKEN_PIPE) break;
            return fail(systemErrorText(GetLastError()));
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

}  // namespace platform
