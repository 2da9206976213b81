#include "runner/ToolRunner.h"
#include "framework/FullPath.h"
#include "framework/Handles.h"
#include "framework/WideText.h"
#include "logic/EnvironmentBlock.h"
#include "logic/ErrorBoxes.h"
#include "logic/OutcomeBoxes.h"
#include "logic/RestorePlace.h"
#include "logic/RunnerLogic.h"
#include "logic/RunnerTexts.h"
#include "logic/ShareNames.h"
#include "logic/ShareReport.h"
#include "logic/SharePlaces.h"
#include "logic/AsciiCase.h"
#include "logic/WorkingFolder.h"
#include "messages/operations.h"
#include "messages/variables.h"
#include "runner/DialogView.h"
#include "runner/RestorePlaces.h"
#include "runner/RunnerLink.h"
#include "runner/Ticker.h"
#include "runner/ToolLocation.h"
#include "runner/ToolProcess.h"
#include "shareset/names.h"
#include "shareset/set_lock.h"
#include "shareset/shape.h"
#include "views/ErrorBox.h"
#include "views/PlacesWindow.h"

#include <cstdint>
#include <expected>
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
std::uint64_t SizeForRate(messages::Operation operation, const std::wstring& workingFolder,
                          const std::u16string& name) {
    if (messages::rowOf(operation).target == messages::Target::File) return SizeOf(InFolder(workingFolder, name));
    for (const std::u16string& file : DiskView(workingFolder).filesIn(name))
        if (keelwin::KindOfShareFile(file) == share_set::Kind::File)
            return SizeOf(InFolder(workingFolder, name + u"\\" + file));
    return 0;
}

// The file a run is about: the one a protection protects, or the one a
// restore or a check of the named share folder would write (for a folder
// that is no share folder, its own name: the tool then says what is wrong).
std::u16string AboutName(const share_set::Shape& shape, messages::Operation operation,
                         const std::wstring& workingFolder, const std::u16string& name) {
    if (messages::rowOf(operation).target == messages::Target::File) return name;
    return keelwin::RestoredFileName(shape, name, DiskView(workingFolder)).value_or(name);
}

// A time of the file system as the user's settings write a short date and a
// time; empty when it cannot be told.
std::wstring ShownTime(const FILETIME& time) {
    SYSTEMTIME utc, local;
    if (!FileTimeToSystemTime(&time, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return {};
    wchar_t date[128] = L"", clock[128] = L"";
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, 128);
    GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &local, nullptr, clock, 128);
    return std::wstring(date) + L" " + clock;
}

// The last change of an existing file (not a folder) as the user's settings
// write a short date and a time, or nothing when there is no such file.
std::optional<std::wstring> ChangedOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::nullopt;
    return ShownTime(data.ftLastWriteTime);
}

// When a protection was made, as far as its share folders tell: the oldest
// last change of a share file in them (a repair makes newer ones; a copy
// keeps the time). Empty when none tells.
std::wstring ProtectedWhen(const std::vector<std::wstring>& shareFolders) {
    std::optional<ULONGLONG> oldest;
    FILETIME oldestTime{};
    for (const std::wstring& folder : shareFolders) {
        WIN32_FIND_DATAW found;
        const win::FindHandle search(FindFirstFileW((folder + L"\\*").c_str(), &found));
        if (!search) continue;
        do {
            const std::u16string name = ToU16(found.cFileName);
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !keelwin::KindOfShareFile(name) ||
                name.find(share_set::names::replacedEnding<char16_t>(1)) != std::u16string::npos)
                continue;
            const ULONGLONG t = (static_cast<ULONGLONG>(found.ftLastWriteTime.dwHighDateTime) << 32) |
                                found.ftLastWriteTime.dwLowDateTime;
            if (!oldest || t < *oldest) {
                oldest = t;
                oldestTime = found.ftLastWriteTime;
            }
        } while (FindNextFileW(search.get(), &found));
    }
    return oldest ? ShownTime(oldestTime) : std::wstring();
}

