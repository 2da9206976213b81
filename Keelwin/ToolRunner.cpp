#include "ToolRunner.h"

#include "RunnerLink.h"
#include "RunnerLogic.h"
#include "RunnerTexts.h"
#include "ShareNames.h"
#include "framework/Handles.h"

#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>
#include <strsafe.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr SIZE_T kWorkBufferSize = 0x4000;
constexpr DWORD kRegistryReadSize = 4096;
constexpr DWORD kChunkSize = 4096;
constexpr DWORD kProgressChunkSize = 256;
constexpr wchar_t kFirstKey[] = L"SOFTWARE\\Orvane Inc.\\Tessaron";
constexpr wchar_t kSecondKey[] = L"SOFTWARE\\WOW6432Node\\Orvane Inc.\\Tessaron";
constexpr wchar_t kRootName[] = L"HKEY_LOCAL_MACHINE\\";

constexpr wchar_t kSplitSuccess[] =
    L"Completed with success.\nOriginal file is encrypted with 256-bit AES\nThe encrypted file is split into 3 "
    L"shares.\nDon't forget to move the shares to different locations like USB drives.\nFolder names start with "
    L"Vesk\n";
constexpr wchar_t kCombineSuccess[] = L"Completed with success.\nOriginal file is re-created successfully\n";

std::u16string ToU16(std::wstring_view s) { return std::u16string(s.begin(), s.end()); }
std::wstring ToWide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

// The folder picker's callback: once it is ready, it shows the folder whose
// path the caller gave.
int CALLBACK OpenAt(HWND picker, UINT message, LPARAM, LPARAM path) {
    if (message == BFFM_INITIALIZED) SendMessageW(picker, BFFM_SETSELECTIONW, TRUE, path);
    return 0;
}

class ProgressControl {
public:
    explicit ProgressControl(HWND bar) : bar_(bar) {}
    void StepIt() { SendMessageW(bar_, PBM_STEPIT, 0, 0); }
    int GetPos() { return static_cast<int>(SendMessageW(bar_, PBM_GETPOS, 0, 0)); }
    void SetPos(int pos) { SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(pos), 0); }

private:
    HWND bar_;
};

// The runner's hand on the dialog, shared by its two threads: the one that
// relays the tool's output and the one that reads its progress. Every change
// passes through the gate; false means the dialog is going or gone and the
// run should stop showing anything. The lock keeps each thread's decision
// about the bar and the status line together with the messages that carry
// it out; the dialog's thread never takes it.
class DialogView {
public:
    explicit DialogView(const RunnerInputs& in)
        : dialog_(in.dialog), statusLine_(in.statusLine), progressBar_(in.progressBar), link_(in.link) {}

    // One read of the tool's output: the lines it completed (grown, for the
    // log; the latest for the status line) and, while the bar measures
    // activity, one step of the bar.
    bool ShowRead(const std::u16string& grown, const keelwin::LineRelay& relay) {
        keelwin::RelayGate& gate = link_->Gate();
        if (!gate.Enter()) return false;
        {
            const std::lock_guard lock(mutex_);
            if (!grown.empty()) {
                const std::wstring text = ToWide(grown);
                SendMessageW(dialog_, WM_RUNNER_APPEND_LOG, 0, reinterpret_cast<LPARAM>(text.c_str()));
                SetWindowTextW(statusLine_, ToWide(display_.Message(relay.Latest())).c_str());
            }
            if (display_.MeasuresActivity()) {
                ProgressControl bar(progressBar_);
                keelwin::StepProgress(bar);
            }
        }
        gate.Leave();
        return true;
    }

    // A report of the share of the run that is done.
    bool ShowProgress(int permille) {
        keelwin::RelayGate& gate = link_->Gate();
        if (!gate.Enter()) return false;
        {
            const std::lock_guard lock(mutex_);
            if (const auto shown = display_.Report(permille)) {
                ProgressControl(progressBar_).SetPos(shown->percent);
                SetWindowTextW(statusLine_, ToWide(shown->status).c_str());
            }
        }
        gate.Leave();
        return true;
    }

