#include "runner/ToolRunner.h"

#include "EnvironmentBlock.h"
#include "RunnerLink.h"
#include "RunnerLogic.h"
#include "RunnerTexts.h"
#include "ShareNames.h"
#include "ShareReport.h"
#include "WorkingFolder.h"
#include "framework/Handles.h"
#include "runner/DialogView.h"
#include "runner/ErrorBox.h"
#include "runner/ToolLocation.h"
#include "runner/ToolProcess.h"
#include "runner/WideText.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A path made full as the system makes it, against the front-end's current
// folder: given on the command line, it means what it meant where the user
// typed it, while the tool runs elsewhere.
std::wstring FullPath(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    return full;
}

std::wstring CurrentFolder() {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(size, L'\0');
    const DWORD length = GetCurrentDirectoryW(size, folder.data());
    folder.resize(length < size ? length : 0);
    return folder;
}

// The folder the tool works in, as a full path: the target's, or, for a
// target named without a folder, the front-end's current one. Nothing is
// started in a folder Windows would refuse or that is no folder: the user
// is told which, and why; the path is then empty and error says what was
// shown.
struct WorkingFolder {
    std::wstring path;
    DWORD error = 0;
};

WorkingFolder FindWorkingFolder(const keelwin::TargetLocation& where) {
    const std::wstring folder = where.changeFolder ? FullPath(ToWide(where.folder)) : CurrentFolder();
    if (folder.empty()) return {{}, ReportLastError(L"GetCurrentDirectory")};
    // Wine takes longer folders than Windows does: the limit is judged
    // here rather than left to CreateProcessW.
    if (!keelwin::FitsAsCurrentFolder(ToU16(folder)))
        return {{},
                ReportError(ERROR_FILENAME_EXCED_RANGE,
                            L"The share tool cannot work in this folder: its path is longer than Windows allows (" +
                                std::to_wstring(keelwin::kLongestCurrentFolder - 1) + L" characters).\n" + folder)};
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {{}, ReportLastError(L"GetFileAttributes", folder)};
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return {{}, ReportError(ERROR_DIRECTORY, L"The share tool cannot work here: this is not a folder.\n" + folder)};
    return {folder, 0};
}

std::wstring InFolder(const std::wstring& folder, std::u16string_view name) {
    return ToWide(keelwin::PathInFolder(ToU16(folder), name));
}

