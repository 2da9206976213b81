#include "runner/ToolRunner.h"

#include "EnvironmentBlock.h"
#include "ErrorBoxes.h"
#include "OutcomeBoxes.h"
#include "RunnerLink.h"
#include "RunnerLogic.h"
#include "RunnerTexts.h"
#include "ShareNames.h"
#include "ShareReport.h"
#include "WorkingFolder.h"
#include "framework/Handles.h"
#include "runner/DialogView.h"
#include "runner/ErrorBox.h"
#include "runner/PlacesWindow.h"
#include "runner/Ticker.h"
#include "runner/ToolLocation.h"
#include "runner/ToolProcess.h"
#include "runner/WideText.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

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

WorkingFolder FindWorkingFolder(HWND owner, const keelwin::TargetLocation& where) {
    const std::wstring folder = where.changeFolder ? FullFolderPath(ToWide(where.folder)) : CurrentFolder();
    if (folder.empty()) {
        const DWORD error = GetLastError();
        return {{}, ReportProblem(owner, keelwin::Problem::FolderUnusable, ToWide(where.folder),
                                  L"GetCurrentDirectory", error)};
    }
    // Wine takes longer folders than Windows does: the limit is judged
    // here rather than left to CreateProcessW.
    if (!keelwin::FitsAsCurrentFolder(ToU16(folder)))
        return {{}, ReportProblem(owner, keelwin::Problem::FolderTooLong, folder, nullptr, ERROR_FILENAME_EXCED_RANGE)};
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return {{}, ReportProblem(owner, keelwin::Problem::FolderUnusable, folder, L"GetFileAttributes", error)};
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return {{}, ReportProblem(owner, keelwin::Problem::FolderUnusable, folder, nullptr, ERROR_DIRECTORY)};
    return {folder, 0};
}

