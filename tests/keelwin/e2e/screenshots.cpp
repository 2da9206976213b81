// Screenshots of the front-end for the README: the dialog during a run (its
// bar partly filled, the step and the share done in the status line, the
// times, Cancel), the same with its details shown (the tool's newest line in
// view), the question on closing it then, after success, after a repair, the
// question before the changed file replaces its earlier protection and the
// box after that update, the folder dialog of Restore to, the question where
// to restore a file whose share folder is in a synced folder, the folder
// picker, after a failure, the About box, and the places window with its
// question about a shared drive; a check and a repair of a set kept in three
// places, its third place away, and the places window that asks where the
// repair makes share folder 3 again; the question over a protection that
// did not finish; a second run on a set another run works on. Written as BMP
// files; the screenshots script turns them into PNG.
#include "screenshots.h"

#include "ui_probe.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void require(bool condition, const char* what) {
    if (!condition) throw std::runtime_error(what);
}

// Puts the message box beside the dialog, so that one picture shows both
// without hiding the bar, the log or the status line.
void placeBeside(HWND dialog, HWND box) {
    RECT d{}, b{};
    GetWindowRect(dialog, &d);
    GetWindowRect(box, &b);
    // Both on the screen (a part beyond its edge is not drawn): the dialog
    // moves left as far as the box would stand out.
    const int overflow = d.right + 16 + (b.right - b.left) + 8 - GetSystemMetrics(SM_CXSCREEN);
    if (overflow > 0) {
        const int left = std::max(8L, d.left - overflow);
        SetWindowPos(dialog, nullptr, left, d.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        probe::waitUntil([&] {
            GetWindowRect(dialog, &d);
            return d.left == left;
        }, 10s);
    }
    SetWindowPos(box, nullptr, d.right + 16, d.top + ((d.bottom - d.top) - (b.bottom - b.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Waits until the picture stops changing (the windows have painted).
probe::Image settled(const std::vector<HWND>& windows) {
    probe::Image last = probe::captureWindows(windows, 12);
    probe::waitUntil(
        [&] {
            Sleep(300);
            probe::Image now = probe::captureWindows(windows, 12);
            const bool same = now.pixels == last.pixels;
            last = std::move(now);
            return same;
        },
        10s);
    return last;
}

void save(const std::vector<HWND>& windows, const fs::path& file) {
    probe::writeBmp(settled(windows), file);
    std::printf("wrote %ls\n", file.c_str());
}

// The same during a run, whose bar never stands still: the picture as it is
// once the windows have had a moment to paint.
void saveMoving(const std::vector<HWND>& windows, const fs::path& file) {
    Sleep(250);
    probe::writeBmp(probe::captureWindows(windows, 12), file);
    std::printf("wrote %ls\n", file.c_str());
}

// The window with a popup of its own that the screen may show beneath it
// (a dropped list, under Wine): the popup's pixels taken while the window
// stands aside, then put over the window's, as a user sees them.
void saveWithPopup(HWND window, HWND popup, const fs::path& file) {
    RECT w{}, p{};
    GetWindowRect(window, &w);
    GetWindowRect(popup, &p);
    SetWindowPos(window, nullptr, w.left, p.bottom + 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const probe::Image list = settled({popup});
    SetWindowPos(window, nullptr, w.left, w.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    probe::Image image = settled({window, popup});
    // Both pictures have the same margin round their windows.
    const int margin = 12, left = std::min(w.left, p.left) - margin, top = std::min(w.top, p.top) - margin;
    for (int y = margin; y < list.height - margin; ++y)
        for (int x = margin; x < list.width - margin; ++x)
            image.pixels[static_cast<std::size_t>(y - margin + p.top - top) * image.width + (x - margin + p.left - left)] =
                list.pixels[static_cast<std::size_t>(y) * list.width + x];
    probe::writeBmp(image, file);
    std::printf("wrote %ls\n", file.c_str());
}

// The box that ends a run: the dialog's, with the product's name.
HWND outcome(const probe::Process& app, HWND dialog) { return probe::waitForWindow(app.id(), L"Tessaron", 180s, dialog); }

// The progress dialog: the window of its own, whose title follows the run.
HWND progressDialog(const probe::Process& app) { return probe::waitForMainDialog(app.id()); }

// The share done, from the head of the status line ("42%  ..."), or -1.
int percentShown(HWND dialog) {
    const std::wstring status = probe::controlText(dialog, probe::kStatusLine);
    const std::size_t mark = status.find(L'%');
    if (mark == 0 || mark == std::wstring::npos || mark > 3) return -1;
    for (std::size_t i = 0; i < mark; ++i)
        if (!iswdigit(status[i])) return -1;
    return std::stoi(status.substr(0, mark));
}

void closeAll(probe::Process& app, HWND dialog, HWND box) {
    if (box) probe::command(box, IDOK);
    probe::waitUntil([&] { return box == nullptr || !IsWindow(box); }, 20s);
    probe::command(dialog, IDOK);
    app.waitForExit(30s);
}

}  // namespace

int takeScreenshots(const fs::path& out, const std::wstring& name) {
    // The pictures are of the screen's pixels: positions and sizes as the
    // front-end (which is DPI aware) has them, not scaled for this program.
    SetProcessDPIAware();
    fs::create_directories(out);
    const fs::path folder = probe::workFolder() / L"screenshots";
    fs::create_directories(folder);
    // The share folders' names: the file's, every "." a "_".
    std::wstring suffix = name;
    for (wchar_t& c : suffix)
        if (c == L'.') c = L'_';
    const auto shareFolder = [&](int n) { return folder / (L"Vesk" + std::to_wstring(n) + L"_" + suffix); };
    // Large enough that the run takes a while to read and hash it.
    probe::writeBytes(folder / name, probe::sampleBytes(160u << 20, 2026));

    // A split: during the run, with its details, the question on closing
    // it (answered No), then its success.
    {
        probe::Process app = probe::startTessaron(L"\"" + (folder / name).wstring() + L"\"", folder);
        HWND dialog = progressDialog(app);
        require(dialog != nullptr, "no progress dialog");
        require(probe::waitUntil(
                    [&] {
                        const int percent = percentShown(dialog);
                        return percent >= 12 && percent <= 20 &&
                               probe::controlText(dialog, probe::kTimeLine).find(L" left") != std::wstring::npos;
                    },
                    120s),
                "no progress between 12% and 20% with the time left");
        saveMoving({dialog}, out / L"during-run.bmp");
        // Paused: the tool waits, and the dialog says so.
        probe::click(dialog, probe::kPauseButton);
        require(probe::waitUntil(
                    [&] {
                        return probe::controlText(dialog, probe::kTimeLine).find(L", paused") != std::wstring::npos &&
                               probe::controlText(dialog, probe::kPauseButton) == L"Resume";
                    },
                    30s),
                "the run was not shown paused");
        save({dialog}, out / L"paused.bmp");
        probe::click(dialog, probe::kPauseButton);
        probe::click(dialog, probe::kDetailsButton);
        require(probe::waitUntil(
                    [&] {
                        const int percent = percentShown(dialog);
                        return percent >= 30 && percent <= 45 && probe::controlShown(dialog, probe::kLogBox) &&
                               probe::logView(dialog).lines > 12;
                    },
                    120s),
                "no progress between 30% and 45% with the log filled");
        saveMoving({dialog}, out / L"details.bmp");
        probe::click(dialog, probe::kCloseButton);
        HWND question = probe::waitForWindow(app.id(), L"Tessaron", 30s, dialog);
        require(question != nullptr, "no question on closing");
        placeBeside(dialog, question);
        saveMoving({dialog, question}, out / L"close-question.bmp");
        probe::command(question, IDCANCEL);  // Keep going
        HWND box = outcome(app, dialog);
        require(box != nullptr, "no outcome");
        placeBeside(dialog, box);
        save({dialog, box}, out / L"success.bmp");
        closeAll(app, dialog, box);
    }

    // A repair of the set after a share folder was lost: the box names the
    // shares rebuilt and says a repair cannot revoke a share.
    {
        fs::remove_all(shareFolder(3));
        probe::Process app = probe::startTessaron(L"/repair \"" + shareFolder(1).wstring() + L"\"", folder);
        HWND dialog = progressDialog(app);
        require(dialog != nullptr, "no progress dialog");
        HWND box = outcome(app, dialog);
        require(box != nullptr, "no outcome");
        placeBeside(dialog, box);
        save({dialog, box}, out / L"repair.bmp");
        closeAll(app, dialog, box);
    }

    // The file has changed since: protecting it again asks whether to
    // replace the earlier protection (Replace), and the update ends with its
    // box.
    {
        probe::writeBytes(folder / name, probe::sampleBytes(24u << 20, 2027));
        probe::Process app = probe::startTessaron(L"\"" + (folder / name).wstring() + L"\"", folder);
        HWND dialog = progressDialog(app);
        require(dialog != nullptr, "no progress dialog");
        HWND question = probe::waitForWindow(app.id(), L"Tessaron", 60s, dialog);
        require(question != nullptr, "no question before replacing the earlier protection");
        placeBeside(dialog, question);
        save({dialog, question}, out / L"replace-question.bmp");
        // Replace, the question's own choice beside Cancel.
        probe::click(question, 106);
        require(probe::waitUntil([&] { return !IsWindow(question); }, 20s), "the question stayed");
        HWND box = outcome(app, dialog);
        require(box != nullptr, "no outcome of the update");
        placeBeside(dialog, box);
        save({dialog, box}, out / L"updated.bmp");
        closeAll(app, dialog, box);
    }

    // Restore with Tessaron to...: the folder dialog asks where the file
    // goes, before anything runs (cancelled, nothing does).
    {
        probe::Process app = probe::startTessaron(L"/restore-to \"" + shareFolder(1).wstring() + L"\"", folder);
        HWND dialog = progressDialog(app);
        require(dialog != nullptr, "no progress dialog");
        HWND picker = nullptr;
        require(probe::waitUntil([&] { return (picker = probe::findOwnedWindow(app.id(), dialog)) != nullptr; }, 60s),
                "no folder dialog");
        require(probe::textOf(picker) == L"Choose the folder to restore " + name + L" into",
                "the folder dialog does not ask where to restore the file");
        // Where the system puts it, over the dialog.
        save({dialog, picker}, out / L"restore-to.bmp");
        probe::command(picker, IDCANCEL);
        app.waitForExit(30s);
    }

    // A restore from a share folder inside a folder that a sync client
    // uploads (the one the environment names): the question where the file
    // should go, answered Cancel.
    {
        const fs::path synced = probe::workFolder() / L"OneDrive";
        fs::create_directories(synced);
        probe::writeBytes(synced / name, std::string(256u << 10, 's'));
        require(probe::runDuonelCapturing(L"SPLIT", name, synced).exitCode == 0, "no share set in the synced folder");
        fs::remove(synced / name);
        require(SetEnvironmentVariableW(L"OneDrive", synced.c_str()), "cannot name the synced folder");
        probe::Process app =
            probe::startTessaron(L"\"" + (synced / (L"Vesk2_" + suffix)).wstring() + L"\"", synced);
        HWND dialog = progressDialog(app);
        require(dialog != nullptr, "no progress dialog");
        HWND question = probe::waitForWindow(app.id(), L"Tessaron", 60s, dialog);
        require(question != nullptr, "no question where to restore");
        placeBeside(dialog, question);
        save({dialog, question}, out / L"where-question.bmp");
        probe::command(question, IDCANCEL);
        app.waitForExit(30s);
        SetEnvironmentVariableW(L"OneDrive", nullptr);
    }

    // A restore from one share folder alone: the folder picker asks for
    // another share; cancelled, the restore fails.
    {
        fs::remove_all(shareFolder(1));
        fs::remove_all(shareFolder(3));
        fs::remove(folder / name);
        probe::Process app = probe::startTessaron(L"\"" + shareFolder(2).wstring() + L"\"", folder);
        HWND dialog = progressDialog(app);
        require(dialog != nullptr, "no progress dialog");
        HWND picker = nullptr;
        require(probe::waitUntil([&] { return (picker = probe::findOwnedWindow(app.id(), dialog)) != nullptr; }, 120s),
                "no folder picker");
        // Where the system puts it, over the dialog.
        save({dialog, picker}, out / L"picker.bmp");
        probe::command(picker, IDCANCEL);
        HWND box = outcome(app, dialog);
        require(box != nullptr, "no outcome");
        placeBeside(dialog, box);
        save({dialog, box}, out / L"failure.bmp");
        closeAll(app, dialog, box);
    }

    // The About box beside a dialog started without a path, whose log box
    // says how the program is used.
    {
        probe::Process app = probe::startTessaron(L"", folder);
        HWND dialog = progressDialog(app);
        require(dialog != nullptr, "no progress dialog");
        PostMessageW(dialog, WM_SYSCOMMAND, 0x0010, 0);
        HWND about = probe::waitForWindow(app.id(), L"About Tessaron", 30s);
        require(about != nullptr, "no About box");
        placeBeside(dialog, about);
        save({dialog, about}, out / L"about.bmp");
        probe::command(about, IDCANCEL);
        probe::waitUntil([&] { return !IsWindow(about); }, 20s);
        closeAll(app, dialog, nullptr);
    }
    // Protect to three places: the window, all three rows beside the file,
    // and the question Protect asks when rows share a drive.
    {
        // The restore above took the file away: the window asks for a file that is there.
        probe::writeBytes(folder / name, std::string(4096, 'q'));
        probe::Process app = probe::startTessaron(L"/places \"" + (folder / name).wstring() + L"\"", folder);
        HWND places = probe::waitForWindow(app.id(), L"Protect " + name + L" to three places \u2013 Tessaron", 60s);
        require(places != nullptr, "no places window");
        probe::command(places, IDOK);
        HWND question = probe::waitForWindow(app.id(), L"Tessaron", 30s, places);
        require(question != nullptr, "no question about the drive");
        placeBeside(places, question);
        save({places, question}, out / L"places.bmp");
        probe::command(question, IDCANCEL);  // Choose other places
        probe::waitUntil([&] { return !IsWindow(question); }, 20s);
        probe::command(places, IDCANCEL);
        app.waitForExit(30s);
    }
    // A set kept in three places (the case's three drives, the second
    // removable), its third place away: a check from two of them offers the
    // third through the picker; a repair will not make share folder 3 again
    // beside another and offers to find it or rebuild it elsewhere; the
    // places window then offers the drives, those without a share folder of
    // the set first.
    if (const std::vector<std::wstring> drives = probe::placeDrives(); drives.size() == 3) {
        std::wstring listed;
        for (const std::wstring& d : drives) listed += (listed.empty() ? L"" : L";") + d + L"\\";
        probe::writeBytes(folder / name, probe::sampleBytes(64u << 10, 2028));
        SetEnvironmentVariableW(L"VESKSHAREFOLDERS", listed.c_str());
        const DWORD split = probe::runDuonelCapturing(L"SPLIT", name, folder).exitCode;
        SetEnvironmentVariableW(L"VESKSHAREFOLDERS", nullptr);
        require(split == 0, "no set in three places");
        const auto placed = [&](int n) {
            return fs::path(drives[static_cast<std::size_t>(n - 1)] + L"\\") / (L"Vesk" + std::to_wstring(n) + L"_" + suffix);
        };
        fs::remove_all(placed(3));
        {
            probe::Process app = probe::startTessaron(
                L"/check \"" + placed(1).wstring() + L"\" /with \"" + placed(2).wstring() + L"\"", folder);
            HWND dialog = progressDialog(app);
            require(dialog != nullptr, "no progress dialog");
            HWND box = outcome(app, dialog);
            require(box != nullptr, "no outcome of the check");
            placeBeside(dialog, box);
            save({dialog, box}, out / L"check-apart.bmp");
            closeAll(app, dialog, box);
        }
        probe::Process app = probe::startTessaron(
            L"/repair \"" + placed(2).wstring() + L"\" /with \"" + placed(1).wstring() + L"\"", folder);
        HWND dialog = progressDialog(app);
        require(dialog != nullptr, "no progress dialog");
        HWND box = outcome(app, dialog);
        require(box != nullptr, "no outcome of the repair");
        placeBeside(dialog, box);
        save({dialog, box}, out / L"repair-place.bmp");
        probe::click(box, 108);  // Rebuild elsewhere…
        HWND places = probe::waitForWindow(app.id(), L"Rebuild share folder 3 of " + name + L" \u2013 Tessaron", 60s);
        require(places != nullptr, "no places window for the repair");
        const HWND list = GetDlgItem(places, 1401);
        SendMessageW(list, CB_SHOWDROPDOWN, TRUE, 0);
        // The dropped list is a window of its own, over the places window.
        HWND dropped = nullptr;
        require(probe::waitUntil(
                    [&] {
                        for (HWND w = FindWindowExW(nullptr, nullptr, L"ComboLBox", nullptr); w != nullptr;
                             w = FindWindowExW(nullptr, w, L"ComboLBox", nullptr)) {
                            DWORD owner = 0;
                            GetWindowThreadProcessId(w, &owner);
                            if (owner == app.id() && IsWindowVisible(w)) dropped = w;
                        }
                        return dropped != nullptr;
                    },
                    10s),
                "the list did not drop");
        saveWithPopup(places, dropped, out / L"rebuild-places.bmp");
        SendMessageW(list, CB_SHOWDROPDOWN, FALSE, 0);
        probe::command(places, IDCANCEL);
        probe::waitUntil([&] { return !IsWindow(places); }, 20s);
        box = outcome(app, dialog);
        require(box != nullptr, "the box did not come back");
        probe::command(box, IDCANCEL);
        probe::waitUntil([&] { return !IsWindow(box); }, 20s);
        probe::command(dialog, IDOK);
        app.waitForExit(30s);
        fs::remove(folder / name);
    }

    // What a protection that did not finish leaves (its share folders,
    // empty): protecting the file again says so and offers to protect it
    // again in their place.
    {
        probe::writeBytes(folder / name, std::string(8192, 'u'));
        for (int n = 1; n <= 3; ++n) {
            fs::remove_all(shareFolder(n));
            fs::create_directory(shareFolder(n));
        }
        probe::Process app = probe::startTessaron(L"\"" + (folder / name).wstring() + L"\"", folder);
        HWND dialog = progressDialog(app);
        require(dialog != nullptr, "no progress dialog");
        HWND question = probe::waitForWindow(app.id(), L"Tessaron", 60s, dialog);
        require(question != nullptr, "no question about the unfinished protection");
        placeBeside(dialog, question);
        save({dialog, question}, out / L"unfinished-question.bmp");
        probe::command(question, IDCANCEL);
        app.waitForExit(30s);
        for (int n = 1; n <= 3; ++n) fs::remove_all(shareFolder(n));
    }

    // Two runs at once: while one protects the file, a second window on it
    // opens beside the first and says that another run is working on it.
    {
        probe::writeBytes(folder / name, probe::sampleBytes(160u << 20, 2029));
        probe::Process first = probe::startTessaron(L"\"" + (folder / name).wstring() + L"\"", folder);
        HWND firstDialog = progressDialog(first);
        require(firstDialog != nullptr, "no progress dialog");
        require(probe::waitUntil([&] { return percentShown(firstDialog) >= 5; }, 120s), "the first run did not start");
        probe::Process second = probe::startTessaron(L"\"" + (folder / name).wstring() + L"\"", folder);
        HWND secondDialog = progressDialog(second);
        require(secondDialog != nullptr, "no second progress dialog");
        HWND box = probe::waitForWindow(second.id(), L"Tessaron", 60s, secondDialog);
        require(box != nullptr, "no box in the second window");
        placeBeside(secondDialog, box);
        saveMoving({firstDialog, secondDialog, box}, out / L"busy.bmp");
        probe::command(box, IDOK);
        second.waitForExit(30s);
        HWND done = outcome(first, firstDialog);
        closeAll(first, firstDialog, done);
    }
    return 0;
}