    bool ShowOutcome(DWORD exitCode, keelwin::Operation operation, const keelwin::LineRelay& relay,
                     const keelwin::ShareReport& report, std::u16string_view target, std::u16string_view about) {
        ShowEnd(exitCode, relay);
        if (operation == keelwin::Operation::Check) {
            const keelwin::CheckOutcome outcome = keelwin::CheckOutcomeText(exitCode, report, about, relay.Latest());
            const UINT icon = outcome.severity == keelwin::Severity::Information ? MB_ICONINFORMATION
                              : outcome.severity == keelwin::Severity::Warning   ? MB_ICONWARNING
                                                                                 : MB_ICONERROR;
            Ask(outcome.text, MB_OK | icon);
        } else if (exitCode != 0) {
            const bool combine = operation == keelwin::Operation::Restore;
            const std::wstring text = ToWide(keelwin::FailureText(relay.Latest(), combine ? target : u""));
            MessageBoxW(dialog_, text.c_str(), L"Status", MB_OK | MB_ICONERROR);
        } else {
            MessageBoxW(dialog_, operation == keelwin::Operation::Restore ? kCombineSuccess : kSplitSuccess, L"Status",
                        MB_OK | MB_ICONINFORMATION);
        }
        return true;
    }

    // The bar full, red after a failure, and the status line's last word.
    bool ShowEnd(DWORD exitCode, const keelwin::LineRelay& relay) {
        keelwin::RelayGate& gate = link_->Gate();
        if (!gate.Enter()) return false;
        {
            const std::lock_guard lock(mutex_);
            SendMessageW(progressBar_, PBM_SETPOS, 100, 0);
            if (exitCode != 0) {
                SendMessageW(progressBar_, PBM_SETBARCOLOR, 0, RGB(255, 0, 0));
                // The tool's last word, without the share done, which no
                // longer means anything.
                if (relay.HasLatest()) SetWindowTextW(statusLine_, ToWide(relay.Latest()).c_str());
            } else {
                SetWindowTextW(statusLine_, L"Completed with success. Great!");
            }
        }
        gate.Leave();
        return true;
    }

    // Another run begins: the bar green and empty, measuring activity again.
    bool ShowNewRun() {
        keelwin::RelayGate& gate = link_->Gate();
        if (!gate.Enter()) return false;
        {
            const std::lock_guard lock(mutex_);
            display_ = keelwin::RunDisplay();
            SendMessageW(progressBar_, PBM_SETBARCOLOR, 0, RGB(0, 255, 0));
            SendMessageW(progressBar_, PBM_SETPOS, 0, 0);
        }
        gate.Leave();
        return true;
    }

    // The system's folder picker, owned by the dialog, with text above its
    // folders, opened at the working folder; the folder chosen, or nothing
    // when the user cancelled.
    std::optional<std::wstring> PickFolder(const std::u16string& text) {
        const std::wstring title = ToWide(text);
        std::wstring start(MAX_PATH, L'\0');
        start.resize(GetCurrentDirectoryW(MAX_PATH, start.data()));
        BROWSEINFOW browse{};
        browse.hwndOwner = dialog_;
        browse.lpszTitle = title.c_str();
        browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
        browse.lpfn = OpenAt;
        browse.lParam = reinterpret_cast<LPARAM>(start.c_str());
        const win::CoTaskMemory<ITEMIDLIST> chosen(SHBrowseForFolderW(&browse));
        if (!chosen) return std::nullopt;
        std::wstring path(MAX_PATH, L'\0');
        if (!SHGetPathFromIDListW(chosen.get(), path.data())) return std::nullopt;
        path.resize(wcslen(path.c_str()));
        return path;
    }

    // A message box of the run's own, with the product's name as caption.
    int Ask(const std::u16string& text, UINT type) {
        return MessageBoxW(dialog_, ToWide(text).c_str(), ToWide(keelwin::kProductName).c_str(), type);
    }

    bool ShowStatus(const std::u16string& text) {
        keelwin::RelayGate& gate = link_->Gate();
        if (!gate.Enter()) return false;
        SetWindowTextW(statusLine_, ToWide(text).c_str());
        gate.Leave();
        return true;
    }

    // The run is over without an outcome to show: the dialog closes.
    void Finish() { PostMessageW(dialog_, WM_RUNNER_FINISHED, 0, 0); }

private:
    HWND dialog_;
    HWND statusLine_;
    HWND progressBar_;
    std::shared_ptr<RunnerLink> link_;
    std::mutex mutex_;
    keelwin::RunDisplay display_;
};

// The thread that reads the tool's progress channel until the tool closes
// it, or until the dialog has gone.
struct ProgressWatch {
    std::shared_ptr<DialogView> view;
    win::Handle pipe;  // the channel's read end, owned by the thread
};

