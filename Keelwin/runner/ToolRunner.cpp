#include "runner/ToolRunner.h"

#include "RunnerLink.h"
#include "RunnerLogic.h"
#include "RunnerTexts.h"
#include "ShareNames.h"
#include "framework/Handles.h"
#include "runner/DialogView.h"
#include "runner/ErrorBox.h"
#include "runner/ToolLocation.h"
#include "runner/WideText.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr SIZE_T kWorkBufferSize = 0x4000;
constexpr DWORD kChunkSize = 4096;
constexpr DWORD kProgressChunkSize = 256;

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

// The folder picker opens where the tool works.
std::wstring CurrentFolder() {
    std::wstring folder(MAX_PATH, L'\0');
    folder.resize(GetCurrentDirectoryW(MAX_PATH, folder.data()));
    return folder;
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

    const ToolLocation tool = FindShareTool();
    if (tool.toolPath.empty()) return tool.error;

    auto view = std::make_shared<DialogView>(in);
    std::u16string about;
    if (CheckBeforeStart(*view, operation, where.name, about) == Checked::DoNotStart) {
        // Nothing ran: a refused split leaves its reason in view; a restore
        // the user declined leaves nothing to show.
        if (operation != keelwin::Operation::Protect) view->Finish();
        return 0;
    }

    const std::wstring& toolPath = tool.toolPath;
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
            if (const std::optional<std::wstring> folder = view->PickFolder(request, CurrentFolder())) {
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