// What every run for one target works with, settled before the tool first
// starts.
struct Job {
    // A check's box may offer a repair, which then runs in its place.
    messages::Operation operation;
    // The shape of the set the run makes or works on: the default, the one
    // shape there is so far.
    share_set::Shape shape = share_set::kDefaultShape;
    // The tool works in the folder that holds the target (a full path),
    // under the target's name there.
    keelwin::TargetLocation where;
    std::wstring folder;
    // The file the run is about, and the size its rate is measured by.
    std::u16string about;
    std::uint64_t sizeForRate = 0;
    // A protection to places of the user's choice: the folders share
    // folders 1, 2, ... are made in; else empty.
    std::vector<std::wstring> places;
    // Further folders to look for shares in, full paths; the folder picker
    // adds to them.
    std::vector<std::u16string> shareFolders;
    // A restore into a folder the user chose (a full path); empty: beside
    // the share folder, in the working folder.
    std::wstring restoreTo;
    // A repair's places for the share folders it makes again, one each, in
    // the order of their numbers (full paths), chosen in the places window;
    // empty until a repair asked for them.
    std::vector<std::wstring> repairTo;
};

// The operation asked for, else the one the target calls for (a folder is
// restored, a file protected), with the target's place and the folders the
// user named. A target that cannot be looked at is reported: the error
// shown.
std::expected<Job, DWORD> DecideJob(const RunnerInputs& in) {
    const DWORD attributes = GetFileAttributesW(in.targetPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return std::unexpected(ReportProblem(in.controls.dialog, keelwin::TargetProblem(error), in.targetPath,
                                             L"GetFileAttributes", error));
    }
    Job job;
    job.operation = in.operation ? *in.operation
                    : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? messages::Operation::Combine
                                                                   : messages::Operation::Split;
    // Places are for a protection; a folder given with them is restored as
    // without.
    if (job.operation == messages::Operation::Split) job.places = in.places;
    for (const std::wstring& folder : in.shareFolders) job.shareFolders.push_back(ToU16(FullFolderPath(folder)));
    job.where = keelwin::SplitTargetPath(ToU16(in.targetPath));
    return job;
}

// The working folder, checked, and what the run is about there; or, when
// it cannot be worked in, the error shown.
std::expected<void, DWORD> SettleFolder(HWND owner, Job& job) {
    const WorkingFolder folder = FindWorkingFolder(owner, job.where);
    if (folder.path.empty()) return std::unexpected(folder.error);
    job.folder = folder.path;
    job.about = AboutName(job.shape, job.operation, job.folder, job.where.name);
    job.sizeForRate = SizeForRate(job.operation, job.folder, job.where.name);
    // A folder named with /with is taken as the picker takes one: a folder
    // that holds share folders of the set counts as each of them. One that
    // holds neither is passed on as it is, and the tool says what it finds.
    if (job.operation != messages::Operation::Split) {
        std::vector<std::u16string> folders;
        for (const std::u16string& given : job.shareFolders) {
            const std::vector<std::u16string> found =
                keelwin::FoldersWithSharesOf(job.shape, given, job.where.name, job.about, ChosenView());
            if (found.empty()) folders.push_back(given);
            else folders.insert(folders.end(), found.begin(), found.end());
        }
        job.shareFolders = std::move(folders);
    }
    return {};
}

// Where a protection's share folders go (full paths): beside the file, or
// share folder n in place n.
std::vector<std::wstring> ProtectionFolderPaths(const Job& job) {
    const std::vector<std::u16string> names = keelwin::ShareFolderNames(job.shape, job.where.name);
    std::vector<std::wstring> paths;
    for (std::size_t n = 0; n < names.size(); ++n)
        paths.push_back(InFolder(n < job.places.size() ? job.places[n] : job.folder, names[n]));
    return paths;
}

