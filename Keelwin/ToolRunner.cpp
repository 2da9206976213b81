#include "ToolRunner.h"

#include "RunnerLink.h"
#include "RunnerLogic.h"
#include "framework/Handles.h"

#include <commctrl.h>
#include <strsafe.h>

#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr SIZE_T kWorkBufferSize = 0x4000;
constexpr DWORD kRegistryReadSize = 4096;
constexpr DWORD kChunkSize = 4096;
constexpr wchar_t kFirstKey[] = L"SOFTWARE\\Orvane Inc.\\Tessaron";
constexpr wchar_t kSecondKey[] = L"SOFTWARE\\WOW6432Node\\Orvane Inc.\\Tessaron";

constexpr wchar_t kSplitSuccess[] =
    L"Completed with success.\nOriginal file is encrypted with 256-bit AES\nThe encrypted file is split into 3 "
    L"shares.\nDon't forget to move the shares to different locations like USB drives.\nFolder names start with "
    L"Vesk\n";
constexpr wchar_t kCombineSuccess[] = L"Completed with success.\nOriginal file is re-created successfully\n";

std::u16string ToU16(std::wstring_view s) { return std::u16string(s.begin(), s.end()); }
std::wstring ToWide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

class ProgressControl {
public:
    explicit ProgressControl(HWND bar) : bar_(bar) {}
    void StepIt() { SendMessageW(bar_, PBM_STEPIT, 0, 0); }
    int GetPos() { return static_cast<int>(SendMessageW(bar_, PBM_GETPOS, 0, 0)); }
    void SetPos(int pos) { SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(pos), 0); }

private:
    HWND bar_;
};

// The runner's hand on the dialog. Every change passes through the gate;
// false means the dialog is going or gone and the run should stop showing
// anything.
class DialogView {
public:
    explicit DialogView(const RunnerInputs& in) : in_(in) {}

    bool ShowChunk(const keelwin::ChunkRelay::Shown& shown) {
        keelwin::RelayGate& gate = in_.link->Gate();
        if (!gate.Enter()) return false;
        SetWindowTextW(in_.logBox, ToWide(shown.log).c_str());
        SetWindowTextW(in_.statusLine, ToWide(shown.status).c_str());
        ProgressControl bar(in_.progressBar);
        keelwin::StepProgress(bar);
        gate.Leave();
        return true;
    }

    bool ShowOutcome(DWORD exitCode, bool combine) {
        keelwin::RelayGate& gate = in_.link->Gate();
        if (!gate.Enter()) return false;
        SendMessageW(in_.progressBar, PBM_SETPOS, 100, 0);
        if (exitCode != 0) SendMessageW(in_.progressBar, PBM_SETBARCOLOR, 0, RGB(255, 0, 0));
        else SetWindowTextW(in_.statusLine, L"Completed with success. Great!");
        gate.Leave();

        if (exitCode != 0) MessageBoxW(in_.dialog, L"Completed with errors.", L"Status", MB_OK | MB_ICONERROR);
        else MessageBoxW(in_.dialog, combine ? kCombineSuccess : kSplitSuccess, L"Status", MB_OK | MB_ICONINFORMATION);
        return true;
    }

private:
    const RunnerInputs& in_;
};

DWORD RunTool(const RunnerInputs& in) {
    win::LocalMemory<void> work(LocalAlloc(LMEM_FIXED, kWorkBufferSize));
    if (!work) return ReportLastError(L"LocalAlloc");

    const DWORD attributes = GetFileAttributesW(in.targetPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return ReportLastError(L"GetFileAttributes");
    const bool combine = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;

    // The tool works in the folder that holds the target; a failure to get
    // there is not reported (the tool then fails to find its target).
    const keelwin::TargetLocation where = keelwin::SplitTargetPath(ToU16(in.targetPath));
    if (where.changeFolder) SetCurrentDirectoryW(ToWide(where.folder).c_str());
    SetEnvironmentVariableW(L"VESKOPERATION", combine ? L"COMBINE" : L"SPLIT");
    SetEnvironmentVariableW(L"VESKFILELIST", ToWide(where.name).c_str());

    // The tool's output and error go into one pipe; its input is a pipe that
    // nothing is ever written into. Only the tool's ends are inherited.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    win::Pipe output, input;
    if (!output.Create(&inherit)) return ReportLastError(L"CreatePipe");
    if (!SetHandleInformation(output.read.get(), HANDLE_FLAG_INHERIT, 0))
        return ReportLastError(L"SetHandleInformation");
    if (!input.Create(&inherit)) return ReportLastError(L"CreatePipe");
    if (!SetHandleInformation(input.write.get(), HANDLE_FLAG_INHERIT, 0))
        return ReportLastError(L"SetHandleInformation");

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = input.read.get();
    startup.hStdOutput = output.write.get();
    startup.hStdError = output.write.get();

    win::RegistryKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFirstKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS) {
        const LSTATUS second = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSecondKey, 0, KEY_READ, key.put());
        if (second != ERROR_SUCCESS) {
            SetLastError(static_cast<DWORD>(second));
            return ReportLastError(L"RegOpenKeyEx");
        }
    }
    auto* text = static_cast<wchar_t*>(work.get());
    DWORD size = kRegistryReadSize;
    const LSTATUS queried = RegQueryValueExW(key.get(), L"InstallPath", nullptr, nullptr,
                                             static_cast<BYTE*>(work.get()), &size);
    key.reset();
    if (queried != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(queried));
        return ReportLastError(L"RegQueryValueEx");
    }
    // The value need not end with a zero character.
    const std::wstring installPath(text, wcsnlen(text, size / sizeof(wchar_t)));

    const std::wstring toolPath = installPath + L"\\Duonel.exe";
    std::wstring commandLine = L"\"" + toolPath + L"\"";
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(toolPath.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &started))
        return ReportLastError(L"CreateProcess");
    win::Process tool(started);

    // With our copies of the tool's ends closed, the output pipe ends when
    // the tool does.
    output.write.reset();
    input.read.reset();

    DialogView view(in);
    keelwin::ChunkRelay relay;
    auto* bytes = static_cast<char*>(work.get());
    DWORD got = 0;
    while (ReadFile(output.read.get(), bytes, kChunkSize, &got, nullptr) && got != 0) {
        // The dialog has gone: leave the tool to finish on its own. Its
        // further output goes into a pipe that nobody reads, which it
        // ignores.
        if (!view.ShowChunk(relay.Take(std::string_view(bytes, got)))) return 0;
    }

    WaitForSingleObject(tool.process.get(), INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(tool.process.get(), &exitCode);
    tool.process.reset();
    tool.thread.reset();

    view.ShowOutcome(exitCode, combine);
    return 0;
}

}  // namespace

DWORD WINAPI ToolRunnerThread(LPVOID pParam) {
    const std::unique_ptr<const RunnerInputs> in(static_cast<const RunnerInputs*>(pParam));
    return RunTool(*in);
}

DWORD ReportLastError(LPCWSTR lpszFunction) {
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
        MessageBoxW(nullptr, display.get(), L"Error", MB_OK | MB_ICONERROR);
    }
    return dw;
}
