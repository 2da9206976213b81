// Screenshots of the front-end for the README: the dialog during a run,
// after success, after a failure, and the About box. Written as BMP files;
// the screenshots script turns them into PNG.
#include "screenshots.h"

#include "ui_probe.h"

#include <cstdio>
#include <random>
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

HWND outcome(const probe::Process& app) { return probe::waitForWindow(app.id(), L"Status", 180s); }

void closeAll(probe::Process& app, HWND dialog, HWND box) {
    if (box) probe::command(box, IDOK);
    probe::waitUntil([&] { return box == nullptr || !IsWindow(box); }, 20s);
    probe::command(dialog, IDOK);
    app.waitForExit(30s);
}

}  // namespace

int takeScreenshots(const fs::path& out) {
    fs::create_directories(out);
    const fs::path folder = probe::workFolder() / L"screenshots";
    fs::create_directories(folder);
    {
        std::mt19937 random(2026);
        std::string bytes(3000000, '\0');
        for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
        probe::writeBytes(folder / L"Quarterly report.pdf", bytes);
    }

    // A split: during the run, then its success.
    {
        probe::Process app = probe::startTessaron(L"\"" + (folder / L"Quarterly report.pdf").wstring() + L"\"", folder);
        HWND dialog = probe::waitForWindow(app.id(), L"Tessaron");
        require(dialog != nullptr, "no progress dialog");
        require(probe::waitUntil([&] { return probe::progressPosition(dialog) >= 30; }, 120s), "no progress");
        save({dialog}, out / L"during-run.bmp");
        HWND box = outcome(app);
        require(box != nullptr, "no outcome");
        placeBeside(dialog, box);
        save({dialog, box}, out / L"success.bmp");
        closeAll(app, dialog, box);
    }

    // A restore from one share folder alone: it fails.
    {
        fs::remove_all(folder / L"Vesk1_Quarterly report_pdf");
        fs::remove_all(folder / L"Vesk3_Quarterly report_pdf");
        probe::Process app = probe::startTessaron(L"\"" + (folder / L"Vesk2_Quarterly report_pdf").wstring() + L"\"", folder);
        HWND dialog = probe::waitForWindow(app.id(), L"Tessaron");
        require(dialog != nullptr, "no progress dialog");
        HWND box = outcome(app);
        require(box != nullptr, "no outcome");
        placeBeside(dialog, box);
        save({dialog, box}, out / L"failure.bmp");
        closeAll(app, dialog, box);
    }

    // The About box over an idle dialog.
    {
        probe::Process app = probe::startTessaron(L"", folder);
        HWND dialog = probe::waitForWindow(app.id(), L"Tessaron");
        require(dialog != nullptr, "no progress dialog");
        PostMessageW(dialog, WM_SYSCOMMAND, 0x0010, 0);
        HWND about = probe::waitForWindow(app.id(), L"About Tessaron", 30s);
        require(about != nullptr, "no About box");
        RECT d{};
        GetWindowRect(dialog, &d);
        SetWindowPos(about, nullptr, d.left + 60, d.top + 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        save({dialog, about}, out / L"about.bmp");
        probe::command(about, IDCANCEL);
        probe::waitUntil([&] { return !IsWindow(about); }, 20s);
        closeAll(app, dialog, nullptr);
    }
    return 0;
}