// A protection's places, as the portable logic takes them.
std::vector<std::u16string> PlacesOf(const Job& job) {
    std::vector<std::u16string> places;
    for (const std::wstring& place : job.places) places.push_back(ToU16(place));
    return places;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The share folders a protection has there now (full paths).
std::vector<std::u16string> ProtectionFoldersThere(const Job& job) {
    std::vector<std::u16string> there;
    for (const std::wstring& path : ProtectionFolderPaths(job))
        if (Exists(path)) there.push_back(ToU16(path));
    return there;
}

// The ending a replacement gives a share folder's name while it swaps the
// set (".new", ".ready", ".old"), as Win32 takes it.
std::wstring MarkEnding(share_set::Mark mark) { return share_set::names::markEnding<wchar_t>(mark); }

// Where a share folder of an earlier protection stands at this path, if it
// does: under its own name, or under a mark of a replacement that was
// interrupted once it was proven (the next update finishes that first).
std::optional<std::wstring> EarlierFolderAt(const std::wstring& path) {
    for (const std::wstring& ending :
         {std::wstring(), MarkEnding(share_set::Mark::Ready), MarkEnding(share_set::Mark::Old)})
        if (Exists(path + ending)) return path + ending;
    return std::nullopt;
}

// Whether an update left share folders under marked names.
bool ReplacementLeft(const Job& job) {
    for (const std::wstring& path : ProtectionFolderPaths(job))
        for (const share_set::Mark mark : {share_set::Mark::New, share_set::Mark::Ready, share_set::Mark::Old})
            if (Exists(path + MarkEnding(mark))) return true;
    return false;
}

enum class Checked { Start, DoNotStart };

// Whether share folders of an earlier protection found at these paths (each
// share folder n under its own name) are what a protection that did not
// finish leaves: a folder without both of its shares, and too few complete
// shares of a kind among them to restore the file. Complete share folders,
// however few, are a finished protection's (the others may have been moved
// away).
bool UnfinishedProtection(const Job& job, const std::vector<std::pair<int, std::wstring>>& found) {
    int keys = 0, files = 0;
    bool incomplete = false;
    for (const auto& [n, folder] : found) {
        const bool key = IsFile(InFolder(folder, share_set::shareFileName(share_set::Kind::Key, n, job.about)));
        const bool file = IsFile(InFolder(folder, share_set::shareFileName(share_set::Kind::File, n, job.about)));
        keys += key ? 1 : 0;
        files += file ? 1 : 0;
        incomplete = incomplete || !key || !file;
    }
    return incomplete && (keys < job.shape.threshold || files < job.shape.threshold);
}

// Whether another run holds the lock of a set this run would work on (the
// share tool holds it for its whole run; shareset/set_lock.h): then nothing
// is asked and nothing starts.
bool AnotherRunWorksOnTheSet(const Job& job) {
    const bool split = messages::rowOf(job.operation).target == messages::Target::File;
    std::vector<std::u16string> further = split ? PlacesOf(job) : job.shareFolders;
    for (const std::string& name : share_set::lockNamesOf<char16_t>(split, ToU16(job.folder), job.where.name, further)) {
        const win::Handle held(OpenMutexW(SYNCHRONIZE, FALSE, std::wstring(name.begin(), name.end()).c_str()));
        // One this user may not open is held all the same.
        if (held || GetLastError() == ERROR_ACCESS_DENIED) return true;
    }
    return false;
}

// The share folders of an earlier protection beside the file, after a
// protection to places elsewhere: they restore the earlier version alone.
std::vector<std::u16string> EarlierSetBeside(const Job& job) {
    std::vector<std::u16string> beside;
    const std::vector<std::u16string> names = keelwin::ShareFolderNames(job.shape, job.where.name);
    const std::vector<std::wstring> made = ProtectionFolderPaths(job);
    for (std::size_t n = 0; n < names.size(); ++n) {
        const std::wstring path = InFolder(job.folder, names[n]);
        if (Exists(path) && !keelwin::SameWithoutCase(ToU16(path), ToU16(made[n]))) beside.push_back(ToU16(path));
    }
    return beside;
}

// A protection over an earlier one: with all of its share folders there,
// the user is asked whether to replace it, and Replace makes the run
// an update; with only some there it cannot be replaced from here, and nothing
// starts (the box says why and what to do).
Checked CheckEarlierProtection(DialogView& view, Job& job) {
    std::vector<std::wstring> found;
    std::vector<std::pair<int, std::wstring>> unmarked;
    bool marked = false;
    int n = 0;
    for (const std::wstring& path : ProtectionFolderPaths(job)) {
        ++n;
        const std::optional<std::wstring> at = EarlierFolderAt(path);
        if (!at) continue;
        found.push_back(*at);
        if (*at == path) unmarked.emplace_back(n, path);
        else marked = true;
    }
    std::vector<std::u16string> there;
    for (const std::wstring& folder : found) there.push_back(ToU16(folder));
    if (there.empty()) return Checked::Start;
    // What a protection that did not finish left is replaced as it is: it
    // restores nothing, and an update takes its place.
    if (!marked && UnfinishedProtection(job, unmarked)) {
        if (view.ShowBox(keelwin::UnfinishedProtectionQuestion(job.about, there)) != BoxChoice::ProtectAgain)
            return Checked::DoNotStart;
        job.operation = messages::Operation::Update;
        return Checked::Start;
    }
    if (there.size() < static_cast<std::size_t>(job.shape.shares)) {
        view.ShowBox(keelwin::EarlierProtectionBox(job.shape, job.about, there));
        return Checked::DoNotStart;
    }
    if (view.ShowBox(keelwin::ReplaceProtectionQuestion(job.shape, job.about, ToU16(ProtectedWhen(found)), there)) !=
        BoxChoice::Replace)
        return Checked::DoNotStart;
    job.operation = messages::Operation::Update;
    return Checked::Start;
}

// Asks where to restore the file, in the folder dialog, which opens at the
// user's Documents folder, or failing that the user's own folder, where that
// is a safe place (else beside the share folder); false when the user
// cancelled.
bool PickRestoreFolder(DialogView& view, Job& job) {
    const std::optional<std::wstring> start = SafeDocumentsFolder();
    const std::optional<std::wstring> home = start ? start : SafeProfileFolder();
    const std::optional<std::wstring> picked =
        view.PickFolder(keelwin::RestoreToPickerTitle(job.about), home.value_or(job.folder));
    if (picked) job.restoreTo = *picked;
    return picked.has_value();
}

// Where a restore writes the file: into a folder the user chooses, when
// asked for; beside the share folder, unless that folder would expose the
// file (a removable drive, a folder a sync client uploads), in which case
// the user chooses first. DoNotStart when the user cancelled.
Checked ChooseRestoreFolder(DialogView& view, Job& job, bool ask) {
    if (ask) return PickRestoreFolder(view, job) ? Checked::Start : Checked::DoNotStart;
    const keelwin::PlaceJudgement judged = JudgeFolder(job.folder);
    if (judged.exposure == keelwin::Exposure::None) return Checked::Start;
    for (;;) {
        const std::optional<std::wstring> documents = SafeDocumentsFolder();
        const std::optional<std::u16string> offered =
            documents ? std::optional<std::u16string>(ToU16(*documents)) : std::nullopt;
        switch (view.ShowBox(keelwin::ExposedPlaceQuestion(job.about, judged, offered))) {
        case BoxChoice::RestoreToDocuments:
            job.restoreTo = *documents;
            return Checked::Start;
        case BoxChoice::RestoreHere: return Checked::Start;
        // A folder dialog cancelled asks again where to put the file.
        case BoxChoice::RestoreTo:
            if (PickRestoreFolder(view, job)) return Checked::Start;
            continue;
        default: return Checked::DoNotStart;
        }
    }
}

// What the user must know or decide before the tool starts: a protection
// over an earlier one's share folders is an update, if the user wants it
// (a split there would fail after making the folders it could); a restore
// chooses where its file goes and asks before it replaces an existing file
// (or restores it into another folder instead).
Checked CheckBeforeStart(DialogView& view, Job& job, bool askRestoreFolder) {
    // Another run on the set: whatever this one would ask about it may be
    // changing under it.
    if (AnotherRunWorksOnTheSet(job)) {
        const keelwin::RunEnd busy = keelwin::SetBusyEnd(job.about);
        view.ShowEnd(busy);
        view.ShowBox(busy.box);
        return Checked::DoNotStart;
    }
    if (job.operation == messages::Operation::Split) return CheckEarlierProtection(view, job);
    // Only a restore writes the file: a check writes nothing, and a repair
    // never writes the file; a folder that is no share folder writes nothing
    // either (the tool says so itself).
    if (job.operation != messages::Operation::Combine ||
        !keelwin::RestoredFileName(job.shape, job.where.name, DiskView(job.folder)))
        return Checked::Start;
    if (ChooseRestoreFolder(view, job, askRestoreFolder) == Checked::DoNotStart) return Checked::DoNotStart;
    // A file there already is replaced only when the user says so; restored
    // into another folder instead, that folder is looked at in turn.
    for (;;) {
        const std::wstring into = job.restoreTo.empty() ? job.folder : job.restoreTo;
        const std::optional<std::wstring> changed = ChangedOf(InFolder(into, job.about));
        if (!changed) return Checked::Start;
        switch (view.ShowBox(keelwin::ReplaceQuestion(job.about, ToU16(*changed),
                                                      job.restoreTo.empty() ? u"" : ToU16(job.restoreTo)))) {
        case BoxChoice::Replace: return Checked::Start;
        // The folder dialog cancelled, the question comes back.
        case BoxChoice::RestoreTo: PickRestoreFolder(view, job); continue;
        default: return Checked::DoNotStart;
        }
    }
}

// One run of the share tool, from its start to its end, on a set of that
// shape.
struct ToolRun {
    explicit ToolRun(const share_set::Shape& shape) : report(shape) {}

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
                const share_set::Shape& shape) {
    ToolRun run(shape);
    const auto failed = [&run](DWORD error) {
        run.end = ToolRun::End::Failed;
        run.error = error;
        return std::move(run);
    };

    ToolProcess tool;
    if (const DWORD error =
            tool.Prepare(launch.variables, in.link->StopEvent(), in.link->GoEvent(), in.controls.dialog))
        return failed(error);

    keelwin::RunControl& control = in.link->Control();
    // The dialog has gone meanwhile: nobody would see the run.
    if (!control.BeginRun(view->Question())) {
        run.end = ToolRun::End::Gone;
        return run;
    }
    if (!tool.Start(launch.toolPath, launch.folder)) {
        const DWORD error = GetLastError();
        control.EndRun();
        return failed(ReportProblem(in.controls.dialog, keelwin::Problem::ToolNotStarted, launch.toolPath,
                                    L"CreateProcess", error));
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
    // Whatever was asked while it ran is moot now: the outcome follows.
    if (!view->RunOver()) {
        control.EndRun();
        run.end = ToolRun::End::Gone;
        return run;
    }
    // Stopped at the user's wish: the tool has cleaned up.
    if (control.EndRun()) run.end = ToolRun::End::Stopped;
    return run;
}

// Asks for the folder of another share until the one chosen holds a share
// of the set, or share folders of it; the folders the tool is to look in,
// or nothing when the user cancelled.
std::optional<std::vector<std::u16string>> PickShareFolders(DialogView& view, const Job& job) {
    for (;;) {
        const std::optional<std::wstring> picked = view.PickFolder(keelwin::PickerTitle(job.about), job.folder);
        if (!picked) return std::nullopt;
        std::vector<std::u16string> folders =
            keelwin::FoldersWithSharesOf(job.shape, ToU16(*picked), job.where.name, job.about, ChosenView());
        if (!folders.empty()) return folders;
        view.ShowBox(keelwin::NoShareThere(job.shape, ToU16(*picked), job.about, job.where.name));
    }
}

// What the tool is started with. A restore, a check and a repair look for
// shares in the further folders; a protection to places of the user's
// choice makes its share folders in the places; a restore into a chosen folder names it;
// a repair that asked where to make share folders again names the places.
// The front-end alone decides which folders the tool gets, whatever its own
// environment holds.
Launch LaunchFor(const std::wstring& toolPath, const Job& job) {
    const std::u16string listed =
        keelwin::JoinShareFolders(messages::rowOf(job.operation).target == messages::Target::File ? PlacesOf(job)
                                                                                                  : job.shareFolders);
    const std::string_view word = messages::rowOf(job.operation).word;
    std::vector<std::u16string> places;
    for (const std::wstring& place : job.repairTo) places.push_back(ToU16(place));
    const std::u16string repairTo = keelwin::JoinShareFolders(places);
    return Launch{toolPath,
                  job.folder,
                  {{std::u16string(messages::kOperationVariable.wide), std::u16string(word.begin(), word.end())},
                   {std::u16string(messages::kFileListVariable.wide), job.where.name},
                   {std::u16string(messages::kShareFoldersVariable.wide), listed.empty() ? std::nullopt : std::optional<std::u16string>(listed)},
                   {std::u16string(messages::kRestoreToVariable.wide), job.restoreTo.empty() ? std::nullopt
                                                            : std::optional<std::u16string>(ToU16(job.restoreTo))},
                   {std::u16string(messages::kRepairToVariable.wide),
                    job.repairTo.empty() ? std::nullopt : std::optional<std::u16string>(repairTo)}}};
}

// The shares a repair replaced, which it keeps beside the ones it rebuilt
// under their own name and ".replaced" (".replaced-2" and on when that was
// taken: the highest is this repair's).
std::vector<keelwin::KeptFile> KeptBeside(const keelwin::ShareReport& report, const std::u16string& folder) {
    std::vector<keelwin::KeptFile> kept;
    for (const keelwin::RebuiltShare& share : report.Rebuilt()) {
        const std::wstring rebuilt = ToWide(keelwin::ShownPath(folder, share.path));
        std::wstring found;
        for (int n = 1; n < 1000; ++n) {
            const std::wstring aside = rebuilt + share_set::names::replacedEnding<wchar_t>(n);
            if (!IsFile(aside)) break;
            found = aside;
        }
        if (!found.empty()) kept.push_back({ToU16(found), SizeOf(found)});
    }
    return kept;
}

// How the run ended, in the user's words, by the operation's own box.
keelwin::RunEnd EndOf(const ToolRun& run, const Job& job) {
    const std::u16string folder = ToU16(job.folder);
    const std::u16string& name = job.where.name;
    const std::u16string& last = run.relay.Latest();
    // Another run works on the set: this one did nothing.
    if (run.report.SetBusy() || run.exitCode == keelwin::kSetBusyExit) return keelwin::SetBusyEnd(job.about, last);
    switch (job.operation) {
    // An update's failure leaves the earlier share folders as they were, or
    // a replacement under marked names that the next run finishes: the disk
    // tells which.
    case messages::Operation::Update:
        return keelwin::UpdateEnd(run.exitCode, run.report, last, job.about, folder, PlacesOf(job),
                                  run.exitCode != 0 && ReplacementLeft(job));
    case messages::Operation::Split: {
        // A failed protection names the share folders it left.
        const std::vector<std::u16string> left =
            run.exitCode != 0 ? ProtectionFoldersThere(job) : std::vector<std::u16string>();
        if (job.places.empty()) return keelwin::ProtectEnd(run.exitCode, run.report, last, job.about, folder, left);
        return keelwin::ProtectToPlacesEnd(run.exitCode, run.report, last, job.about, folder, PlacesOf(job), left,
                                           run.exitCode == 0 ? EarlierSetBeside(job) : std::vector<std::u16string>());
    }
    case messages::Operation::Combine:
        return keelwin::RestoreEnd(run.exitCode, run.report, last, job.about, name, folder, ToU16(job.restoreTo));
    case messages::Operation::Repair:
        return keelwin::RepairEnd(run.exitCode, run.report, last, job.about, name, folder,
                                  KeptBeside(run.report, folder), !job.repairTo.empty());
    case messages::Operation::Check: break;
    }
    return keelwin::CheckEnd(run.exitCode, run.report, last, job.about, folder);
}

// A stop that came before the work was done: the dialog closes, after
// naming the share folders a protection stopped late leaves.
void ShowStopped(DialogView& view, const Job& job) {
    if (job.operation == messages::Operation::Split) {
        const std::vector<std::u16string> left = ProtectionFoldersThere(job);
        if (!left.empty()) view.ShowBox(keelwin::StoppedBox(job.about, ToU16(job.folder), left));
    }
    view.Finish();
}

enum class Asked {
    Nothing,  // the run found enough shares, or the user cancelled the picker: its outcome is shown
    Picked,   // the user chose a folder, whose share folders the next run looks in too
    Gone,     // the dialog has gone
};

// A run that found too few shares asks (at most twice in all) for the folder
// of another.
Asked AskForAnotherShare(DialogView& view, const ToolRun& run, Job& job, int& asked) {
    if (job.operation == messages::Operation::Split ||
        !keelwin::ShouldAskForAnotherShare(run.exitCode != 0, run.report, asked))
        return Asked::Nothing;
    ++asked;
    if (!view.ShowWaiting(keelwin::AnotherShareRequest(job.shape, job.about))) return Asked::Gone;
    const auto picked = PickShareFolders(view, job);
    if (!picked) return Asked::Nothing;
    job.shareFolders.insert(job.shareFolders.end(), picked->begin(), picked->end());
    return Asked::Picked;
}

// A repair that needs places for share folders it makes again (of a set
// kept apart) asks for them in the places window, which offers first the
// drives that hold none of the share folders found; false when the user
// cancelled.
bool AskWhereToRebuild(DialogView& view, const ToolRun& run, Job& job) {
    std::vector<int> rebuilt;
    for (const keelwin::PlaceNeeded& needed : run.report.PlacesNeeded()) rebuilt.push_back(needed.share);
    const std::optional<std::vector<std::wstring>> places =
        AskForRebuildPlaces(view.Dialog(), ToWide(job.about), job.shape, rebuilt,
                            keelwin::FoundFolders(run.report, ToU16(job.folder)));
    if (!places) return false;
    job.repairTo = *places;
    return true;
}

// A run that cannot begin ends with its box; then the dialog closes.
DWORD CannotBegin(DialogView& view, DWORD error) {
    view.Finish();
    return error;
}

// Runs the tool until its outcome is shown: again, with the folders picked,
// after a run that found too few shares; as a repair, in the same dialog
// and with the folders the check looked in, when a check's box offers one
// and the user takes it.
DWORD RunUntilTheEnd(const RunnerInputs& in, const std::shared_ptr<DialogView>& view, const std::wstring& toolPath,
                     Job& job) {
    for (int asked = 0;;) {
        const ToolRun run = RunOnce(in, view, LaunchFor(toolPath, job), job.shape);
        if (run.end == ToolRun::End::Failed) return CannotBegin(*view, run.error);
        if (run.end == ToolRun::End::Gone) return 0;
        // A stop that came when the work was done changes nothing: the
        // outcome is told as it is.
        if (run.end == ToolRun::End::Stopped && run.exitCode != 0) {
            ShowStopped(*view, job);
            return 0;
        }
        const Asked another = AskForAnotherShare(*view, run, job, asked);
        if (another == Asked::Gone) return 0;
        if (another == Asked::Picked) {
            if (!view->ShowRun(job.operation, job.about, job.sizeForRate)) return 0;
            continue;
        }
        keelwin::RunEnd end = EndOf(run, job);
        // The picker is offered while it may still be asked for.
        end.box.offersAnotherShare = end.box.offersAnotherShare && asked < keelwin::kMostFolderRequests;
        if (!view->ShowEnd(end)) return 0;
        BoxChoice choice = view->ShowBox(end.box);
        // The places window cancelled, the box comes back.
        while (choice == BoxChoice::RebuildElsewhere && !AskWhereToRebuild(*view, run, job))
            choice = view->ShowBox(end.box);
        if (choice == BoxChoice::FindAnotherShare) {
            ++asked;
            const auto picked = PickShareFolders(*view, job);
            if (!picked) return 0;
            job.shareFolders.insert(job.shareFolders.end(), picked->begin(), picked->end());
            if (!view->ShowRun(job.operation, job.about, job.sizeForRate)) return 0;
            continue;
        }
        if (choice == BoxChoice::RebuildElsewhere) {
            if (!view->ShowRun(job.operation, job.about, job.sizeForRate)) return 0;
            continue;
        }
        // What a protection that did not finish left is replaced by an
        // update, in the same dialog.
        if (choice == BoxChoice::ProtectAgain && job.operation == messages::Operation::Split) {
            job.operation = messages::Operation::Update;
            if (!view->ShowRun(job.operation, job.about, job.sizeForRate)) return 0;
            continue;
        }
        if (choice != BoxChoice::Repair || job.operation != messages::Operation::Check) return 0;
        job.operation = messages::Operation::Repair;
        if (!view->ShowRun(job.operation, job.about, job.sizeForRate)) return 0;
    }
}

DWORD RunTool(const RunnerInputs& in) {
    auto view = std::make_shared<DialogView>(in.controls, in.link);
    std::expected<Job, DWORD> job = DecideJob(in);
    if (!job) return CannotBegin(*view, job.error());
    if (const auto settled = SettleFolder(in.controls.dialog, *job); !settled)
        return CannotBegin(*view, settled.error());
    if (!view->ShowRun(job->operation, job->about, job->sizeForRate)) return 0;

    const ToolLocation tool = FindShareTool(in.controls.dialog);
    if (tool.toolPath.empty()) return CannotBegin(*view, tool.error);
    // The folder dialog is one of the shell's: the questions before the run
    // may open it, and so may a run that finds too few shares.
    const win::ComApartment apartment;
    if (CheckBeforeStart(*view, *job, in.askRestoreFolder) == Checked::DoNotStart) return CannotBegin(*view, 0);
    // Replacing an earlier protection made the run an update: the
    // title and the steps say so.
    if (job->operation == messages::Operation::Update && !view->ShowRun(job->operation, job->about, job->sizeForRate))
        return 0;
    return RunUntilTheEnd(in, view, tool.toolPath, *job);
}

}  // namespace

DWORD WINAPI ToolRunnerThread(LPVOID pParam) {
    const std::unique_ptr<const RunnerInputs> in(static_cast<const RunnerInputs*>(pParam));
    return RunTool(*in);
}