std::wstring InFolder(const std::wstring& folder, std::u16string_view name) {
    return ToWide(keelwin::PathInFolder(ToU16(folder), name));
}

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The share files a restore would read, as the file system has them in the
// working folder.
keelwin::ShareFolderView DiskView(const std::wstring& workingFolder) {
    keelwin::ShareFolderView disk;
    disk.holds = [workingFolder](std::u16string_view folder, std::u16string_view file) {
        return IsFile(InFolder(workingFolder, std::u16string(folder) + u"\\" + std::u16string(file)));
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

// The share files in folders the user chose, by their full paths.
keelwin::ShareFolderView ChosenView() {
    keelwin::ShareFolderView disk;
    disk.holds = [](std::u16string_view folder, std::u16string_view file) {
        return IsFile(ToWide(keelwin::PathInFolder(folder, file)));
    };
    disk.filesIn = [](std::u16string_view) { return std::vector<std::u16string>(); };
    return disk;
}

std::uint64_t SizeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The size the run's rate is measured by: the file a protection reads, or a
// file share of the folder a restore or a check starts from (as large as the
// file); 0 when there is none to go by.
std::uint64_t SizeForRate(keelwin::Operation operation, const std::wstring& workingFolder, const std::u16string& name) {
    if (operation == keelwin::Operation::Protect) return SizeOf(InFolder(workingFolder, name));
    for (const std::u16string& file : DiskView(workingFolder).filesIn(name))
        if (file.starts_with(u"F")) return SizeOf(InFolder(workingFolder, name + u"\\" + file));
    return 0;
}

// The share folders of a protection of the named file that are there.
std::vector<std::u16string> ShareFoldersThere(const std::wstring& workingFolder, const std::u16string& name) {
    std::vector<std::u16string> there;
    for (const std::u16string& folder : keelwin::ShareFolderNames(name))
        if (GetFileAttributesW(InFolder(workingFolder, folder).c_str()) != INVALID_FILE_ATTRIBUTES)
            there.push_back(folder);
    return there;
}

// The share folders of a protection to three places that are there: share
// folder n in place n, by its full path.
std::vector<std::u16string> PlacedFoldersThere(const std::vector<std::wstring>& places, const std::u16string& name) {
    std::vector<std::u16string> there;
    const std::array<std::u16string, 3> names = keelwin::ShareFolderNames(name);
    for (std::size_t n = 0; n < places.size() && n < names.size(); ++n) {
        const std::wstring folder = InFolder(places[n], names[n]);
        if (GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES) there.push_back(ToU16(folder));
    }
    return there;
}

// The file a run is about: the one a protection protects, or the one a
// restore or a check of the named share folder would write (for a folder
// that is no share folder, its own name: the tool then says what is wrong).
std::u16string AboutName(keelwin::Operation operation, const std::wstring& workingFolder, const std::u16string& name) {
    if (operation == keelwin::Operation::Protect) return name;
    return keelwin::RestoredFileName(name, DiskView(workingFolder)).value_or(name);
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
// existing file asks first.
Checked CheckBeforeStart(DialogView& view, keelwin::Operation operation, const std::wstring& workingFolder,
                         const std::vector<std::wstring>& places, const std::u16string& name,
                         const std::u16string& about) {
    if (operation == keelwin::Operation::Protect) {
        const std::vector<std::u16string> there =
            places.empty() ? ShareFoldersThere(workingFolder, name) : PlacedFoldersThere(places, name);
        if (there.empty()) return Checked::Start;
        view.Ask(keelwin::ShareFolderExists(there.front()), MB_OK | MB_ICONWARNING);
        return Checked::DoNotStart;
    }
    // A check writes nothing, and a repair never writes the file; a folder
    // that is no share folder writes nothing either (the tool says so
    // itself).
    if (operation == keelwin::Operation::Check || operation == keelwin::Operation::Repair ||
        !keelwin::RestoredFileName(name, DiskView(workingFolder)))
        return Checked::Start;
    const std::optional<std::wstring> changed = ChangedOf(InFolder(workingFolder, about));
    if (!changed) return Checked::Start;
    const int answer = view.Ask(keelwin::ReplaceQuestion(about, ToU16(*changed)),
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

ToolRun RunOnce(const RunnerInputs& in, const std::shared_ptr<DialogView>& view, const Launch& launch) {
    ToolRun run;
    const auto failed = [&run](DWORD error) {
        run.end = ToolRun::End::Failed;
        run.error = error;
        return std::move(run);
    };

    ToolProcess tool;
    if (const DWORD error = tool.Prepare(launch.variables, in.link->StopEvent(), in.dialog)) return failed(error);

    keelwin::RunControl& control = in.link->Control();
    // The dialog has gone meanwhile: nobody would see the run.
    if (!control.BeginRun(view->Question())) {
        run.end = ToolRun::End::Gone;
        return run;
    }
    if (!tool.Start(launch.toolPath, launch.folder)) {
        const DWORD error = GetLastError();
        control.EndRun();
        return failed(ReportProblem(in.dialog, keelwin::Problem::ToolNotStarted, launch.toolPath, L"CreateProcess",
                                    error));
    }
    view->ShowStart();
    // Without the thread the bar keeps its marquee.
    tool.WatchProgress([view](int permille) { return view->ShowProgress(permille); });
    // The times move on while the tool pauses or writes its lines.
    const Ticker clock([view] { return view->ShowTime(); }, 500);

    for (std::string_view piece; !(piece = tool.ReadOutput()).empty();) {
        const std::u16string grown = run.relay.Take(piece);
        // Each complete line's message, for what the run says about its shares.
        run.report.TakeLog(grown);
        // The dialog has gone (its closing asked the tool to stop): nobody
        // reads on. The tool ignores its output going nowhere.
        if (!view->ShowRead(grown)) {
            run.end = ToolRun::End::Gone;
            return run;
        }
    }
    const std::u16string rest = run.relay.Finish();
    run.report.TakeLog(rest);
    if (!view->ShowRead(rest)) {
        run.end = ToolRun::End::Gone;
        return run;
    }

    run.exitCode = tool.WaitForEnd();
    // Stopped at the user's wish: the tool has cleaned up.
    if (control.EndRun()) run.end = ToolRun::End::Stopped;
    return run;
}

// Asks for the folder of another share until the one chosen holds a share
// of the set, or share folders of it; the folders the tool is to look in,
// or nothing when the user cancelled.
std::optional<std::vector<std::u16string>> PickShareFolders(DialogView& view, const std::wstring& workingFolder,
                                                            const std::u16string& name, const std::u16string& about) {
    for (;;) {
        const std::optional<std::wstring> picked = view.PickFolder(keelwin::PickerTitle(about), workingFolder);
        if (!picked) return std::nullopt;
        std::vector<std::u16string> folders = keelwin::FoldersWithSharesOf(ToU16(*picked), name, about, ChosenView());
        if (!folders.empty()) return folders;
        view.Ask(keelwin::NoShareThere(ToU16(*picked), about, name), MB_OK | MB_ICONWARNING);
    }
}

DWORD RunTool(const RunnerInputs& in) {
    auto view = std::make_shared<DialogView>(in);
    // A run that cannot begin ends with its box; then the dialog closes.
    const auto cannotBegin = [&view](DWORD error) {
        view->Finish();
        return error;
    };

    const DWORD attributes = GetFileAttributesW(in.targetPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return cannotBegin(ReportProblem(in.dialog, keelwin::TargetProblem(error), in.targetPath,
                                         L"GetFileAttributes", error));
    }
    // A check's box may offer a repair, which then runs in its place.
    keelwin::Operation operation = in.check                                     ? keelwin::Operation::Check
                                   : in.repair                                  ? keelwin::Operation::Repair
                                   : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? keelwin::Operation::Restore
                                                                                : keelwin::Operation::Protect;
    // Places are for a protection; a folder given with them is restored as
    // without.
    const std::vector<std::wstring> places =
        operation == keelwin::Operation::Protect ? in.places : std::vector<std::wstring>();

    std::vector<std::u16string> shareFolders;
    for (const std::wstring& folder : in.shareFolders) shareFolders.push_back(ToU16(FullFolderPath(folder)));

    // The tool works in the folder that holds the target, under the
    // target's name there.
    const keelwin::TargetLocation where = keelwin::SplitTargetPath(ToU16(in.targetPath));
    const WorkingFolder folder = FindWorkingFolder(in.dialog, where);
    if (folder.path.empty()) return cannotBegin(folder.error);
    const std::u16string about = AboutName(operation, folder.path, where.name);
    const std::uint64_t sizeForRate = SizeForRate(operation, folder.path, where.name);
    if (!view->ShowRun(operation, about, sizeForRate)) return 0;

    const ToolLocation tool = FindShareTool(in.dialog);
    if (tool.toolPath.empty()) return cannotBegin(tool.error);

    if (CheckBeforeStart(*view, operation, folder.path, places, where.name, about) == Checked::DoNotStart)
        return cannotBegin(0);

    // The folder picker is one of the shell's dialogs.
    const win::ComApartment apartment;
    for (int asked = 0;;) {
        // A restore, a check and a repair look for shares in the further
        // folders; a protection to three places makes its share folders in
        // the places. The front-end alone decides which folders the tool
        // gets, whatever its own environment holds.
        std::vector<std::u16string> placed;
        for (const std::wstring& place : places) placed.push_back(ToU16(place));
        const std::u16string listed =
            keelwin::JoinShareFolders(operation == keelwin::Operation::Protect ? placed : shareFolders);
        const Launch launch{
            tool.toolPath,
            folder.path,
            {{u"VESKOPERATION", operation == keelwin::Operation::Check     ? u"CHECK"
                                : operation == keelwin::Operation::Repair  ? u"REPAIR"
                                : operation == keelwin::Operation::Restore ? u"COMBINE"
                                                                           : u"SPLIT"},
             {u"VESKFILELIST", where.name},
             {u"VESKSHAREFOLDERS", listed.empty() ? std::nullopt : std::optional<std::u16string>(listed)}}};
        const ToolRun run = RunOnce(in, view, launch);
        if (run.end == ToolRun::End::Failed) return cannotBegin(run.error);
        if (run.end == ToolRun::End::Gone) return 0;
        // A stop that came when the work was done changes nothing: the
        // outcome is told as it is. Otherwise the dialog closes, after
        // naming the share folders a protection stopped late leaves.
        if (run.end == ToolRun::End::Stopped && run.exitCode != 0) {
            if (operation == keelwin::Operation::Protect) {
                const std::vector<std::u16string> left =
                    places.empty() ? ShareFoldersThere(folder.path, where.name) : PlacedFoldersThere(places, where.name);
                if (!left.empty()) view->ShowBox(keelwin::StoppedBox(about, ToU16(folder.path), left));
            }
            view->Finish();
            return 0;
        }
        if (operation != keelwin::Operation::Protect &&
            keelwin::ShouldAskForAnotherShare(run.exitCode != 0, run.report, asked)) {
            ++asked;
            if (!view->ShowWaiting(keelwin::AnotherShareRequest(about))) return 0;
            if (const auto picked = PickShareFolders(*view, folder.path, where.name, about)) {
                shareFolders.insert(shareFolders.end(), picked->begin(), picked->end());
                if (!view->ShowRun(operation, about, sizeForRate)) return 0;
                continue;
            }
        }
        const std::u16string wf = ToU16(folder.path);
        const keelwin::RunEnd end =
            operation == keelwin::Operation::Protect && !places.empty()
                ? keelwin::ProtectToPlacesEnd(run.exitCode, run.report, run.relay.Latest(), about, wf, placed,
                                              run.exitCode != 0 ? PlacedFoldersThere(places, where.name)
                                                                : std::vector<std::u16string>())
            : operation == keelwin::Operation::Protect
                ? keelwin::ProtectEnd(run.exitCode, run.report, run.relay.Latest(), about, wf,
                                      run.exitCode != 0 ? ShareFoldersThere(folder.path, where.name)
                                                        : std::vector<std::u16string>())
            : operation == keelwin::Operation::Restore
                ? keelwin::RestoreEnd(run.exitCode, run.report, run.relay.Latest(), about, where.name, wf)
            : operation == keelwin::Operation::Repair
                ? keelwin::RepairEnd(run.exitCode, run.report, run.relay.Latest(), about, where.name, wf)
                : keelwin::CheckEnd(run.exitCode, run.report, run.relay.Latest(), about);
        if (!view->ShowEnd(end)) return 0;
        // The check's box offers a repair of the set it found damaged: it
        // runs in this dialog, with the folders the check looked in.
        if (view->ShowBox(end.box) && operation == keelwin::Operation::Check) {
            operation = keelwin::Operation::Repair;
            if (!view->ShowRun(operation, about, sizeForRate)) return 0;
            continue;
        }
        return 0;
    }
}

}  // namespace

DWORD WINAPI ToolRunnerThread(LPVOID pParam) {
    const std::unique_ptr<const RunnerInputs> in(static_cast<const RunnerInputs*>(pParam));
    return RunTool(*in);
}