DWORD WINAPI ProgressThread(LPVOID pParam) {
    const std::unique_ptr<ProgressWatch> watch(static_cast<ProgressWatch*>(pParam));
    keelwin::ProgressReader reader;
    char bytes[kProgressChunkSize];
    DWORD got = 0;
    while (ReadFile(watch->pipe.get(), bytes, sizeof bytes, &got, nullptr) && got != 0) {
        const std::optional<int> permille = reader.Take(std::string_view(bytes, got));
        if (permille && !watch->view->ShowProgress(*permille)) break;
    }
    return 0;
}

std::wstring FileSystemName(std::u16string_view folder, std::u16string_view file) {
    return ToWide(folder) + L"\\" + ToWide(file);
}

// The share files a restore would read, as the file system has them
// (relative to the working folder).
keelwin::ShareFolderView DiskView() {
    keelwin::ShareFolderView disk;
    disk.holds = [](std::u16string_view folder, std::u16string_view file) {
        const DWORD attributes = GetFileAttributesW(FileSystemName(folder, file).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    };
    disk.filesIn = [](std::u16string_view folder) {
        std::vector<std::u16string> names;
        WIN32_FIND_DATAW found;
        const win::FindHandle search(FindFirstFileW(FileSystemName(folder, u"*").c_str(), &found));
        if (!search) return names;
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(ToU16(found.cFileName));
        } while (FindNextFileW(search.get(), &found));
        return names;
    };
    return disk;
}

// The last change of an existing file (not a folder) as the user's settings
// write a short date and a time, or nothing when there is no such file.
std::optional<std::wstring> ChangedOf(const std::wstring& name) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::nullopt;
    SYSTEMTIME utc, local;
    if (!FileTimeToSystemTime(&data.ftLastWriteTime, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        return std::wstring();
    wchar_t date[128] = L"", time[128] = L"";
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, 128);
    GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &local, nullptr, time, 128);
    return std::wstring(date) + L" " + time;
}

enum class Checked { Start, DoNotStart };

