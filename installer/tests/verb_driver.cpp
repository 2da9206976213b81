// Plays the user of the installed package for one Explorer verb: starts the
// verb on a path the way Explorer starts a static verb (the command under
// HKEY_CLASSES_ROOT\<class>\shell\<verb>\command, "*" for a file and
// Directory for a folder, with %1 replaced by the path), waits for the
// front-end's closing message box, prints its caption and text, dismisses it
// and closes the progress dialog. Window handling comes from the front-end's
// own end-to-end probe. (Wine's ShellExecuteEx does not look up verbs under
// "*", so the driver reads the command itself.)
//
//   installer_verb.exe VERB PATH
//
// Exit code 0 when the run ended with the success box (or, for a check, its
// outcome box) and the front-end ended cleanly, 1 otherwise, 2 when the verb
// could not be started. The box is printed as "Tessaron: " and its text.
#include "ui_probe.h"

#include <cstdio>
#include <string>

namespace {

using namespace std::chrono_literals;

void print(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), n, nullptr, nullptr);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: installer_verb VERB PATH\n");
        return 2;
    }
    const std::wstring verb = argv[1], path = argv[2];
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        print(L"installer_verb: " + path + L": " + probe::systemText(GetLastError()));
        return 2;
    }
    const std::wstring key = std::wstring((attributes & FILE_ATTRIBUTE_DIRECTORY) ? L"Directory" : L"*") +
                             L"\\shell\\" + verb + L"\\command";
    wchar_t command[2048];
    DWORD size = sizeof command;
    const LSTATUS status = RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, command, &size);
    if (status != ERROR_SUCCESS) {
        print(L"installer_verb: no command under HKEY_CLASSES_ROOT\\" + key + L": " + probe::systemText(status));
        return 2;
    }
    std::wstring line = command;
    for (std::size_t at = line.find(L"%1"); at != std::wstring::npos; at = line.find(L"%1", at + path.size()))
        line.replace(at, 2, path);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        print(L"installer_verb: " + line + L" did not start: " + probe::systemText(GetLastError()));
        return 2;
    }
    CloseHandle(started.hThread);
    probe::Process app(started.hProcess, started.dwProcessId);

    const HWND dialog = probe::waitForMainDialog(app.id());
    if (dialog == nullptr) {
        print(L"installer_verb: no progress dialog\n");
        return 1;
    }
    // Every box of the front-end's is the dialog's, with the product's name.
    const std::wstring caption = L"Tessaron";
    HWND box = nullptr;
    probe::waitUntil([&] { return (box = probe::findWindow(app.id(), caption, dialog)) != nullptr; }, 300s);
    if (box == nullptr) {
        print(L"installer_verb: the run did not end with a message box\n");
        return 1;
    }
    const std::wstring text = probe::messageBoxText(box);
    print(caption + L": " + text + L"\n");
    print(L"log box:\n" + probe::controlText(dialog, probe::kLogBox) + L"\n");

    probe::command(box, IDOK);
    if (!probe::waitUntil([&] { return !IsWindow(box); }, 20s)) return 1;
    probe::command(dialog, IDOK);
    const auto code = app.waitForExit(30s);
    if (!code || *code != 0) {
        print(L"installer_verb: the front-end did not end cleanly\n");
        return 1;
    }
    // A check's outcome is judged by the caller from the text printed; a
    // protection or a restore succeeded when its box's heading says so.
    if (verb == L"TessaronCheck") return 0;
    const std::wstring heading = text.substr(0, text.find(L'\n'));
    return heading.ends_with(L" is protected") || heading.ends_with(L" is restored") ? 0 : 1;
}