// The share files a restore would read, as the file system has them in the
// working folder.
keelwin::ShareFolderView DiskView(const std::wstring& workingFolder) {
    keelwin::ShareFolderView disk;
    disk.holds = [workingFolder](std::u16string_view folder, std::u16string_view file) {
        const DWORD attributes =
            GetFileAttributesW(InFolder(workingFolder, std::u16string(folder) + u"\\" + std::u16string(file)).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    };
    disk.filesIn = [workingFolder](std::u16string_view folder) {
        std::vector<std::u16string> names;
        WIN32_FIND_DATAW found;
        const win::FindHandle search(
            FindFirstFileW(InFolder(workingFolder, std::u16string(folder) + u"\\*").c_str(), &found));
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
std::optional<std::wstring> ChangedOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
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
Checked CheckBeforeStart(DialogView& view, keelwin::Operation operation, const std::wstring& workingFolder,
                         const std::u16string& name, std::u16string& about) {
    if (operation == keelwin::Operation::Protect) {
        about = name;
        for (const std::u16string& folder : keelwin::ShareFolderNames(name)) {
            if (GetFileAttributesW(InFolder(workingFolder, folder).c_str()) == INVALID_FILE_ATTRIBUTES) continue;
            const std::u16string text = keelwin::ShareFolderExists(folder);
            view.ShowStatus(text);
            view.Ask(text, MB_OK | MB_ICONWARNING);
            return Checked::DoNotStart;
        }
        return Checked::Start;
    }
    const std::optional<std::u16string> restored = keelwin::RestoredFileName(name, DiskView(workingFolder));
    // A folder that is not a share folder: the tool says so itself.
    if (!restored) {
        about = name;
        return Checked::Start;
    }
    about = *restored;
    // A check writes nothing.
    if (operation == keelwin::Operation::Check) return Checked::Start;
    const std::optional<std::wstring> changed = ChangedOf(InFolder(workingFolder, *restored));
    if (!changed) return Checked::Start;
    const int answer = view.Ask(keelwin::ReplaceQuestion(*restored, ToU16(*changed)),
                                MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    return answer == IDYES ? Checked::Start : Checked::DoNotStart;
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

// What every run of one target starts the tool with.
struct Launch {
    std::wstring toolPath;
    std::wstring folder;
    std::vector<keelwin::VariableChange> variables;
};

ToolRun RunOnce(const RunnerInputs& in, const std::shared_ptr<DialogView>& view, const Launch& launch,
                const std::u16string& question) {
    ToolRun run;
    const auto failed = [&run](DWORD error) {
        run.end = ToolRun::End::Failed;
        run.error = error;
        return std::move(run);
    };

    ToolProcess tool;
    if (const DWORD error = tool.Prepare(launch.variables, in.link->StopEvent())) return failed(error);

    keelwin::RunControl& control = in.link->Control();
    // The dialog has gone meanwhile: nobody would see the run.
    if (!control.BeginRun(question)) {
        run.end = ToolRun::End::Gone;
        return run;
    }
    if (!tool.Start(launch.toolPath, launch.folder)) {
        const DWORD error = GetLastError();
        control.EndRun();
        SetLastError(error);
        return failed(ReportLastError(L"CreateProcess", launch.toolPath + L"\n" + ToWide(keelwin::kReinstallAdvice)));
    }
    // Without the thread the bar keeps measuring activity.
    tool.WatchProgress([view](int permille) { return view->ShowProgress(permille); });

    for (std::string_view piece; !(piece = tool.ReadOutput()).empty();) {
        const std::u16string grown = run.relay.Take(piece);
        // Each complete line's message, for what the run says about its shares.
        run.report.TakeLog(grown);
        // The dialog has gone (its closing asked the tool to stop): nobody
        // reads on. The tool ignores its output going nowhere.
        if (!view->ShowRead(grown, run.relay)) {
            run.end = ToolRun::End::Gone;
            return run;
        }
    }
    const std::u16string rest = run.relay.Finish();
    run.report.TakeLog(rest);
    if (!view->ShowRead(rest, run.relay)) {
        run.end = ToolRun::End::Gone;
        return run;
    }

    run.exitCode = tool.WaitForEnd();
    // Stopped at the user's wish: the tool has cleaned up.
    if (control.EndRun()) run.end = ToolRun::End::Stopped;
    return run;
}

DWORD RunTool(const RunnerInputs& in) {
    const DWORD attributes = GetFileAttributesW(in.targetPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return ReportLastError(L"GetFileAttributes", in.targetPath);
    const keelwin::Operation operation = in.check ? keelwin::Operation::Check
                                         : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? keelwin::Operation::Restore
                                                                                         : keelwin::Operation::Protect;

    std::vector<std::u16string> shareFolders;
    for (const std::wstring& folder : in.shareFolders) shareFolders.push_back(ToU16(FullPath(folder)));

    // The tool works in the folder that holds the target, under the
    // target's name there.
    const keelwin::TargetLocation where = keelwin::SplitTargetPath(ToU16(in.targetPath));
    const WorkingFolder folder = FindWorkingFolder(where);
    if (folder.path.empty()) return folder.error;

    const ToolLocation tool = FindShareTool();
    if (tool.toolPath.empty()) return tool.error;

    auto view = std::make_shared<DialogView>(in);
    std::u16string about;
    if (CheckBeforeStart(*view, operation, folder.path, where.name, about) == Checked::DoNotStart) {
        // Nothing ran: a refused split leaves its reason in view; a restore
        // the user declined leaves nothing to show.
        if (operation != keelwin::Operation::Protect) view->Finish();
        return 0;
    }

    const std::u16string question = keelwin::StopQuestion(operation, about);
    // The folder picker is one of the shell's dialogs.
    const win::ComApartment apartment;
    for (int asked = 0;;) {
        // Only a restore and a check look for shares; the front-end alone
        // decides which further folders the tool gets, whatever its own
        // environment holds.
        const std::u16string listed = keelwin::JoinShareFolders(shareFolders);
        const Launch launch{
            tool.toolPath,
            folder.path,
            {{u"VESKOPERATION", operation == keelwin::Operation::Check     ? u"CHECK"
                                : operation == keelwin::Operation::Restore ? u"COMBINE"
                                                                           : u"SPLIT"},
             {u"VESKFILELIST", where.name},
             {u"VESKSHAREFOLDERS", operation == keelwin::Operation::Protect || listed.empty()
                                       ? std::nullopt
                                       : std::optional<std::u16string>(listed)}}};
        const ToolRun run = RunOnce(in, view, launch, question);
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
            if (const std::optional<std::wstring> picked = view->PickFolder(request, folder.path)) {
                shareFolders.push_back(ToU16(*picked));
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