// What the user must know or decide before the tool starts: a split whose
// share folders would meet an earlier protection's is not started (it would
// fail after making the folders it could); a restore that would replace an
// existing file asks first. Also gives the file the run is about, for the
// question on closing.
Checked CheckBeforeStart(DialogView& view, keelwin::Operation operation, const std::u16string& name,
                         std::u16string& about) {
    if (operation == keelwin::Operation::Protect) {
        about = name;
        for (const std::u16string& folder : keelwin::ShareFolderNames(name)) {
            if (GetFileAttributesW(ToWide(folder).c_str()) == INVALID_FILE_ATTRIBUTES) continue;
            const std::u16string text = keelwin::ShareFolderExists(folder);
            view.ShowStatus(text);
            view.Ask(text, MB_OK | MB_ICONWARNING);
            return Checked::DoNotStart;
        }
        return Checked::Start;
    }
    const std::optional<std::u16string> restored = keelwin::RestoredFileName(name, DiskView());
    // A folder that is not a share folder: the tool says so itself.
    if (!restored) {
        about = name;
        return Checked::Start;
    }
    about = *restored;
    // A check writes nothing.
    if (operation == keelwin::Operation::Check) return Checked::Start;
    const std::optional<std::wstring> changed = ChangedOf(ToWide(*restored));
    if (!changed) return Checked::Start;
    const int answer = view.Ask(keelwin::ReplaceQuestion(*restored, ToU16(*changed)),
                                MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    return answer == IDYES ? Checked::Start : Checked::DoNotStart;
}

// A handle's value as the tool reads it from its environment.
std::wstring HandleNumber(HANDLE h) { return std::to_wstring(reinterpret_cast<std::uintptr_t>(h)); }

// A folder given on the command line as a full path: the tool runs in the
// target's folder, where a relative path would mean something else.
std::wstring FullPath(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    return full;
}

// One run of the share tool, from its start to its end.
struct ToolRun {
    enum class End {
        Ended,    // the tool ended by itself: exitCode, relay and report tell how
        Stopped,  // the user stopped it: the dialog is to close
        Gone,     // the dialog has gone: nothing more to show
        Failed,   // it could not be started: error is the reported error
    } end = End::Ended;
    DWORD exitCode = 0;
    DWORD error = 0;
    keelwin::LineRelay relay;
    keelwin::ShareReport report;
};

ToolRun RunOnce(const RunnerInputs& in, const std::shared_ptr<DialogView>& view, const std::wstring& toolPath,
                const std::u16string& question, void* buffer) {
    ToolRun run;
    const auto failed = [&run](DWORD error) {
        run.end = ToolRun::End::Failed;
        run.error = error;
        return std::move(run);
    };

    // The tool's output and error go into one pipe; its input is a pipe that
    // nothing is ever written into; its progress reports go into a third.
    // Only the tool's ends are inherited.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    win::Pipe output, input, progress;
    if (!output.Create(&inherit)) return failed(ReportLastError(L"CreatePipe"));
    if (!SetHandleInformation(output.read.get(), HANDLE_FLAG_INHERIT, 0))
        return failed(ReportLastError(L"SetHandleInformation"));
    if (!input.Create(&inherit)) return failed(ReportLastError(L"CreatePipe"));
    if (!SetHandleInformation(input.write.get(), HANDLE_FLAG_INHERIT, 0))
        return failed(ReportLastError(L"SetHandleInformation"));
    if (!progress.Create(&inherit)) return failed(ReportLastError(L"CreatePipe"));
    if (!SetHandleInformation(progress.read.get(), HANDLE_FLAG_INHERIT, 0))
        return failed(ReportLastError(L"SetHandleInformation"));

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = input.read.get();
    startup.hStdOutput = output.write.get();
    startup.hStdError = output.write.get();

    keelwin::RunControl& control = in.link->Control();
    // The dialog has gone meanwhile: nobody would see the run.
    if (!control.BeginRun(question)) {
        run.end = ToolRun::End::Gone;
        return run;
    }

    // The two channels that only the front-end gives the tool: where to
    // report its progress, and the event that asks it to stop.
    SetEnvironmentVariableW(L"VESKPROGRESS", HandleNumber(progress.write.get()).c_str());
    SetEnvironmentVariableW(L"VESKSTOP", HandleNumber(in.link->StopEvent()).c_str());

    std::wstring commandLine = L"\"" + toolPath + L"\"";
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(toolPath.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &started)) {
        const DWORD error = GetLastError();
        control.EndRun();
        SetLastError(error);
        return failed(ReportLastError(L"CreateProcess", toolPath + L"\n" + ToWide(keelwin::kReinstallAdvice)));
    }
    win::Process tool(started);

    // With our copies of the tool's ends closed, the output pipe and the
    // progress channel end when the tool does.
    output.write.reset();
    input.read.reset();
    progress.write.reset();

    auto watch = std::make_unique<ProgressWatch>(ProgressWatch{view, std::move(progress.read)});
    win::Handle watcher(CreateThread(nullptr, 0, ProgressThread, watch.get(), 0, nullptr));
    // Without the thread the bar keeps measuring activity.
    if (watcher) watch.release();

    auto* bytes = static_cast<char*>(buffer);
    DWORD got = 0;
    const auto tellReport = [&run](const std::u16string& grown) {
        // Each complete line's message, for what the run says about its shares.
        for (std::size_t start = 0; start < grown.size();) {
            const std::size_t end = grown.find(u"\r\n", start);
            run.report.Take(std::u16string_view(grown).substr(start, end - start));
            start = end + 2;
        }
    };
    while (ReadFile(output.read.get(), bytes, kChunkSize, &got, nullptr) && got != 0) {
        const std::u16string grown = run.relay.Take(std::string_view(bytes, got));
        tellReport(grown);
        // The dialog has gone (its closing asked the tool to stop): nobody
        // reads on. The tool ignores its output going nowhere.
        if (!view->ShowRead(grown, run.relay)) {
            run.end = ToolRun::End::Gone;
            return run;
        }
    }
    const std::u16string rest = run.relay.Finish();
    tellReport(rest);
    if (!view->ShowRead(rest, run.relay)) {
        run.end = ToolRun::End::Gone;
        return run;
    }

    WaitForSingleObject(tool.process.get(), INFINITE);
    GetExitCodeProcess(tool.process.get(), &run.exitCode);
    tool.process.reset();
    tool.thread.reset();
    // The channel has ended with the tool: the last report has been shown.
    if (watcher) WaitForSingleObject(watcher.get(), INFINITE);

    // Stopped at the user's wish: the tool has cleaned up.
    if (control.EndRun()) run.end = ToolRun::End::Stopped;
    return run;
}

DWORD RunTool(const RunnerInputs& in) {
    win::LocalMemory<void> work(LocalAlloc(LMEM_FIXED, kWorkBufferSize));
    if (!work) return ReportLastError(L"LocalAlloc");

    const DWORD attributes = GetFileAttributesW(in.targetPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return ReportLastError(L"GetFileAttributes", in.targetPath);
    const keelwin::Operation operation = in.check ? keelwin::Operation::Check
                                         : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? keelwin::Operation::Restore
                                                                                         : keelwin::Operation::Protect;

    // Further share folders, made full before the working folder changes.
    std::vector<std::u16string> shareFolders;
    for (const std::wstring& folder : in.shareFolders) shareFolders.push_back(ToU16(FullPath(folder)));

    // The tool works in the folder that holds the target; a failure to get
    // there is not reported (the tool then fails to find its target).
    const keelwin::TargetLocation where = keelwin::SplitTargetPath(ToU16(in.targetPath));
    if (where.changeFolder) SetCurrentDirectoryW(ToWide(where.folder).c_str());
    SetEnvironmentVariableW(L"VESKOPERATION", operation == keelwin::Operation::Check     ? L"CHECK"
                                              : operation == keelwin::Operation::Restore ? L"COMBINE"
                                                                                         : L"SPLIT");
    SetEnvironmentVariableW(L"VESKFILELIST", ToWide(where.name).c_str());

    win::RegistryKey key;
    const wchar_t* keyName = kFirstKey;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFirstKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS) {
        keyName = kSecondKey;
        const LSTATUS second = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSecondKey, 0, KEY_READ, key.put());
        if (second != ERROR_SUCCESS) {
            SetLastError(static_cast<DWORD>(second));
            return ReportLastError(L"RegOpenKeyEx", std::wstring(kRootName) + kFirstKey + L"\n" +
                                                        ToWide(keelwin::kReinstallAdvice));
        }
    }
    auto* text = static_cast<wchar_t*>(work.get());
    DWORD size = kRegistryReadSize;
    const LSTATUS queried = RegQueryValueExW(key.get(), L"InstallPath", nullptr, nullptr,
                                             static_cast<BYTE*>(work.get()), &size);
    key.reset();
    if (queried != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(queried));
        return ReportLastError(L"RegQueryValueEx", std::wstring(kRootName) + keyName + L"\\InstallPath\n" +
                                                       ToWide(keelwin::kReinstallAdvice));
    }
    // The value need not end with a zero character.
    const std::wstring installPath(text, wcsnlen(text, size / sizeof(wchar_t)));

    auto view = std::make_shared<DialogView>(in);
    std::u16string about;
    if (CheckBeforeStart(*view, operation, where.name, about) == Checked::DoNotStart) {
        // Nothing ran: a refused split leaves its reason in view; a restore
        // the user declined leaves nothing to show.
        if (operation != keelwin::Operation::Protect) view->Finish();
        return 0;
    }

    const std::wstring toolPath = installPath + L"\\Duonel.exe";
    const std::u16string question = keelwin::StopQuestion(operation, about);
    // The folder picker is one of the shell's dialogs.
    const win::ComApartment apartment;
    for (int asked = 0;;) {
        // Only a restore and a check look for shares; the front-end alone
        // decides which further folders the tool gets.
        const std::wstring listed = ToWide(keelwin::JoinShareFolders(shareFolders));
        SetEnvironmentVariableW(L"VESKSHAREFOLDERS",
                                operation == keelwin::Operation::Protect || listed.empty() ? nullptr : listed.c_str());
        const ToolRun run = RunOnce(in, view, toolPath, question, work.get());
        if (run.end == ToolRun::End::Failed) return run.error;
        if (run.end == ToolRun::End::Gone) return 0;
        if (run.end == ToolRun::End::Stopped) {
            view->Finish();
            return 0;
        }
        if (operation != keelwin::Operation::Protect &&
            keelwin::ShouldAskForAnotherShare(run.exitCode != 0, run.report, asked)) {
            ++asked;
            const std::u16string request = keelwin::AnotherShareRequest(about);
            view->ShowEnd(run.exitCode, run.relay);
            if (!view->ShowStatus(request)) return 0;
            if (const std::optional<std::wstring> folder = view->PickFolder(request)) {
                shareFolders.push_back(ToU16(*folder));
                if (!view->ShowNewRun()) return 0;
                continue;
            }
        }
        view->ShowOutcome(run.exitCode, operation, run.relay, run.report, where.name, about);
        return 0;
    }
}

}  // namespace

DWORD WINAPI ToolRunnerThread(LPVOID pParam) {
    const std::unique_ptr<const RunnerInputs> in(static_cast<const RunnerInputs*>(pParam));
    return RunTool(*in);
}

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
        const std::wstring text = std::wstring(display.get()) + details;
        MessageBoxW(nullptr, text.c_str(), L"Error", MB_OK | MB_ICONERROR);
    }
    return dw;
}
