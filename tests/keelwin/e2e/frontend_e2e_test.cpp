// Tessaron.exe end to end: the real program with the real share tool, under
// a display, judged by what its windows show and what it leaves on disk.
// Each case runs in a Wine prefix, display and wineserver of its own (see
// run-case); the tool's folder is in "InstallPath" unless the case says
// otherwise.
#include "ui_probe.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using probe::StockIcon;

constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kYellow = RGB(255, 204, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// The end of every title: the product's name after an en dash.
const std::wstring kTitleEnd = L" \u2013 Tessaron";

// The box after a protection of the named file in the folder.
std::wstring protectedText(const std::wstring& name, const std::filesystem::path& folder) {
    std::wstring suffix = name;
    std::replace(suffix.begin(), suffix.end(), L'.', L'_');
    std::wstring text = name + L" is protected\nIt is encrypted and split into three share folders, and every pair of "
                               L"them was checked to restore it:";
    for (int n = 1; n <= 3; ++n) text += L"\n" + (folder / (L"Vesk" + std::to_wstring(n) + L"_" + suffix)).wstring();
    return text + L"\nMove them now to three different places, such as two USB drives and a cloud folder: kept side by "
                  L"side, one lost drive loses them all.";
}

// The box after a restore that found nothing wrong, from share folders a and
// b: each named where it was found, by default beside the restored file.
std::wstring restoredText(const std::wstring& name, const std::filesystem::path& folder, int a = 1, int b = 2,
                          std::vector<std::filesystem::path> where = {}) {
    std::wstring suffix = name;
    std::replace(suffix.begin(), suffix.end(), L'.', L'_');
    if (where.empty())
        for (int n : {a, b}) where.push_back(folder / (L"Vesk" + std::to_wstring(n) + L"_" + suffix));
    return name + L" is restored\n" + (folder / name).wstring() + L"\nRestored from share folders " +
           std::to_wstring(a) + L" and " + std::to_wstring(b) + L":\n" + where[0].wstring() + L"\n" +
           where[1].wstring();
}

// What a restore's box says after naming a share folder that was not intact.
std::wstring mendAdvice(const std::wstring& name) {
    return L"\nUntil this is mended, one more lost share folder loses " + name +
           L". Check with Tessaron tells which shares of the set are intact, and Repair makes a missing or damaged "
           L"share again from the others.";
}

// What a repair's box says of share folder n made again whole: the one not
// found may still exist.
std::wstring oneTooMany(int n) {
    return L"\nShare folder " + std::to_wstring(n) +
           L" was not found: if it still exists somewhere (on a drive that was not connected, say), it is now one share "
           L"folder too many: delete it.";
}

// What a repair's box says of revoking a share, last.
std::wstring cannotRevoke(const std::wstring& name) {
    return L"\nA repair cannot revoke a share: a share that was lost or replaced still restores " + name +
           L" with any one of the others. If it may be in someone else's hands, protect " + name +
           L" again (a new key) and delete the old share folders.";
}

// What a repair's box says after naming the shares it rebuilt beside the
// others (and, with madeAgain, the share folder it made again whole).
std::wstring repairAdvice(const std::wstring& name, int madeAgain = 0) {
    return L"\nMove each share folder named here back to its own place, apart from the other two (a share folder "
           L"that was lost is made again beside the one the repair started from)." +
           (madeAgain != 0 ? oneTooMany(madeAgain) : std::wstring()) + cannotRevoke(name);
}

// The buttons of the questions whose answers are named by what they do: the
// one that does it, and the safe one, which is Cancel's (views/Boxes.cpp).
constexpr int kActButton = 110;
constexpr int kKeepButton = IDCANCEL;

// The detail an error box keeps: the call, its error number and the
// system's text for it.
std::wstring detailOf(const wchar_t* call, DWORD error);

std::wstring quoted(const fs::path& p) { return L"\"" + p.wstring() + L"\""; }

using probe::sampleBytes;

bool contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// Whether a date and time that the front-end wrote, as the user's settings
// write them, is the file's last change: its year and its minutes.
::testing::AssertionResult showsChangeOf(const std::wstring& shownTime, const std::filesystem::path& file) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data))
        return ::testing::AssertionFailure() << "cannot read the time of " << file;
    SYSTEMTIME utc, local;
    FileTimeToSystemTime(&data.ftLastWriteTime, &utc);
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    wchar_t minutes[8];
    swprintf(minutes, 8, L":%02u", static_cast<unsigned>(local.wMinute));
    if (contains(shownTime, std::to_wstring(local.wYear)) && contains(shownTime, minutes))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the time shown is not the last change of " << file;
}

// Prints wide texts readably in failure messages.
std::string shown(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        if (c == L'\n') out += "\\n";
        else if (c == L'\r') out += "\\r";
        else if (c == L'\t') out += "\\t";
        else if (c >= 32 && c < 127) out += static_cast<char>(c);
        else out += "\\u{" + std::to_string(static_cast<unsigned>(c)) + "}";
    }
    return out;
}

std::wstring fromUtf8(const std::string& bytes) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
    return text;
}

// What the log box must show of the tool's output: line by line, the text
// after the header's TAB (the whole line when it has none), each followed
// by "\r\n".
std::wstring shownLog(const std::string& output) {
    const std::wstring text = fromUtf8(output);
    std::wstring log;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = text.substr(start, end - start);
        const std::size_t tab = line.find(L'\t');
        log += (tab == std::wstring::npos ? line : line.substr(tab + 1)) + L"\r\n";
        start = end + 1;
    }
    return log;
}

std::vector<std::wstring> linesOf(const std::wstring& log) {
    std::vector<std::wstring> lines;
    for (std::size_t start = 0; start < log.size();) {
        std::size_t end = log.find(L"\r\n", start);
        if (end == std::wstring::npos) end = log.size();
        lines.push_back(log.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::wstring detailOf(const wchar_t* call, DWORD error) {
    std::wstring text = probe::systemText(error);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
    return L"\nDetails: " + std::wstring(call) + L" failed with error " + std::to_wstring(error) + L": " + text;
}

// A log box that holds the tool's messages line by line: every line ended
// by "\r\n", none empty, none that still begins with the date and time
// header, none that runs two lines together.
::testing::AssertionResult cleanLog(const std::wstring& log) {
    if (log.empty() || !log.ends_with(L"\r\n")) return ::testing::AssertionFailure() << "unended log: " << shown(log);
    for (const std::wstring& line : linesOf(log)) {
        const bool header = line.size() >= 20 && line[4] == L'/' && line[7] == L'/' && line[13] == L':' &&
                            line[16] == L':' && line[19] == L' ';
        if (line.empty() || header || line.find_first_of(L"\r\n\t") != std::wstring::npos)
            return ::testing::AssertionFailure() << "line " << shown(line) << " in the log:\n" << shown(log);
    }
    return ::testing::AssertionSuccess();
}

// The names in a folder, recursively, folders ending with a backslash.
std::set<std::wstring> contentsOf(const fs::path& folder) {
    std::set<std::wstring> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(e.path(), folder).wstring() + (e.is_directory() ? L"\\" : L""));
    return names;
}

class FrontEnd : public ::testing::Test {
protected:
    void SetUp() override {
        folder = probe::workFolder() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(folder);
        startFolder = folder;
    }

    fs::path makeFile(const std::wstring& name, std::size_t size, unsigned seed = 1) {
        const fs::path file = folder / name;
        probe::writeBytes(file, sampleBytes(size, seed));
        return file;
    }

    // A file of this name and size protected by the tool in the folder, then
    // removed, as a restore finds it: its bytes.
    std::string protectedAndGone(const fs::path& where, const std::wstring& name, std::size_t size, unsigned seed) {
        probe::writeBytes(where / name, sampleBytes(size, seed));
        const std::string bytes = probe::readBytes(where / name);
        EXPECT_EQ(probe::runDuonel(L"SPLIT", name, where), 0u) << "the tool did not protect " << where / name;
        fs::remove(where / name);
        return bytes;
    }

    // Starts the front-end and waits for its progress dialog (a window of
    // its own, whose title follows the run).
    void open(const std::wstring& arguments, const fs::path& currentFolder) {
        app = probe::startTessaron(arguments, currentFolder);
        dialog = probe::waitForMainDialog(app.id());
        ASSERT_NE(dialog, nullptr) << "the progress dialog did not show";
    }

    // A box over the dialog, owned by it, with the product's name as caption:
    // a question, or the box that ends a run.
    HWND waitForQuestion(std::chrono::milliseconds limit = 30s) {
        return probe::waitForWindow(app.id(), L"Tessaron", limit, dialog);
    }
    HWND waitForBox(std::chrono::milliseconds limit = 180s) { return waitForQuestion(limit); }

    // The box that ends a run before the tool did anything: owned by the
    // dialog, it says what went wrong; once read, the dialog closes and the
    // program ends.
    void readErrorBoxAndSeeTheProgramEnd(const std::wstring& text) {
        HWND box = waitForBox(60s);
        ASSERT_NE(box, nullptr) << "no box";
        EXPECT_EQ(probe::messageBoxText(box), text) << shown(probe::messageBoxText(box));
        EXPECT_EQ(iconOf(box, StockIcon::Error), StockIcon::Error);
        EXPECT_EQ(GetWindow(box, GW_OWNER), dialog);
        EXPECT_EQ(probe::buttonTexts(box), std::vector<std::wstring>{L"OK"});
        EXPECT_TRUE(probe::childShareTools(app.id()).empty());
        probe::command(box, IDOK);
        const auto code = app.waitForExit(30s);
        ASSERT_TRUE(code.has_value()) << "the dialog stayed after the error box";
        EXPECT_EQ(*code, 0u);
    }

    // Waits until the share tool has started and written its first line.
    std::vector<probe::Process> waitForTheToolToTalk() {
        EXPECT_TRUE(probe::waitUntil([&] { return !probe::controlText(dialog, probe::kLogBox).empty(); }, 120s))
            << "the tool wrote nothing";
        return probe::childShareTools(app.id());
    }

    // Answers a question box with Yes or No; it must go.
    void answer(HWND box, int button) {
        probe::command(box, button);
        ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(box); }, 20s)) << "the question stayed";
    }


    // Presses Enter in a box: its default button, which must be `expected`;
    // the box must go.
    void pressEnter(HWND box, int expected) {
        const LRESULT defaultButton = SendMessageW(box, DM_GETDEFID, 0, 0);
        ASSERT_EQ(HIWORD(defaultButton), DC_HASDEFID);
        ASSERT_EQ(LOWORD(defaultButton), expected) << "Enter does not take the safe answer";
        ASSERT_NO_FATAL_FAILURE(answer(box, LOWORD(defaultButton)));
    }

    StockIcon iconOf(HWND box, StockIcon expected) {
        // The box may still be painting: give it a moment to show the icon.
        StockIcon seen = StockIcon::None;
        probe::waitUntil([&] { return (seen = probe::messageBoxIcon(box)) == expected; }, 10s);
        return seen;
    }

    // Whether the bar shows the colour on the screen; a box over the dialog
    // (it sits over the dialog it belongs to) is moved aside first.
    bool barShows(COLORREF colour, HWND box = nullptr) {
        if (box != nullptr) {
            RECT d{};
            GetWindowRect(dialog, &d);
            SetWindowPos(box, nullptr, d.right + 8, d.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        const HWND bar = GetDlgItem(dialog, probe::kProgressBar);
        return probe::waitUntil([&] { return probe::shareOnScreen(bar, colour) > 0.5; }, 10s);
    }

    // Dismisses a message box and closes the dialog with Enter: the program ends.
    void closeAll(HWND box) {
        if (box != nullptr) {
            probe::command(box, IDOK);
            ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(box); }, 20s)) << "the message box stayed";
        }
        probe::command(dialog, IDOK);
        const auto code = app.waitForExit(30s);
        ASSERT_TRUE(code.has_value()) << "the front-end did not end";
        EXPECT_EQ(*code, 0u);
    }

    // The system's folder picker that asks for another share of the named
    // file: it opens over the dialog, its title saying what to choose, while
    // the status line says why; the bar does not show a failure yet, and
    // the button says Close: nothing runs.
    HWND waitForPicker(const std::wstring& fileName) {
        HWND picker = nullptr;
        probe::waitUntil([&] { return (picker = probe::findOwnedWindow(app.id(), dialog)) != nullptr; }, 180s);
        if (picker == nullptr) {
            ADD_FAILURE() << "no folder picker";
            return nullptr;
        }
        EXPECT_EQ(probe::textOf(picker), L"Choose the folder of another share of " + fileName);
        const std::wstring request = L"Only one share of " + fileName +
                                     L" was found here. Choose the folder of another share (for example on another "
                                     L"drive).";
        EXPECT_EQ(probe::controlText(dialog, probe::kStatusLine), request);
        EXPECT_NE(probe::progressBarColour(dialog), kRed) << "the bar shows a failure while the picker still asks";
        EXPECT_EQ(probe::controlText(dialog, probe::kCloseButton), L"Close");
        return picker;
    }

    void cancelPicker(const std::wstring& fileName) {
        HWND picker = waitForPicker(fileName);
        ASSERT_NE(picker, nullptr);
        probe::command(picker, IDCANCEL);
        ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(picker); }, 20s)) << "the picker stayed";
    }

    // Chooses a folder in the picker; by default the one it opens at, the
    // target's own.
    void chooseInPicker(const std::wstring& fileName, const fs::path& chosen = {}) {
        HWND picker = waitForPicker(fileName);
        ASSERT_NE(picker, nullptr);
        probe::chooseFolder(picker, chosen.empty() ? startFolder : chosen);
        ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(picker); }, 20s)) << "the picker stayed";
    }

    fs::path folder;
    // Where the folder picker opens: the target's folder.
    fs::path startFolder;
    probe::Process app;
    HWND dialog = nullptr;
};

TEST_F(FrontEnd, WithoutAPathSaysHowToUseItAndOffersTheAboutBox) {
    ASSERT_NO_FATAL_FAILURE(open(L"/nologo -x", folder));
    EXPECT_EQ(probe::controlText(dialog, probe::kStatusLine),
              L"Right-click a file and choose Protect with Tessaron, or a Vesk folder and choose Restore with Tessaron");
    // The log box, whose lines do not wrap, has it in two, then the check
    // and the command line's forms.
    EXPECT_EQ(probe::controlText(dialog, probe::kLogBox),
              L"Right-click a file and choose Protect with Tessaron,\r\nor a Vesk folder and choose Restore with "
              L"Tessaron,\r\nor choose Check with Tessaron to check its shares.\r\n\r\nFrom a command "
              L"line:\r\nTessaron.exe <file>\r\nTessaron.exe <share folder> [/with <folder>]...\r\nTessaron.exe "
              L"/restore-to <share folder> [/with <folder>]...\r\nTessaron.exe "
              L"/check <share folder> [/with <folder>]...\r\nTessaron.exe /repair <share folder> [/with "
              L"<folder>]...\r\nTessaron.exe /places <file> [/to <folder>]...\r\n/with: the folder of another share "
              L"(on another drive, say)\r\n/to: the place of a share folder (up to three, in order)");
    EXPECT_EQ(probe::progressPosition(dialog), 0);
    // Only a run colours the bar.
    EXPECT_EQ(probe::progressBarColour(dialog), CLR_DEFAULT);
    EXPECT_TRUE(probe::childShareTools(app.id()).empty());
    // Nothing runs: nothing to cancel; the log box, which says how, is shown.
    EXPECT_EQ(probe::textOf(dialog), L"Tessaron");
    EXPECT_EQ(probe::controlText(dialog, probe::kCloseButton), L"Close");
    EXPECT_TRUE(probe::controlShown(dialog, probe::kLogBox));
    EXPECT_EQ(probe::controlText(dialog, probe::kDetailsButton), L"Hide details");

    // The About item's command, with any of the low four bits set.
    PostMessageW(dialog, WM_SYSCOMMAND, 0x0013, 0);
    HWND about = probe::waitForWindow(app.id(), L"About Tessaron", 20s);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(GetWindow(about, GW_OWNER), dialog);
    const auto texts = probe::staticTexts(about);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), L"Tessaron, Version 1.0");
    probe::command(about, IDCANCEL);
    ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(about); }, 20s));

    // Another system command does not open it: the call returns at once
    // instead of waiting for a modal box.
    DWORD_PTR ignored = 0;
    EXPECT_NE(SendMessageTimeoutW(dialog, WM_SYSCOMMAND, 0x0020, 0, SMTO_ABORTIFHUNG, 10000, &ignored), 0);
    EXPECT_EQ(probe::findWindow(app.id(), L"About Tessaron"), nullptr);

    // Close from the system menu (the system's own handling of the command).
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    const auto code = app.waitForExit(30s);
    ASSERT_TRUE(code.has_value()) << "the front-end did not end";
    EXPECT_EQ(*code, 0u);
}

TEST_F(FrontEnd, SplitsAFileAndReportsSuccess) {
    const fs::path file = makeFile(L"report.pdf", 300000);
    // Only the first plain argument is the target.
    ASSERT_NO_FATAL_FAILURE(open(L"-x " + quoted(file) + L" " + quoted(folder / L"other.pdf"), folder));

    HWND box = waitForBox();
    ASSERT_NE(box, nullptr) << "no box after the run";
    // The file, its three share folders where they are, and the reminder to
    // move them; the folder can be opened from the box.
    const std::wstring message = probe::messageBoxText(box);
    EXPECT_EQ(message, protectedText(L"report.pdf", folder)) << shown(message);
    EXPECT_EQ(iconOf(box, StockIcon::Information), StockIcon::Information);
    EXPECT_EQ(GetWindow(box, GW_OWNER), dialog);
    EXPECT_EQ(probe::buttonTexts(box), (std::vector<std::wstring>{L"Open folder", L"OK"}));

    EXPECT_EQ(probe::controlText(dialog, probe::kStatusLine), L"report.pdf is protected");
    EXPECT_EQ(probe::textOf(dialog), L"report.pdf is protected" + kTitleEnd);
    EXPECT_TRUE(probe::controlText(dialog, probe::kTimeLine).starts_with(L"Took 0:")) << shown(probe::controlText(dialog, probe::kTimeLine));
    EXPECT_EQ(probe::controlText(dialog, probe::kHintLine), L"");
    EXPECT_EQ(probe::controlText(dialog, probe::kCloseButton), L"Close");
    EXPECT_EQ(probe::progressPosition(dialog), 100);
    EXPECT_EQ(probe::progressBarColour(dialog), kGreen);
    EXPECT_TRUE(barShows(kGreen, box)) << "the bar is not green on the screen";
    // The log is folded away behind Details; unfolded, it ends with the
    // newest line, in view.
    EXPECT_FALSE(probe::controlShown(dialog, probe::kLogBox));
    probe::command(dialog, probe::kDetailsButton);
    ASSERT_TRUE(probe::waitUntil([&] { return probe::controlShown(dialog, probe::kLogBox); }, 10s));

    const std::wstring log = probe::controlText(dialog, probe::kLogBox);
    EXPECT_TRUE(cleanLog(log));
    const std::vector<std::wstring> lines = linesOf(log);
    for (const wchar_t* line : {L"Created Share Folder 1 successfully: Vesk1_report_pdf",
                                L"Reading the original file report.pdf",
                                L"The File and the Secret Key are splitted into 3 shares successfully"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << shown(line) << " in the log:\n" << shown(log);
    EXPECT_TRUE(probe::logView(dialog).newestVisible);

    for (int n = 1; n <= 3; ++n) {
        const fs::path shareFolder = folder / (L"Vesk" + std::to_wstring(n) + L"_report_pdf");
        EXPECT_TRUE(fs::is_directory(shareFolder)) << shareFolder;
        EXPECT_EQ(std::distance(fs::directory_iterator(shareFolder), fs::directory_iterator()), 2) << shareFolder;
    }
    // The time it took and the rate agree: the file's size over the one is
    // the other, as far as their rounding goes ("Took 0:03, 0.1 MB/s").
    const std::wstring took = probe::controlText(dialog, probe::kTimeLine);
    unsigned minutes = 0, seconds = 0;
    double rate = 0;
    ASSERT_EQ(swscanf(took.c_str(), L"Took %u:%u, %lf MB/s", &minutes, &seconds, &rate), 3) << shown(took);
    const double mb = 300000.0 / (1 << 20), whole = minutes * 60.0 + seconds;
    EXPECT_GE(rate, mb / (whole + 0.5) - 0.05) << shown(took);
    EXPECT_LE(rate, mb / std::max(whole - 0.5, 0.25) + 0.05) << shown(took);
    // Once the box is read, what is left to do is to close: the focus is on
    // Close.
    probe::command(box, IDOK);
    ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(box); }, 20s));
    GUITHREADINFO focus{};
    focus.cbSize = sizeof focus;
    EXPECT_TRUE(probe::waitUntil(
        [&] {
            return GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &focus) &&
                   focus.hwndFocus == GetDlgItem(dialog, probe::kCloseButton);
        },
        10s))
        << "the focus is not on Close after the run";
    closeAll(nullptr);
}

TEST_F(FrontEnd, RestoresAFileFromAShareFolder) {
    const fs::path file = makeFile(L"budget.xlsx", 200000, 7);
    const std::string original = probe::readBytes(file);
    ASSERT_EQ(probe::runDuonel(L"SPLIT", L"budget.xlsx", folder), 0u);
    fs::remove(file);
    fs::remove_all(folder / L"Vesk1_budget_xlsx");

    ASSERT_NO_FATAL_FAILURE(open(quoted(folder / L"Vesk2_budget_xlsx"), folder));
    HWND box = waitForBox();
    ASSERT_NE(box, nullptr);
    // The file's full path, the shares it came from, and the share folder
    // that is missing, with what mends the set: a warning, and a yellow bar.
    const std::wstring message = probe::messageBoxText(box);
    EXPECT_EQ(message, restoredText(L"budget.xlsx", folder, 2, 3) + L"\nShare folder 1 is missing or cannot be read: " +
                           (folder / L"Vesk1_budget_xlsx").wstring() + mendAdvice(L"budget.xlsx"))
        << shown(message);
    EXPECT_EQ(iconOf(box, StockIcon::Warning), StockIcon::Warning);
    EXPECT_EQ(GetWindow(box, GW_OWNER), dialog);
    EXPECT_EQ(probe::controlText(dialog, probe::kStatusLine), L"budget.xlsx is restored");
    EXPECT_EQ(probe::textOf(dialog), L"budget.xlsx is restored" + kTitleEnd);
    EXPECT_EQ(probe::progressBarColour(dialog), kYellow);
    EXPECT_TRUE(barShows(kYellow, box)) << "the bar is not yellow on the screen";
    const std::wstring log = probe::controlText(dialog, probe::kLogBox);

    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(probe::readBytes(file) == original) << "the restored file differs";

    // Open folder opens the folder that holds the file in the system's file
    // manager (here Wine's, which titles its window with the folder's name),
    // and the box goes.
    ASSERT_EQ(probe::buttonTexts(box), (std::vector<std::wstring>{L"Open folder", L"OK"}));
    probe::click(box, 100);
    EXPECT_TRUE(probe::waitUntil([&] { return !IsWindow(box); }, 20s)) << "the box stayed";
    EXPECT_TRUE(probe::waitUntil(
        [&] { return probe::findWindowTitled(folder.filename().wstring()) != nullptr; }, 60s))
        << "no file manager showing " << folder;
    closeAll(nullptr);

    // The same restore again, run directly: the log box showed every line it
    // writes, each once and whole, in order (a restore's lines depend only on
    // the share set, apart from their headers).
    fs::remove(file);
    const probe::ToolRun direct = probe::runDuonelCapturing(L"COMBINE", L"Vesk2_budget_xlsx", folder);
    ASSERT_EQ(direct.exitCode, 0u);
    EXPECT_EQ(log, shownLog(direct.output)) << "shown:\n" << shown(log) << "\nwritten:\n" << shown(fromUtf8(direct.output));
    EXPECT_TRUE(cleanLog(log));
}

TEST_F(FrontEnd, AMissingTargetShowsTheSystemsErrorAndRunsNothing) {
    ASSERT_NO_FATAL_FAILURE(open(quoted(folder / L"missing.pdf"), folder));
    // What went wrong with which path and what to do, then the call, its
    // number and the system's words.
    HWND box = waitForBox(60s);
    ASSERT_NE(box, nullptr);
    // Nothing ran: the dialog behind the box is as it was before a run.
    EXPECT_EQ(probe::progressPosition(dialog), 0);
    EXPECT_EQ(probe::controlText(dialog, probe::kLogBox), L"");
    ASSERT_NO_FATAL_FAILURE(readErrorBoxAndSeeTheProgramEnd(
        L"Tessaron cannot find this file or folder\n" + (folder / L"missing.pdf").wstring() +
        L"\nIt may have been moved, renamed or deleted, or be on a drive that is not connected." +
        detailOf(L"GetFileAttributes", 2)));
    EXPECT_TRUE(fs::is_empty(folder));
}

// A target whose folder's path is too long to be a process's current folder
// (Windows takes at most 258 characters; Wine takes more, so the front-end
// must judge it itself): an error box names the folder and nothing runs,
// neither there nor in the program's own folder, which holds a file of the
// same name.
TEST_F(FrontEnd, AWorkingFolderTooLongForWindowsIsReportedAndNothingRuns) {
    fs::path deep = folder;
    while (deep.wstring().size() <= 300) deep /= L"a folder with a rather long name";
    fs::create_directories(deep);
    probe::writeBytes(deep / L"report.pdf", sampleBytes(5000, 59));
    makeFile(L"report.pdf", 5000, 61);
    // (The library's folder listings give up on paths this long.)
    const auto namesIn = [](const fs::path& where) {
        std::set<std::wstring> names;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((where / L"*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") names.insert(name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return names;
    };
    const std::set<std::wstring> ownBefore = namesIn(folder);
    ASSERT_EQ(namesIn(deep), std::set<std::wstring>{L"report.pdf"});

    ASSERT_NO_FATAL_FAILURE(open(quoted(deep / L"report.pdf"), folder));
    // No call failed: the detail is the number the system has for it.
    std::wstring tooLong = probe::systemText(ERROR_FILENAME_EXCED_RANGE);
    while (!tooLong.empty() && (tooLong.back() == L'\r' || tooLong.back() == L'\n')) tooLong.pop_back();
    ASSERT_NO_FATAL_FAILURE(readErrorBoxAndSeeTheProgramEnd(
        L"This folder's path is too long for Windows\n" + deep.wstring() +
        L"\nTessaron works in the folder that holds the file or share folder, and Windows starts no program in a "
        L"folder whose path is longer than 258 characters. Move it to a folder with a shorter path, or give a folder "
        L"on the way a shorter name.\nDetails: error 206: " + tooLong));
    EXPECT_EQ(namesIn(folder), ownBefore);
    EXPECT_EQ(namesIn(deep), std::set<std::wstring>{L"report.pdf"});
}

// Run without "InstallPath" in the registry.
TEST_F(FrontEnd, WithoutTheRegistryKeyShowsTheRegOpenKeyExError) {
    const fs::path file = makeFile(L"report.pdf", 1000);
    ASSERT_NO_FATAL_FAILURE(open(quoted(file), folder));
    ASSERT_NO_FATAL_FAILURE(readErrorBoxAndSeeTheProgramEnd(
        L"Tessaron is not installed correctly\nIts share tool cannot be found: the installation names the tool's "
        L"folder in the registry, and this is missing:\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane Inc.\\Tessaron\n"
        L"Reinstall Tessaron." +
        detailOf(L"RegOpenKeyEx", 2)));
    EXPECT_FALSE(fs::exists(folder / L"Vesk1_report_pdf"));
}

// Run with "InstallPath" naming a folder without the share tool.
TEST_F(FrontEnd, AnInstallFolderWithoutTheToolShowsTheCreateProcessError) {
    const fs::path file = makeFile(L"report.pdf", 1000);
    ASSERT_NO_FATAL_FAILURE(open(quoted(file), folder));
    // The tool's path as the front-end formed it from the registry's folder.
    wchar_t installPath[MAX_PATH] = L"";
    DWORD size = sizeof installPath;
    ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Orvane Inc.\\Tessaron", L"InstallPath", RRF_RT_REG_SZ,
                           nullptr, installPath, &size),
              ERROR_SUCCESS);
    ASSERT_NO_FATAL_FAILURE(readErrorBoxAndSeeTheProgramEnd(
        L"Tessaron is not installed correctly\nIts share tool cannot be started:\n" + std::wstring(installPath) +
        L"\\Duonel.exe\nReinstall Tessaron." + detailOf(L"CreateProcess", 2)));
    EXPECT_FALSE(fs::exists(folder / L"Vesk1_report_pdf"));
}

TEST_F(FrontEnd, AFailingRunShowsTheRedBarAndKeepsTheToolsLastWord) {
    makeFile(L"notes.txt", 5000, 3);
    ASSERT_EQ(probe::runDuonel(L"SPLIT", L"notes.txt", folder), 0u);
    // The file is lost, and one share folder alone cannot restore it.
    fs::remove(folder / L"notes.txt");
    fs::remove_all(folder / L"Vesk1_notes_txt");
    fs::remove_all(folder / L"Vesk3_notes_txt");

    ASSERT_NO_FATAL_FAILURE(open(quoted(folder / L"Vesk2_notes_txt"), folder));
    // Only one share is here: the front-end asks for the folder of another
    // one; cancelling ends with the failure shown.
    ASSERT_NO_FATAL_FAILURE(cancelPicker(L"notes.txt"));
    HWND box = waitForBox();
    ASSERT_NE(box, nullptr);
    // What was found where, what it means, what to do, and the tool's last
    // word as a detail.
    const std::wstring lastWord = L"At Least Two Key Shares are required to re-generate original file";
    EXPECT_EQ(probe::messageBoxText(box),
              L"notes.txt could not be restored\nShare folder 1 was not found: " +
                  (folder / L"Vesk1_notes_txt").wstring() + L"\nShare folder 2 was found: " +
                  (folder / L"Vesk2_notes_txt").wstring() + L"\nShare folder 3 was not found: " +
                  (folder / L"Vesk3_notes_txt").wstring() +
                  L"\nTwo share folders are needed to restore notes.txt, and fewer were found whole.\nFind share "
                  L"folder 1 (Vesk1_notes_txt) or share folder 3 (Vesk3_notes_txt), on another drive or in a backup "
                  L"for example, and choose Find another share folder\u2026: any two intact share folders restore "
                  L"notes.txt.\nDetails: the share tool said: " +
                  lastWord)
        << shown(probe::messageBoxText(box));
    EXPECT_EQ(iconOf(box, StockIcon::Error), StockIcon::Error);
    // A failure names no folder to open; the picker, cancelled once, is
    // offered again.
    EXPECT_EQ(probe::buttonTexts(box), (std::vector<std::wstring>{L"Find another share folder\u2026", L"OK"}));

    EXPECT_EQ(probe::progressBarColour(dialog), kRed);
    EXPECT_EQ(probe::progressPosition(dialog), 100);
    EXPECT_TRUE(barShows(kRed, box)) << "the bar is not red on the screen";
    EXPECT_EQ(probe::controlText(dialog, probe::kStatusLine), L"notes.txt could not be restored");
    EXPECT_EQ(probe::textOf(dialog), L"notes.txt could not be restored" + kTitleEnd);
    // The tool's own last word is the log's last line.
    const std::wstring log = probe::controlText(dialog, probe::kLogBox);
    EXPECT_TRUE(cleanLog(log));
    EXPECT_TRUE(log.ends_with(L"\r\n" + lastWord + L"\r\n")) << "log " << shown(log);
    closeAll(box);
}

TEST_F(FrontEnd, ANameOutsideAsciiShowsCorrectly) {
    const std::wstring name = L"Bericht-Gr\u00f6\u00dfe-\u65e5\u672c.pdf";
    const std::wstring shareFolder = L"Vesk1_Bericht-Gr\u00f6\u00dfe-\u65e5\u672c_pdf";
    const fs::path file = makeFile(name, 20000, 5);
    ASSERT_NO_FATAL_FAILURE(open(quoted(file), folder));
    HWND box = waitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(probe::messageBoxText(box), protectedText(name, folder)) << shown(probe::messageBoxText(box));
    EXPECT_EQ(probe::textOf(dialog), name + L" is protected" + kTitleEnd);
    const std::wstring log = probe::controlText(dialog, probe::kLogBox);
    EXPECT_TRUE(contains(log, L"Reading the original file " + name)) << shown(log);
    EXPECT_TRUE(contains(log, L"Created Share Folder 1 successfully: " + shareFolder)) << shown(log);
    EXPECT_TRUE(fs::is_directory(folder / shareFolder));
    closeAll(box);
}

TEST_F(FrontEnd, ATargetInADriveRootRunsTheToolInThatRoot) {
    // The front-end starts in another folder of the same drive, which is
    // that drive's current folder.
    const fs::path root = probe::scratchDrive() + L"\\";
    const fs::path elsewhere = root / L"elsewhere";
    fs::create_directories(elsewhere);
    probe::writeBytes(root / L"report.pdf", sampleBytes(10000, 9));

    ASSERT_NO_FATAL_FAILURE(open(quoted(root / L"report.pdf"), elsewhere));
    HWND box = waitForBox();
    ASSERT_NE(box, nullptr);
    // The folders are named in the root, with one backslash.
    EXPECT_EQ(probe::messageBoxText(box), protectedText(L"report.pdf", root))
        << shown(probe::controlText(dialog, probe::kLogBox));
    EXPECT_TRUE(fs::is_directory(root / L"Vesk1_report_pdf"));
    EXPECT_TRUE(fs::is_empty(elsewhere));
    closeAll(box);
}

// The size of the files the progress and closing cases protect: large
// enough that reading and hashing take a while, in which the tool writes no
// line.
constexpr std::size_t kLargeFile = 100u << 20;

// What the dialog shows at one moment of a run.
struct Sample {
    int bar;
    std::wstring status, title, times, hint, button;
    probe::LogView view;
    bool toolRuns;
};

// The percentage at the head of the status line ("42%  ...") or of the
// title ("42% \u2013 ..."), if any.
std::optional<int> percentIn(const std::wstring& status) {
    std::size_t digits = 0;
    while (digits < status.size() && iswdigit(status[digits])) ++digits;
    if (digits == 0 || digits > 3 || digits == status.size() || status[digits] != L'%') return std::nullopt;
    return std::stoi(status.substr(0, digits));
}

// The step of a protection the status line names (1 to 3), or 0.
int stepIn(const std::wstring& status) {
    const std::size_t at = status.find(L"Step ");
    if (at == std::wstring::npos || at + 5 >= status.size()) return 0;
    const wchar_t n = status[at + 5];
    return n >= L'1' && n <= L'3' ? n - L'0' : 0;
}

// Whether the window is in the middle of the screen (there is no taskbar),
// give or take a pixel of rounding.
// Whether the box sits over the middle of the dialog it belongs to, give or
// take a few pixels of rounding.
::testing::AssertionResult centredOver(HWND box, HWND dialog) {
    RECT b{}, d{};
    GetWindowRect(box, &b);
    GetWindowRect(dialog, &d);
    const int dx = (b.left + b.right) / 2 - (d.left + d.right) / 2;
    const int dy = (b.top + b.bottom) / 2 - (d.top + d.bottom) / 2;
    if (dx >= -4 && dx <= 4 && dy >= -4 && dy <= 4) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the box is " << dx << "," << dy << " off the dialog's centre";
}

bool centred(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    const int dx = (r.left + r.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2;
    const int dy = (r.top + r.bottom) / 2 - GetSystemMetrics(SM_CYSCREEN) / 2;
    return dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1;
}

int heightOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r.bottom - r.top;
}

TEST_F(FrontEnd, ShowsTheToolsProgressAndTheNewestLineUnlessTheUserScrollsUp) {
    makeFile(L"archive.zip", kLargeFile, 17);
    ASSERT_NO_FATAL_FAILURE(open(quoted(folder / L"archive.zip"), folder));

    // The dialog opens in the middle of the screen with the tool's lines
    // folded away; Details unfolds them below the buttons, and the dialog
    // grows by as much.
    EXPECT_TRUE(centred(dialog));
    EXPECT_FALSE(probe::controlShown(dialog, probe::kLogBox));
    EXPECT_EQ(probe::controlText(dialog, probe::kDetailsButton), L"Show details");
    const int folded = heightOf(dialog);
    probe::click(dialog, probe::kDetailsButton);
    ASSERT_TRUE(probe::waitUntil([&] { return probe::controlShown(dialog, probe::kLogBox); }, 10s));
    EXPECT_EQ(probe::controlText(dialog, probe::kDetailsButton), L"Hide details");
    RECT logBox{};
    GetWindowRect(GetDlgItem(dialog, probe::kLogBox), &logBox);
    EXPECT_GT(heightOf(dialog), folded + (logBox.bottom - logBox.top));
    RECT window{};
    GetWindowRect(dialog, &window);
    EXPECT_LT(logBox.bottom, window.bottom);

    std::vector<Sample> samples;
    HWND box = nullptr;
    bool scrolledUp = false;
    int linesWhenScrolledUp = 0;
    probe::waitUntil(
        [&] {
            if ((box = probe::findOwnedWindow(app.id(), dialog)) != nullptr) return true;
            // Read in the opposite order to the runner's writes (the bar,
            // the title, the status line, the times, the hint, the button),
            // so that each reading is no older than the status line's.
            Sample now;
            now.toolRuns = !probe::childShareTools(app.id()).empty();
            now.button = probe::controlText(dialog, probe::kCloseButton);
            now.hint = probe::controlText(dialog, probe::kHintLine);
            now.times = probe::controlText(dialog, probe::kTimeLine);
            now.status = probe::controlText(dialog, probe::kStatusLine);
            now.title = probe::textOf(dialog);
            now.bar = probe::progressPosition(dialog);
            now.view = probe::logView(dialog);
            if (!scrolledUp) {
                // Following: the newest line is in view, whatever came.
                EXPECT_TRUE(now.view.newestVisible)
                    << now.view.lines << " lines, the first in view " << now.view.firstVisible;
            } else {
                // Scrolled up to read: the box stays there while lines come.
                EXPECT_EQ(now.view.firstVisible, 0) << now.view.lines << " lines";
            }
            // Once the split's own lines are there (more than the box shows),
            // the user scrolls up to the first.
            if (!scrolledUp && now.view.lines > 20) {
                probe::scrollLog(dialog, SB_TOP);
                scrolledUp = true;
                linesWhenScrolledUp = now.view.lines;
            }
            samples.push_back(std::move(now));
            return false;
        },
        300s);
    ASSERT_NE(box, nullptr) << "no outcome";
    ASSERT_TRUE(scrolledUp) << "the log never held more than 20 lines";
    // The verification's lines came while the box stayed at its top.
    const probe::LogView atTheEnd = probe::logView(dialog);
    EXPECT_GT(atTheEnd.lines, linesWhenScrolledUp + 20);
    EXPECT_EQ(atTheEnd.firstVisible, 0);
    probe::scrollLog(dialog, SB_BOTTOM);
    EXPECT_TRUE(probe::logView(dialog).newestVisible);

    // The bar over the whole run, from before the tool's first report: it
    // never moves back.
    for (std::size_t i = 1; i < samples.size(); ++i)
        EXPECT_GE(samples[i].bar, samples[i - 1].bar) << "the bar went back at sample " << i << " of "
                                                      << samples.size() << ": " << shown(samples[i].status);

    // The share done, as the status line and the title say it and the bar
    // shows it: it never goes back, the bar is never behind the status line
    // and the status line never ahead of the title (read in that order, and
    // written the other way round), and it moves on in the long passes in
    // which the tool writes no line.
    std::vector<int> percents, titled;
    int movedWithoutALine = 0;
    const Sample* previous = nullptr;
    for (const Sample& sample : samples) {
        const std::optional<int> percent = percentIn(sample.status);
        if (!percent) continue;
        percents.push_back(*percent);
        EXPECT_GE(sample.bar, *percent) << shown(sample.status);
        const std::optional<int> inTitle = percentIn(sample.title);
        ASSERT_TRUE(inTitle.has_value()) << shown(sample.title);
        EXPECT_GE(*inTitle, *percent) << shown(sample.title) << " with " << shown(sample.status);
        titled.push_back(*inTitle);
        EXPECT_EQ(sample.title, std::to_wstring(*inTitle) + L"% \u2013 Protecting archive.zip" + kTitleEnd);
        if (previous != nullptr && sample.view.lines == previous->view.lines && sample.bar > previous->bar)
            ++movedWithoutALine;
        previous = &sample;
    }
    ASSERT_FALSE(percents.empty()) << "the status line never showed a percentage";
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_TRUE(std::is_sorted(titled.begin(), titled.end()));
    std::set<int> between;
    for (int p : percents)
        if (p > 0 && p < 100) between.insert(p);
    EXPECT_GE(between.size(), 5u) << "too few steps of progress were seen";
    EXPECT_GE(movedWithoutALine, 3) << "the bar did not move while the tool read without writing";

    // The steps in plain words, in order, each seen; the times and what
    // Cancel leaves behind while the tool works, and Cancel on the button
    // until its work is done.
    std::vector<int> steps;
    for (const Sample& sample : samples)
        if (const int step = stepIn(sample.status); step != 0 && (steps.empty() || steps.back() != step))
            steps.push_back(step);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));
    int working = 0;
    for (const Sample& sample : samples) {
        if (!sample.toolRuns || percentIn(sample.status) == 100 || stepIn(sample.status) == 0) continue;
        ++working;
        EXPECT_NE(sample.times.find(L" elapsed"), std::wstring::npos) << shown(sample.times);
        EXPECT_TRUE(sample.hint.starts_with(L"Cancel stops")) << shown(sample.hint);
        EXPECT_EQ(sample.button, L"Cancel") << shown(sample.status);
    }
    EXPECT_GT(working, 10);
    // Once the time left could be judged, it is said, with the rate.
    EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](const Sample& s) {
        return s.times.find(L" left, ") != std::wstring::npos && s.times.ends_with(L" MB/s");
    }));

    ASSERT_EQ(probe::messageBoxText(box), protectedText(L"archive.zip", folder));
    EXPECT_EQ(probe::progressPosition(dialog), 100);
    EXPECT_EQ(probe::controlText(dialog, probe::kStatusLine), L"archive.zip is protected");
    EXPECT_EQ(probe::controlText(dialog, probe::kCloseButton), L"Close");
    EXPECT_TRUE(cleanLog(probe::controlText(dialog, probe::kLogBox)));
    closeAll(box);
}

// The tool's work is done and it only pauses before it ends: closing then
// asks nothing (there is nothing left to stop), the button already reads
// Close, and the whole share set stays.
TEST_F(FrontEnd, ClosingOnceTheWorkIsDoneAsksNothing) {
    makeFile(L"archive.zip", 20u << 20, 23);
    ASSERT_NO_FATAL_FAILURE(open(quoted(folder / L"archive.zip"), folder));
    std::vector<probe::Process> tools = waitForTheToolToTalk();
    ASSERT_EQ(tools.size(), 1u) << "the share tool is not running";
    ASSERT_TRUE(probe::waitUntil([&] { return probe::controlText(dialog, probe::kCloseButton) == L"Close"; }, 180s))
        << "the button never read Close";
    ASSERT_TRUE(tools.front().running()) << "the tool ended before the test could close during its last pause";
    EXPECT_EQ(probe::controlText(dialog, probe::kHintLine), L"");
    EXPECT_EQ(probe::controlText(dialog, probe::kStatusLine), L"100%  Finishing");
    probe::click(dialog, probe::kCloseButton);
    const auto code = app.waitForExit(30s);
    ASSERT_TRUE(code.has_value()) << "the front-end did not end";
    EXPECT_EQ(*code, 0u);
    const auto toolCode = tools.front().waitForExit(30s);
    ASSERT_TRUE(toolCode.has_value());
    EXPECT_EQ(*toolCode, 0u);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(std::distance(fs::directory_iterator(folder / (L"Vesk" + std::to_wstring(n) + L"_archive_zip")),
                                fs::directory_iterator()),
                  2);
}

TEST_F(FrontEnd, ClosingDuringASplitAsksAndAYesStopsTheToolCleanly) {
    const fs::path file = makeFile(L"archive.zip", kLargeFile, 11);
    ASSERT_NO_FATAL_FAILURE(open(quoted(file), folder));
    std::vector<probe::Process> tools = waitForTheToolToTalk();
    ASSERT_EQ(tools.size(), 1u) << "the share tool is not running";

    // The tool, a console program, runs without a console window (not even
    // a hidden one).
    FreeConsole();
    ASSERT_TRUE(AttachConsole(tools.front().id())) << "the tool has no console at all: " << GetLastError();
    EXPECT_EQ(GetConsoleWindow(), nullptr);
    FreeConsole();

    // Enter alone does not end a run, nor ask.
    probe::command(dialog, IDOK);
    EXPECT_EQ(waitForQuestion(2s), nullptr);
    EXPECT_TRUE(IsWindow(dialog));

    // The question says what a stop leaves behind at that moment: before the
    // shares are placed, their folders go; after, they stay.
    const std::wstring asked = L"Tessaron is still protecting archive.zip. Stop\u00a0it?\n";
    const std::wstring removed = L"The share folders made so far will be removed; archive.zip itself stays as it is.";
    const std::wstring kept =
        L"Its shares are written, but not every pair of them is checked yet: the share folders stay, unchecked.";
    const auto saysWhatIsLeft = [&](const std::wstring& text) { return text == asked + removed || text == asked + kept; };

    // The Cancel button asks, and says beside it what Cancel removes; No
    // keeps the dialog and the run.
    EXPECT_TRUE(probe::controlText(dialog, probe::kHintLine).starts_with(L"Cancel stops"));
    probe::click(dialog, probe::kCloseButton);
    HWND question = waitForQuestion();
    ASSERT_NE(question, nullptr) << "Cancel during the run did not ask";
    EXPECT_TRUE(saysWhatIsLeft(probe::messageBoxText(question))) << shown(probe::messageBoxText(question));
    // Its answers say what they do, by what a stop leaves then; the safe
    // one, Keep going, is the one Enter takes.
    EXPECT_EQ(iconOf(question, StockIcon::Warning), StockIcon::Warning);
    const std::vector<std::wstring> answers = probe::buttonTexts(question);
    EXPECT_TRUE(answers == (std::vector<std::wstring>{L"Stop and remove what was written", L"Keep going"}) ||
                answers == (std::vector<std::wstring>{L"Stop and keep the share folders unchecked", L"Keep going"}))
        << shown(answers.empty() ? L"" : answers.front());
    ASSERT_NO_FATAL_FAILURE(pressEnter(question, kKeepButton));
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_TRUE(tools.front().running()) << "Enter in the question stopped the tool";

    // Esc asks too; Esc in the question, as Keep going, keeps the run.
    probe::command(dialog, IDCANCEL);
    question = waitForQuestion();
    ASSERT_NE(question, nullptr) << "Esc during the run did not ask";
    ASSERT_NO_FATAL_FAILURE(answer(question, IDCANCEL));
    EXPECT_TRUE(tools.front().running()) << "Esc in the question stopped the tool";
    probe::click(dialog, probe::kCloseButton);
    question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    probe::click(question, kKeepButton);
    ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(question); }, 20s)) << "Keep going left the question";
    EXPECT_TRUE(tools.front().running()) << "Keep going stopped the tool";

    // The close button asks again; the answer that stops stops the tool,
    // which cleans up, and then the dialog closes and the program ends.
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(tools.front().running()) << "the run ended before the test could stop it";
    ASSERT_NO_FATAL_FAILURE(answer(question, kActButton));
    // A stop after the shares were placed leaves the share folders: a box
    // names them before the dialog closes.
    std::optional<DWORD> code;
    HWND stoppedBox = nullptr;
    probe::waitUntil(
        [&] {
            if (stoppedBox == nullptr && (stoppedBox = probe::findWindow(app.id(), L"Tessaron", dialog)) != nullptr) {
                EXPECT_TRUE(probe::messageBoxText(stoppedBox).starts_with(
                    L"Protecting archive.zip was stopped\nIts shares had been written, so these share folders stay, "
                    L"though not every pair of them was checked:\n" +
                    (folder / L"Vesk1_archive_zip").wstring()))
                    << shown(probe::messageBoxText(stoppedBox));
                EXPECT_EQ(iconOf(stoppedBox, StockIcon::Warning), StockIcon::Warning);
                probe::command(stoppedBox, IDOK);
            }
            return (code = app.waitForExit(0ms)).has_value();
        },
        120s);
    ASSERT_TRUE(code.has_value()) << "the front-end did not end after the stop";
    EXPECT_EQ(*code, 0u);
    const auto toolCode = tools.front().waitForExit(1s);
    ASSERT_TRUE(toolCode.has_value()) << "the front-end ended before the tool";
    EXPECT_GE(*toolCode, 20u);
    EXPECT_LE(*toolCode, 22u);
    EXPECT_EQ(stoppedBox != nullptr, *toolCode == 22u) << "tool ended with " << *toolCode;
    // No temporary file is left and the file is as it was. Stopped while
    // it made the shares (21 and before), the split leaves no share folder;
    // stopped while it read them back to verify them (22), it keeps the six
    // complete shares, as it does when stopped on the command line.
    std::set<std::wstring> left{L"archive.zip"};
    if (*toolCode == 22u)
        for (const wchar_t* n : {L"1", L"2", L"3"})
            left.insert({std::wstring(L"Vesk") + n + L"_archive_zip\\",
                         std::wstring(L"Vesk") + n + L"_archive_zip\\F" + n + L"10_archive.zip",
                         std::wstring(L"Vesk") + n + L"_archive_zip\\S" + n + L"10_archive.zip"});
    EXPECT_EQ(contentsOf(folder), left) << "tool ended with " << *toolCode;
    EXPECT_TRUE(probe::readBytes(file) == sampleBytes(kLargeFile, 11));
}

TEST_F(FrontEnd, ClosingDuringARestoreAsksAndAYesStopsTheToolCleanly) {
    makeFile(L"archive.zip", kLargeFile, 19);
    ASSERT_EQ(probe::runDuonel(L"SPLIT", L"archive.zip", folder), 0u);
    fs::remove(folder / L"archive.zip");
    const std::set<std::wstring> shares = contentsOf(folder);

    ASSERT_NO_FATAL_FAILURE(open(quoted(folder / L"Vesk2_archive_zip"), folder));
    // A restore's one pass is short: close as soon as the tool is there.
    std::vector<probe::Process> tools;
    ASSERT_TRUE(probe::waitUntil([&] { return !(tools = probe::childShareTools(app.id())).empty(); }, 60s))
        << "the share tool did not start";
    probe::command(dialog, IDCANCEL);
    HWND question = waitForQuestion();
    ASSERT_NE(question, nullptr) << "closing during the run did not ask";
    EXPECT_EQ(probe::messageBoxText(question), L"Tessaron is still restoring archive.zip. Stop\u00a0it?\nNothing will be "
                                               L"written, and a file already named archive.zip stays as it is.");
    EXPECT_EQ(probe::buttonTexts(question), (std::vector<std::wstring>{L"Stop", L"Keep going"}));
    ASSERT_TRUE(tools.front().running()) << "the run ended before the test could stop it";
    ASSERT_NO_FATAL_FAILURE(answer(question, kActButton));

    const auto code = app.waitForExit(120s);
    ASSERT_TRUE(code.has_value()) << "the front-end did not end after the stop";
    EXPECT_EQ(*code, 0u);
    const auto toolCode = tools.front().waitForExit(1s);
    ASSERT_TRUE(toolCode.has_value()) << "the front-end ended before the tool";
    EXPECT_EQ(*toolCode, 23u);
    // Nothing half-restored, nothing temporary: the share set as it was.
    EXPECT_EQ(contentsOf(folder), shares);
}

// The question whether to stop holds the run while it is open (the tool
// waits at its next block, and the dialog says the run is paused), so what
// it says a stop leaves behind is what Yes leaves behind.
TEST_F(FrontEnd, TheQuestionHoldsTheRunAndYesLeavesWhatItSaid) {
    const fs::path file = makeFile(L"archive.zip", kLargeFile, 29);
    ASSERT_NO_FATAL_FAILURE(open(quoted(file), folder));
    std::vector<probe::Process> tools = waitForTheToolToTalk();
    ASSERT_EQ(tools.size(), 1u) << "the share tool is not running";
    ASSERT_TRUE(probe::waitUntil([&] { return stepIn(probe::controlText(dialog, probe::kStatusLine)) == 2; }, 180s))
        << "the shares were never written";
    probe::click(dialog, probe::kCloseButton);
    HWND question = waitForQuestion();
    ASSERT_NE(question, nullptr) << "Cancel during the run did not ask";
    const std::wstring asked = probe::messageBoxText(question);
    const std::wstring removed = L"Tessaron is still protecting archive.zip. Stop\u00a0it?\nThe share folders made so far "
                                 L"will be removed; archive.zip itself stays as it is.";
    ASSERT_TRUE(probe::waitUntil(
        [&] {
            return probe::controlText(dialog, probe::kStatusLine).ends_with(L" \u2013 paused") &&
                   contains(probe::controlText(dialog, probe::kTimeLine), L", paused");
        },
        20s))
        << "the dialog does not say the run waits: " << shown(probe::controlText(dialog, probe::kStatusLine)) << " / "
        << shown(probe::controlText(dialog, probe::kTimeLine));
    EXPECT_EQ(stepIn(probe::controlText(dialog, probe::kStatusLine)), 2);
    EXPECT_EQ(probe::messageBoxText(question), asked);
    ASSERT_TRUE(tools.front().running());
    ASSERT_NO_FATAL_FAILURE(answer(question, kActButton));

    std::optional<DWORD> code;
    HWND stoppedBox = nullptr;
    probe::waitUntil(
        [&] {
            if (stoppedBox == nullptr && (stoppedBox = probe::findWindow(app.id(), L"Tessaron", dialog)) != nullptr)
                probe::command(stoppedBox, IDOK);
            return (code = app.waitForExit(0ms)).has_value();
        },
        120s);
    ASSERT_TRUE(code.has_value()) << "the front-end did not end after the stop";
    const auto toolCode = tools.front().waitForExit(30s);
    ASSERT_TRUE(toolCode.has_value());
    if (asked == removed) {
        // Asked while the shares were being written: the folders go.
        EXPECT_LE(*toolCode, 21u);
        EXPECT_EQ(stoppedBox, nullptr) << shown(probe::messageBoxText(stoppedBox));
        EXPECT_EQ(contentsOf(folder), std::set<std::wstring>{L"archive.zip"});
    } else {
        // Asked after they were placed: they stay, as the question said.
        EXPECT_EQ(*toolCode, 22u) << shown(asked);
        EXPECT_NE(stoppedBox, nullptr);
        EXPECT_EQ(contentsOf(folder).size(), 10u);
    }
    EXPECT_TRUE(probe::readBytes(file) == sampleBytes(kLargeFile, 29));
}

// A run that ends while the question is open (here the tool is ended from
// outside) closes the question: it no longer asks about anything. The
// outcome follows, and after it nothing is left running.
TEST_F(FrontEnd, TheQuestionClosesWhenTheRunEndsBeneathIt) {
    makeFile(L"archive.zip", kLargeFile, 31);
    ASSERT_NO_FATAL_FAILURE(open(quoted(folder / L"archive.zip"), folder));
    std::vector<probe::Process> tools = waitForTheToolToTalk();
    ASSERT_EQ(tools.size(), 1u) << "the share tool is not running";
    probe::click(dialog, probe::kCloseButton);
    HWND question = waitForQuestion();
    ASSERT_NE(question, nullptr) << "Cancel during the run did not ask";
    ASSERT_TRUE(TerminateProcess(tools.front().handle(), 21)) << GetLastError();
    ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(question); }, 60s)) << "the question outlived the run";
    HWND box = waitForBox();
    ASSERT_NE(box, nullptr) << "no outcome after the run ended";
    EXPECT_TRUE(probe::messageBoxText(box).starts_with(L"archive.zip could not be protected"))
        << shown(probe::messageBoxText(box));
    EXPECT_EQ(probe::controlText(dialog, probe::kCloseButton), L"Close");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, probe::kPauseButton)));
    closeAll(box);
}

// Pause holds the run and says so (the button then reads Resume); Resume
// lets it go on to its end. Beside the times, how much of the file's worth
// is done.
TEST_F(FrontEnd, PauseHoldsTheRunAndResumeFinishesIt) {
    makeFile(L"archive.zip", kLargeFile, 37);
    ASSERT_NO_FATAL_FAILURE(open(quoted(folder / L"archive.zip"), folder));
    ASSERT_EQ(waitForTheToolToTalk().size(), 1u) << "the share tool is not running";
    ASSERT_TRUE(probe::waitUntil([&] { return stepIn(probe::controlText(dialog, probe::kStatusLine)) == 2; }, 180s));
    ASSERT_TRUE(probe::waitUntil(
        [&] { return contains(probe::controlText(dialog, probe::kTimeLine), L" MB of 100 MB"); }, 60s))
        << shown(probe::controlText(dialog, probe::kTimeLine));
    EXPECT_EQ(probe::controlText(dialog, probe::kPauseButton), L"Pause");
    probe::click(dialog, probe::kPauseButton);
    ASSERT_TRUE(probe::waitUntil(
        [&] {
            return probe::controlText(dialog, probe::kPauseButton) == L"Resume" &&
                   probe::controlText(dialog, probe::kStatusLine).ends_with(L" \u2013 paused") &&
                   contains(probe::controlText(dialog, probe::kTimeLine), L", paused");
        },
        20s))
        << shown(probe::controlText(dialog, probe::kStatusLine));
    EXPECT_EQ(probe::controlText(dialog, probe::kCloseButton), L"Cancel");
    probe::click(dialog, probe::kPauseButton);
    ASSERT_TRUE(probe::waitUntil(
        [&] {
            return probe::controlText(dialog, probe::kPauseButton) == L"Pause" &&
                   !contains(probe::controlText(dialog, probe::kStatusLine), L"paused");
        },
        20s));
    HWND box = waitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(probe::messageBoxText(box), protectedText(L"archive.zip", folder)) << shown(probe::messageBoxText(box));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, probe::kPauseButton)));
    closeAll(box);
}

// Closing right after the start (the runner may not have started the tool
// yet, or just has) and while the outcome message box is up: the program
// ends either way, and the folder holds no half-made share set.
TEST_F(FrontEnd, ClosingTheDialogAtOtherMomentsEndsTheProgram) {
    makeFile(L"memo.txt", 1000, 13);
    for (bool waitForTheOutcome : {false, true}) {
        SCOPED_TRACE(waitForTheOutcome ? "with the outcome shown" : "right after the start");
        for (const std::wstring& entry : contentsOf(folder))
            if (entry != L"memo.txt") fs::remove_all(folder / entry);
        ASSERT_NO_FATAL_FAILURE(open(quoted(folder / L"memo.txt"), folder));
        if (waitForTheOutcome) {
            ASSERT_NE(waitForBox(), nullptr);
        }
        probe::command(dialog, IDCANCEL);
        // A tool that had started is asked about; stopping it is the answer.
        std::optional<DWORD> code;
        probe::waitUntil(
            [&] {
                if (HWND question = probe::findWindow(app.id(), L"Tessaron", dialog)) probe::command(question, kActButton);
                return (code = app.waitForExit(0ms)).has_value();
            },
            60s);
        ASSERT_TRUE(code.has_value()) << "the front-end did not end";
        EXPECT_EQ(*code, 0u);
        probe::waitUntil([&] { return probe::childShareTools(app.id()).empty(); }, 30s);
        // Either no share folder at all, or the whole set.
        const std::set<std::wstring> left = contentsOf(folder);
        const std::set<std::wstring> whole = {L"memo.txt",
                                              L"Vesk1_memo_txt\\",
                                              L"Vesk1_memo_txt\\F110_memo.txt",
                                              L"Vesk1_memo_txt\\S110_memo.txt",
                                              L"Vesk2_memo_txt\\",
                                              L"Vesk2_memo_txt\\F210_memo.txt",
                                              L"Vesk2_memo_txt\\S210_memo.txt",
                                              L"Vesk3_memo_txt\\",
                                              L"Vesk3_memo_txt\\F310_memo.txt",
                                              L"Vesk3_memo_txt\\S310_memo.txt"};
        EXPECT_TRUE(left == std::set<std::wstring>{L"memo.txt"} || left == whole) << left.size() << " entries left";
    }
}

// The file there already, changed on a known day: the question says when;
// Cancel runs nothing, Restore to… writes the protected version into another
// folder (the folder dialog cancelled brings the question back), Replace
// writes it over the file.
TEST_F(FrontEnd, RestoringOverAnExistingFileAsksFirst) {
    const fs::path file = makeFile(L"report.pdf", 50000, 23);
    const std::string original = probe::readBytes(file);
    ASSERT_EQ(probe::runDuonel(L"SPLIT", L"report.pdf", folder), 0u);
    probe::writeBytes(file, "a newer version");
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(24 * 400));
    const fs::path other = folder.parent_path() / (folder.filename().wstring() + L" other");
    fs::create_directories(other);

    enum class Answer { Cancel, RestoreTo, Replace };
    for (Answer choice : {Answer::Cancel, Answer::RestoreTo, Answer::Replace}) {
        SCOPED_TRACE(static_cast<int>(choice));
        ASSERT_NO_FATAL_FAILURE(open(quoted(folder / L"Vesk3_report_pdf"), folder));
        HWND question = waitForQuestion();
        ASSERT_NE(question, nullptr) << "no question before replacing the file";
        const std::wstring text = probe::messageBoxText(question);
        const std::wstring head = L"report.pdf already exists in this folder\nIt was changed ";
        const std::wstring tail = L". Replace it with the protected version, or restore the protected version into "
                                  L"another folder?";
        ASSERT_TRUE(text.starts_with(head) && text.ends_with(tail)) << shown(text);
        // The date of the change, as the user's settings write it.
        const std::wstring changed = text.substr(head.size(), text.size() - head.size() - tail.size());
        EXPECT_TRUE(showsChangeOf(changed, file)) << shown(changed);
        EXPECT_EQ(probe::buttonTexts(question),
                  (std::vector<std::wstring>{L"Restore to\u2026", L"Replace", L"Cancel"}));
        EXPECT_EQ(iconOf(question, StockIcon::Warning), StockIcon::Warning);
        EXPECT_TRUE(probe::childShareTools(app.id()).empty()) << "the tool started before the answer";
        const auto choose = [&](int id) {
            probe::click(question, id);
            return probe::waitUntil([&] { return !IsWindow(question); }, 20s);
        };
        if (choice == Answer::Cancel) {
            probe::command(question, IDCANCEL);
            const auto code = app.waitForExit(30s);
            ASSERT_TRUE(code.has_value()) << "the front-end stayed after Cancel";
            EXPECT_EQ(*code, 0u);
            EXPECT_EQ(probe::readBytes(file), "a newer version");
            continue;
        }
        fs::path restored = file;
        if (choice == Answer::RestoreTo) {
            for (bool cancelPicker : {true, false}) {
                ASSERT_TRUE(choose(104)) << "the question stayed";
                HWND picker = nullptr;
                probe::waitUntil([&] { return (picker = probe::findOwnedWindow(app.id(), dialog)) != nullptr; }, 60s);
                ASSERT_NE(picker, nullptr) << "no folder dialog";
                EXPECT_EQ(probe::textOf(picker), L"Choose the folder to restore report.pdf into");
                if (!cancelPicker) {
                    probe::chooseFolder(picker, other);
                    break;
                }
                probe::command(picker, IDCANCEL);
                ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(picker); }, 20s)) << "the folder dialog stayed";
                question = waitForQuestion();
                ASSERT_NE(question, nullptr) << "the question did not come back";
            }
            restored = other / L"report.pdf";
        } else {
            ASSERT_TRUE(choose(106)) << "the question stayed";
        }
        HWND box = waitForBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(probe::messageBoxText(box).starts_with(L"report.pdf is restored\n" + restored.wstring() + L"\n"))
            << shown(probe::messageBoxText(box));
        EXPECT_EQ(iconOf(box, StockIcon::Information), StockIcon::Information);
        EXPECT_TRUE(probe::readBytes(restored) == original) << "the protected version was not written";
        // Restored elsewhere, the file here stays as it is.
        if (choice == Answer::RestoreTo) {
            EXPECT_EQ(probe::readBytes(file), "a newer version");
        }
        closeAll(box);
    }
}

// A file whose own name holds "_": the question names the file the tool
// will write, found among the share files.
TEST_F(FrontEnd, TheQuestionNamesTheFileOfTheShareSetWhenItsNameHoldsAnUnderscore) {
    makeFile(L"my_notes.txt", 3000, 29);
    ASSERT_EQ(probe::runDuonel(L"SPLIT", L"my_notes.txt", folder), 0u);
    ASSERT_NO_FATAL_FAILURE(open(quoted(folder / L"Vesk1_my_notes_txt"), folder));
    HWND question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(probe::messageBoxText(question).starts_with(L"my_notes.txt already exists in this folder\nIt was changed "))
        << shown(probe::messageBoxText(question));
    probe::command(question, IDCANCEL);
    ASSERT_TRUE(app.waitForExit(30s).has_value());
}

// Some share folders of an earlier protection, whole (the other was moved
// away): the box names each by its full path, under a heading, says what to
// do, and opens their folder.
TEST_F(FrontEnd, ASplitOverEarlierShareFoldersSaysWhichAndStartsNothing) {
    const fs::path file = makeFile(L"report.pdf", 5000, 31);
    ASSERT_EQ(probe::runDuonel(L"SPLIT", L"report.pdf", folder), 0u);
    fs::remove_all(folder / L"Vesk2_report_pdf");
    const std::set<std::wstring> before = contentsOf(folder);
    ASSERT_NO_FATAL_FAILURE(open(quoted(file), folder));
    HWND box = waitForQuestion();
    ASSERT_NE(box, nullptr) << "no message";
    const std::wstring text = L"report.pdf was protected here before\nShare folders of the earlier protection are "
                              L"still there:\n" +
                              (folder / L"Vesk1_report_pdf").wstring() + L"\n" +
                              (folder / L"Vesk3_report_pdf").wstring() +
                              L"\nTo replace the earlier protection with the file as it is now, choose Protect to "
                              L"three places with Tessaron\u2026 and choose the three places that hold its share "
                              L"folders. To protect report.pdf anew instead, delete them or move them elsewhere first, "
                              L"then choose Protect with Tessaron again. Nothing was written. (A new protection has a "
                              L"new key: the earlier share folders do not restore it.)";
    EXPECT_EQ(probe::messageBoxText(box), text) << shown(probe::messageBoxText(box));
    EXPECT_EQ(iconOf(box, StockIcon::Warning), StockIcon::Warning);
    EXPECT_EQ(probe::buttonTexts(box), (std::vector<std::wstring>{L"Open folder", L"OK"}));
    EXPECT_EQ(GetWindow(box, GW_OWNER), dialog);
    EXPECT_TRUE(probe::childShareTools(app.id()).empty());
    EXPECT_EQ(contentsOf(folder), before);
    // Nothing ran, and there is nothing more to show: once the box is read,
    // the dialog closes.
    probe::command(box, IDOK);
    const auto code = app.waitForExit(30s);
    ASSERT_TRUE(code.has_value()) << "the dialog stayed after the box";
    EXPECT_EQ(*code, 0u);
    EXPECT_EQ(contentsOf(folder), before);
}

// The file changed since its protection: protecting it again asks, naming
// when the earlier protection was made and its three share folders; No
// leaves everything as it was, Yes replaces the shares in place (an update),
// and the share folders then restore the file as it is now, nothing else
// left in them.
TEST_F(FrontEnd, ProtectingAChangedFileAgainAsksAndReplacesTheEarlierShares) {
    const fs::path file = makeFile(L"report.pdf", 120000, 41);
    ASSERT_EQ(probe::runDuonel(L"SPLIT", L"report.pdf", folder), 0u);
    // The protection was made on a known day, long ago.
    const auto made = fs::last_write_time(file) - std::chrono::hours(24 * 300);
    std::map<fs::path, std::string> earlier;
    for (int n = 1; n <= 3; ++n)
        for (const auto& share : fs::directory_iterator(folder / (L"Vesk" + std::to_wstring(n) + L"_report_pdf"))) {
            fs::last_write_time(share.path(), made);
            earlier[share.path()] = probe::readBytes(share.path());
        }
    probe::writeBytes(file, sampleBytes(90000, 43));
    const std::string changed = probe::readBytes(file);
    const std::wstring paths = L"\n" + (folder / L"Vesk1_report_pdf").wstring() + L"\n" +
                               (folder / L"Vesk2_report_pdf").wstring() + L"\n" +
                               (folder / L"Vesk3_report_pdf").wstring() + L"\n";

    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "Replace" : "Cancel");
        ASSERT_NO_FATAL_FAILURE(open(quoted(file), folder));
        HWND question = waitForQuestion();
        ASSERT_NE(question, nullptr) << "no question before replacing the earlier protection";
        const std::wstring text = probe::messageBoxText(question);
        const std::wstring head =
            L"Replace the earlier protection of report.pdf with the file as it is now?\nIt was protected on ";
        const std::wstring rest = L", and its three share folders are still there:" + paths +
                                  L"The new shares take their place only once every pair of them has been checked; "
                                  L"from then on these share folders restore report.pdf as it is now, no longer the "
                                  L"earlier version.";
        ASSERT_TRUE(text.starts_with(head) && text.ends_with(rest)) << shown(text);
        // When it was made: the shares' day, as the user's settings write it.
        const std::wstring when = text.substr(head.size(), text.size() - head.size() - rest.size());
        EXPECT_TRUE(showsChangeOf(when, earlier.begin()->first)) << shown(when);
        EXPECT_EQ(iconOf(question, StockIcon::Warning), StockIcon::Warning);
        EXPECT_EQ(probe::buttonTexts(question), (std::vector<std::wstring>{L"Replace", L"Cancel"}));
        EXPECT_TRUE(probe::childShareTools(app.id()).empty()) << "the tool started before the answer";
        if (!replace) {
            // Every choice but Cancel changes the shares: Enter takes Cancel,
            // which runs nothing and changes nothing.
            const LRESULT defaultButton = SendMessageW(question, DM_GETDEFID, 0, 0);
            EXPECT_EQ(HIWORD(defaultButton), DC_HASDEFID);
            EXPECT_EQ(LOWORD(defaultButton), IDCANCEL);
            probe::command(question, IDCANCEL);
            const auto code = app.waitForExit(30s);
            ASSERT_TRUE(code.has_value()) << "the front-end stayed after Cancel";
            for (const auto& [path, bytes] : earlier) EXPECT_TRUE(probe::readBytes(path) == bytes) << path;
            continue;
        }
        probe::click(question, 106);
        ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(question); }, 20s)) << "the question stayed";
        // The run says what it does.
        EXPECT_TRUE(probe::waitUntil([&] { return contains(probe::textOf(dialog), L"Updating the protection of report.pdf"); }, 60s))
            << shown(probe::textOf(dialog));
        HWND box = waitForBox();
        ASSERT_NE(box, nullptr) << "no box after the update";
        EXPECT_EQ(probe::messageBoxText(box),
                  L"report.pdf is protected again\nIts three share folders now hold report.pdf as it is now, and every "
                  L"pair of them was checked to restore it:" + paths.substr(0, paths.size() - 1) +
                      L"\nThe earlier shares are gone: these share folders no longer restore the earlier version.\n"
                      L"Move them to three different places: kept side by side, one lost drive loses them all.")
            << shown(probe::messageBoxText(box));
        EXPECT_EQ(iconOf(box, StockIcon::Information), StockIcon::Information);
        EXPECT_EQ(probe::buttonTexts(box), (std::vector<std::wstring>{L"Open folder", L"OK"}));
        EXPECT_EQ(probe::controlText(dialog, probe::kStatusLine), L"report.pdf is protected again");
        EXPECT_EQ(probe::progressBarColour(dialog), kGreen);
        closeAll(box);
    }
    // Nothing but the new shares is left, and they give back the file as it
    // is now.
    std::set<std::wstring> left{L"report.pdf"};
    for (const auto& [path, bytes] : earlier) {
        left.insert(path.parent_path().filename().wstring() + L"\\");
        left.insert(path.parent_path().filename().wstring() + L"\\" + path.filename().wstring());
    }
    EXPECT_EQ(contentsOf(folder), left);
    for (const auto& [path, bytes] : earlier) {
        ASSERT_TRUE(fs::exists(path)) << path;
        EXPECT_FALSE(probe::readBytes(path) == bytes) << path << " was not replaced";
    }
    fs::remove(file);
    ASSERT_EQ(probe::runDuonel(L"COMBINE", L"Vesk3_report_pdf", folder), 0u);
    EXPECT_TRUE(probe::readBytes(file) == changed) << "the share folders do not restore the file as it is now";
}

// Restore with Tessaron to…: the folder dialog asks where, and the file goes
// there alone; nothing is written beside the share folders.
TEST_F(FrontEnd, RestoreToAsksForAFolderAndWritesTheFileThere) {
    const std::string original = protectedAndGone(folder, L"report.pdf", 80000, 47);
    // A folder elsewhere, beside the case's own.
    const fs::path safe = folder.parent_path() / (folder.filename().wstring() + L" safe place");
    fs::create_directories(safe);
    const std::set<std::wstring> before = contentsOf(folder);

    ASSERT_NO_FATAL_FAILURE(open(L"/restore-to " + quoted(folder / L"Vesk1_report_pdf"), folder));
    HWND picker = nullptr;
    probe::waitUntil([&] { return (picker = probe::findOwnedWindow(app.id(), dialog)) != nullptr; }, 60s);
    ASSERT_NE(picker, nullptr) << "no folder dialog";
    EXPECT_EQ(probe::textOf(picker), L"Choose the folder to restore report.pdf into");
    EXPECT_TRUE(probe::childShareTools(app.id()).empty()) << "the tool started before the folder was chosen";
    probe::chooseFolder(picker, safe);
    HWND box = waitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(probe::messageBoxText(box),
              L"report.pdf is restored\n" + (safe / L"report.pdf").wstring() + L"\nRestored from share folders 1 and 2:\n" +
                  (folder / L"Vesk1_report_pdf").wstring() + L"\n" + (folder / L"Vesk2_report_pdf").wstring())
        << shown(probe::messageBoxText(box));
    EXPECT_TRUE(probe::readBytes(safe / L"report.pdf") == original);
    EXPECT_EQ(contentsOf(folder), before) << "something was written beside the share folders";
    closeAll(box);

    // Cancelled, the folder dialog runs nothing.
    ASSERT_NO_FATAL_FAILURE(open(L"/restore-to " + quoted(folder / L"Vesk2_report_pdf"), folder));
    picker = nullptr;
    probe::waitUntil([&] { return (picker = probe::findOwnedWindow(app.id(), dialog)) != nullptr; }, 60s);
    ASSERT_NE(picker, nullptr);
    probe::command(picker, IDCANCEL);
    ASSERT_TRUE(app.waitForExit(30s).has_value()) << "the dialog stayed after the folder dialog was cancelled";
    EXPECT_EQ(contentsOf(folder), before);
}

// A share folder in a folder that a sync client uploads (here the one the
// environment names): the restore asks where to put the file first, and
// offers Documents; Cancel runs nothing, Restore to Documents writes it
// there and nowhere else.
TEST_F(FrontEnd, ARestoreFromASyncedFolderAsksWhereToPutTheFile) {
    const fs::path synced = folder / L"OneDrive";
    fs::create_directory(synced);
    const std::string original = protectedAndGone(synced, L"ledger.ods", 60000, 53);
    ASSERT_TRUE(SetEnvironmentVariableW(L"OneDrive", synced.c_str()));
    wchar_t documentsPath[MAX_PATH] = L"";
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, documentsPath)));
    const fs::path documents = documentsPath;
    fs::remove(documents / L"ledger.ods");
    const std::set<std::wstring> before = contentsOf(synced);

    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "Cancel" : "Restore to Documents");
        ASSERT_NO_FATAL_FAILURE(open(quoted(synced / L"Vesk2_ledger_ods"), folder));
        HWND question = waitForQuestion();
        ASSERT_NE(question, nullptr) << "no question before restoring into the synced folder";
        EXPECT_EQ(probe::messageBoxText(question),
                  L"Where should ledger.ods be restored?\nThe share folder is in a folder that is uploaded to the cloud (" +
                      synced.wstring() + L"): ledger.ods would be uploaded as soon as it is written, no longer "
                      L"encrypted.\nRestore it to your Documents folder (" + documents.wstring() +
                      L"), or choose another folder.")
            << shown(probe::messageBoxText(question));
        EXPECT_EQ(probe::buttonTexts(question), (std::vector<std::wstring>{L"Restore to Documents", L"Restore to\u2026",
                                                                           L"Restore here anyway", L"Cancel"}));
        EXPECT_TRUE(probe::childShareTools(app.id()).empty()) << "the tool started before the answer";
        if (cancel) {
            probe::command(question, IDCANCEL);
            ASSERT_TRUE(app.waitForExit(30s).has_value()) << "the dialog stayed after Cancel";
            EXPECT_EQ(contentsOf(synced), before);
            EXPECT_FALSE(fs::exists(documents / L"ledger.ods"));
            continue;
        }
        probe::click(question, 103);
        ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(question); }, 20s)) << "the question stayed";
        HWND box = waitForBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(probe::messageBoxText(box).starts_with(L"ledger.ods is restored\n" +
                                                           (documents / L"ledger.ods").wstring() + L"\n"))
            << shown(probe::messageBoxText(box));
        closeAll(box);
    }
    EXPECT_TRUE(probe::readBytes(documents / L"ledger.ods") == original);
    EXPECT_EQ(contentsOf(synced), before) << "the file was written into the synced folder";
    fs::remove(documents / L"ledger.ods");
}

// A share folder on a removable drive: the restore asks first. Restore to…
// opens the folder dialog (cancelled, the question comes back) and writes
// the file where chosen; Restore here anyway writes it beside the share
// folder, as the user said.
TEST_F(FrontEnd, ARestoreFromARemovableDriveAsksFirstAndRestoresWhereChosen) {
    const fs::path stick = probe::scratchDrive() + L"\\";
    const std::string original = protectedAndGone(stick, L"keys.kdbx", 40000, 59);
    const fs::path chosen = folder / L"restored";
    fs::create_directory(chosen);

    for (bool here : {false, true}) {
        SCOPED_TRACE(here ? "here anyway" : "Restore to");
        ASSERT_NO_FATAL_FAILURE(open(quoted(stick / L"Vesk1_keys_kdbx"), folder));
        HWND question = waitForQuestion();
        ASSERT_NE(question, nullptr) << "no question before restoring onto the removable drive";
        const std::wstring text = probe::messageBoxText(question);
        EXPECT_TRUE(text.starts_with(L"Where should keys.kdbx be restored?\nThe share folder is on a removable drive (" +
                                     stick.wstring() + L"): keys.kdbx would be written there no longer encrypted, "
                                     L"readable by whoever has the drive.\n"))
            << shown(text);
        // A choice closes the question before anything else opens.
        const auto choose = [&](int choice) {
            probe::click(question, choice);
            return probe::waitUntil([&] { return !IsWindow(question); }, 20s);
        };
        if (here) {
            ASSERT_TRUE(choose(105)) << "the question stayed";
        } else {
            ASSERT_TRUE(choose(104)) << "the question stayed";
            HWND picker = nullptr;
            probe::waitUntil([&] { return (picker = probe::findOwnedWindow(app.id(), dialog)) != nullptr; }, 60s);
            ASSERT_NE(picker, nullptr) << "no folder dialog";
            EXPECT_EQ(probe::textOf(picker), L"Choose the folder to restore keys.kdbx into");
            probe::command(picker, IDCANCEL);
            ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(picker); }, 20s)) << "the folder dialog stayed";
            question = waitForQuestion();
            ASSERT_NE(question, nullptr) << "the question did not come back after the folder dialog was cancelled";
            EXPECT_TRUE(probe::childShareTools(app.id()).empty());
            ASSERT_TRUE(choose(104)) << "the question stayed";
            picker = nullptr;
            probe::waitUntil([&] { return (picker = probe::findOwnedWindow(app.id(), dialog)) != nullptr; }, 60s);
            ASSERT_NE(picker, nullptr);
            probe::chooseFolder(picker, chosen);
        }
        HWND box = waitForBox();
        ASSERT_NE(box, nullptr);
        const fs::path restored = (here ? stick : chosen) / L"keys.kdbx";
        EXPECT_TRUE(probe::messageBoxText(box).starts_with(L"keys.kdbx is restored\n" + restored.wstring() + L"\n"))
            << shown(probe::messageBoxText(box));
        EXPECT_TRUE(probe::readBytes(restored) == original);
        // Chosen elsewhere, nothing went onto the drive.
        if (!here) {
            EXPECT_FALSE(fs::exists(stick / L"keys.kdbx"));
        }
        closeAll(box);
    }
}

// Shares kept apart, in folders whose names say nothing: listed with /with
// (one as a path relative to the front-end's own folder), they restore the
// file beside the one share folder that is left.
TEST_F(FrontEnd, RestoresFromShareFoldersListedWithWith) {
    const fs::path file = makeFile(L"budget.xlsx", 150000, 41);
    const std::string original = probe::readBytes(file);
    ASSERT_EQ(probe::runDuonel(L"SPLIT", L"budget.xlsx", folder), 0u);
    fs::remove(file);
    const fs::path drive = probe::scratchDrive() + L"\\";
    fs::rename(folder / L"Vesk2_budget_xlsx", drive / L"old stuff");
    fs::create_directory(folder / L"here");
    fs::rename(folder / L"Vesk1_budget_xlsx", folder / L"here" / L"Vesk1_budget_xlsx");
    fs::rename(folder / L"Vesk3_budget_xlsx", folder / L"kept");

    ASSERT_NO_FATAL_FAILURE(open(quoted(folder / L"here" / L"Vesk1_budget_xlsx") + L" /with " +
                                     quoted(drive / L"old stuff") + L" /WITH kept",
                                 folder));
    HWND box = waitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(probe::messageBoxText(box), restoredText(L"budget.xlsx", folder / L"here", 1, 2,
                                                       {folder / L"here" / L"Vesk1_budget_xlsx", drive / L"old stuff"}))
        << shown(probe::messageBoxText(box));
    const std::wstring log = probe::controlText(dialog, probe::kLogBox);
    // The shares were read where they are.
    EXPECT_TRUE(contains(log, L"Read Key Share 2 from disk successfully: " + (drive / L"old stuff").wstring()))
        << shown(log);
    EXPECT_TRUE(contains(log, L"Read File Share 3 from disk successfully: " + (folder / L"kept").wstring()))
        << shown(log);
    EXPECT_TRUE(probe::readBytes(folder / L"here" / L"budget.xlsx") == original) << "the restored file differs";
    closeAll(box);
}

// /with takes what the folder picker takes: a folder that holds a share
// folder of the set (here on another drive) counts as that share folder.
TEST_F(FrontEnd, WithTakesAFolderThatHoldsAShareFolder) {
    const fs::path file = makeFile(L"budget.xlsx", 150000, 43);
    const std::string original = probe::readBytes(file);
    ASSERT_EQ(probe::runDuonel(L"SPLIT", L"budget.xlsx", folder), 0u);
    fs::remove(file);
    const fs::path backup = fs::path(probe::scratchDrive() + L"\\") / L"backup";
    fs::create_directory(backup);
    fs::rename(folder / L"Vesk2_budget_xlsx", backup / L"Vesk2_budget_xlsx");
    fs::remove_all(folder / L"Vesk3_budget_xlsx");

    ASSERT_NO_FATAL_FAILURE(open(quoted(folder / L"Vesk1_budget_xlsx") + L" /with " + quoted(backup), folder));
    HWND box = waitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(probe::messageBoxText(box).starts_with(L"budget.xlsx is restored\n" + (folder / L"budget.xlsx").wstring()))
        << shown(probe::messageBoxText(box));
    EXPECT_TRUE(contains(probe::controlText(dialog, probe::kLogBox),
                         L"Read Key Share 2 from disk successfully: " + (backup / L"Vesk2_budget_xlsx").wstring()))
        << shown(probe::controlText(dialog, probe::kLogBox));
    EXPECT_EQ(probe::findOwnedWindow(app.id(), dialog), box) << "the picker was offered";
    EXPECT_TRUE(probe::readBytes(folder / L"budget.xlsx") == original) << "the restored file differs";
    closeAll(box);
}

// Started from another folder, with the target given relative to it: what
// the front-end checks before a run it finds in the target's folder, and
// the program's own folder, where nothing is, changes nothing.
TEST_F(FrontEnd, TheChecksBeforeARunLookInTheTargetsFolder) {
    const fs::path data = folder / L"data";
    const fs::path elsewhere = folder / L"elsewhere";
    fs::create_directories(data);
    fs::create_directories(elsewhere);
    probe::writeBytes(data / L"notes.txt", sampleBytes(4000, 67));
    ASSERT_EQ(probe::runDuonel(L"SPLIT", L"notes.txt", data), 0u);
    probe::writeBytes(data / L"report.pdf", sampleBytes(4000, 71));
    // An earlier protection of report.pdf, of which share folder 3 is left.
    ASSERT_EQ(probe::runDuonel(L"SPLIT", L"report.pdf", data), 0u);
    fs::remove_all(data / L"Vesk1_report_pdf");
    fs::remove_all(data / L"Vesk2_report_pdf");
    const std::set<std::wstring> before = contentsOf(folder);

    {
        SCOPED_TRACE("a split over an earlier share folder");
        ASSERT_NO_FATAL_FAILURE(open(L"..\\data\\report.pdf", elsewhere));
        HWND box = waitForQuestion();
        ASSERT_NE(box, nullptr) << "no message";
        EXPECT_TRUE(probe::messageBoxText(box).starts_with(
            L"report.pdf was protected here before\nA share folder of the earlier protection is still there:\n" +
            (data / L"Vesk3_report_pdf").wstring() + L"\nTo replace the earlier protection"))
            << shown(probe::messageBoxText(box));
        EXPECT_TRUE(probe::childShareTools(app.id()).empty());
        closeAll(box);
    }
    {
        SCOPED_TRACE("a restore over an existing file");
        ASSERT_NO_FATAL_FAILURE(open(L"..\\data\\Vesk2_notes_txt", elsewhere));
        HWND question = waitForQuestion();
        ASSERT_NE(question, nullptr) << "no question before replacing the file";
        EXPECT_TRUE(probe::messageBoxText(question).starts_with(L"notes.txt already exists in this folder\nIt was changed "))
            << shown(probe::messageBoxText(question));
        EXPECT_TRUE(probe::childShareTools(app.id()).empty()) << "the tool started before the answer";
        probe::command(question, IDCANCEL);
        const auto code = app.waitForExit(30s);
        ASSERT_TRUE(code.has_value()) << "the front-end stayed after Cancel";
        EXPECT_EQ(*code, 0u);
    }
    EXPECT_EQ(contentsOf(folder), before);
}

// The tool's variables are the front-end's to give: one of the same name in
// the program's own environment (its case aside) does not reach the tool.
// Here a list of further share folders that would have mended the restore:
// the tool finds one share only, and the picker opens.
TEST_F(FrontEnd, AShareFolderListInTheProgramsOwnEnvironmentDoesNotReachTheTool) {
    makeFile(L"notes.txt", 5000, 73);
    ASSERT_EQ(probe::runDuonel(L"SPLIT", L"notes.txt", folder), 0u);
    fs::remove(folder / L"notes.txt");
    fs::remove_all(folder / L"Vesk3_notes_txt");
    fs::create_directory(folder / L"apart");
    fs::rename(folder / L"Vesk2_notes_txt", folder / L"apart" / L"Vesk2_notes_txt");

    SetEnvironmentVariableW(L"veskShareFolders", (folder / L"apart" / L"Vesk2_notes_txt").c_str());
    ASSERT_NO_FATAL_FAILURE(open(quoted(folder / L"Vesk1_notes_txt"), folder));
    SetEnvironmentVariableW(L"veskShareFolders", nullptr);
    ASSERT_NO_FATAL_FAILURE(cancelPicker(L"notes.txt"));
    HWND box = waitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(probe::messageBoxText(box).starts_with(L"notes.txt could not be restored\nShare folder 1 was found: " +
                                                       (folder / L"Vesk1_notes_txt").wstring() +
                                                       L"\nShare folder 2 was not found: " +
                                                       (folder / L"Vesk2_notes_txt").wstring()))
        << shown(probe::messageBoxText(box));
    EXPECT_TRUE(contains(probe::messageBoxText(box), L"\nDetails: the share tool said: At Least Two Key Shares"))
        << shown(probe::messageBoxText(box));
    EXPECT_FALSE(fs::exists(folder / L"notes.txt"));
    closeAll(box);
}

// Share folder 3 kept elsewhere and file share 2 damaged: the restore from
// share folder 1 finds two share folders that do not give the file back
// together. The box says so in plain words, with the tool's sentence as a
// detail, and offers the picker; with the third share folder chosen, the
// restore runs again and gives the file back, naming the damaged share.
TEST_F(FrontEnd, AFailedRestoreSaysWhatWasFoundAndRetriesWithAnotherShareFolder) {
    const fs::path file = makeFile(L"report.pdf", 300000, 53);
    const std::string original = probe::readBytes(file);
    ASSERT_EQ(probe::runDuonel(L"SPLIT", L"report.pdf", folder), 0u);
    fs::remove(file);
    const fs::path elsewhere = fs::path(probe::scratchDrive() + L"\\") / L"moved";
    fs::create_directory(elsewhere);
    fs::rename(folder / L"Vesk3_report_pdf", elsewhere / L"Vesk3_report_pdf");
    std::string damaged = probe::readBytes(folder / L"Vesk2_report_pdf" / L"F210_report.pdf");
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x5A);
    probe::writeBytes(folder / L"Vesk2_report_pdf" / L"F210_report.pdf", damaged);

    ASSERT_NO_FATAL_FAILURE(open(quoted(folder / L"Vesk1_report_pdf"), folder));
    HWND box = waitForBox();
    ASSERT_NE(box, nullptr);
    const std::wstring text = probe::messageBoxText(box);
    EXPECT_EQ(text, L"report.pdf could not be restored\nShare folder 1 was found: " +
                        (folder / L"Vesk1_report_pdf").wstring() + L"\nShare folder 2 was found: " +
                        (folder / L"Vesk2_report_pdf").wstring() + L"\nShare folder 3 was not found: " +
                        (folder / L"Vesk3_report_pdf").wstring() +
                        L"\nShare folders 1 and 2 do not give back report.pdf together: a share in one of them is "
                        L"damaged.\nFind share folder 3 (Vesk3_report_pdf), on another drive or in a backup for "
                        L"example, and choose Find another share folder\u2026: any two intact share folders restore "
                        L"report.pdf.\nDetails: the share tool said: EncryptedFileHash mismatch!")
        << shown(text);
    EXPECT_EQ(probe::buttonTexts(box), (std::vector<std::wstring>{L"Find another share folder\u2026", L"OK"}));
    EXPECT_EQ(probe::controlText(dialog, probe::kStatusLine), L"report.pdf could not be restored");
    constexpr int kFindAnotherShare = 102;
    probe::command(box, kFindAnotherShare);
    ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(box); }, 20s)) << "the box stayed";
    HWND picker = nullptr;
    ASSERT_TRUE(probe::waitUntil([&] { return (picker = probe::findOwnedWindow(app.id(), dialog)) != nullptr; }, 60s))
        << "no folder picker";
    EXPECT_EQ(probe::textOf(picker), L"Choose the folder of another share of report.pdf");
    // The folder that holds the share folder counts as it.
    probe::chooseFolder(picker, elsewhere);
    ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(picker); }, 20s)) << "the picker stayed";
    box = waitForBox();
    ASSERT_NE(box, nullptr);
    const std::wstring restored = probe::messageBoxText(box);
    EXPECT_TRUE(restored.starts_with(L"report.pdf is restored\n" + (folder / L"report.pdf").wstring()))
        << shown(restored);
    EXPECT_TRUE(contains(restored, L"The file share of share folder 2 is damaged: " +
                                       (folder / L"Vesk2_report_pdf" / L"F210_report.pdf").wstring()))
        << shown(restored);
    EXPECT_EQ(iconOf(box, StockIcon::Warning), StockIcon::Warning);
    EXPECT_TRUE(probe::readBytes(folder / L"report.pdf") == original) << "the restored file differs";
    closeAll(box);
}

// The folder chosen in the picker is where the tool looks next: here the
// folder the picker opens at, the root of a drive that holds the target and
// share 2's files outside any share folder.
TEST_F(FrontEnd, AFolderChosenInThePickerRestoresTheFile) {
    const fs::path drive = probe::scratchDrive() + L"\\";
    const std::string original = protectedAndGone(drive, L"photo.jpg", 80000, 43);
    for (const wchar_t* share : {L"S210_photo.jpg", L"F210_photo.jpg"})
        fs::rename(drive / L"Vesk2_photo_jpg" / share, drive / share);
    fs::remove_all(drive / L"Vesk2_photo_jpg");
    fs::remove_all(drive / L"Vesk3_photo_jpg");

    startFolder = drive;
    ASSERT_NO_FATAL_FAILURE(open(quoted(drive / L"Vesk1_photo_jpg"), folder));
    ASSERT_NO_FATAL_FAILURE(chooseInPicker(L"photo.jpg"));
    HWND box = waitForBox();
    ASSERT_NE(box, nullptr) << "status " << shown(probe::controlText(dialog, probe::kStatusLine)) << "\nlog "
                            << shown(probe::controlText(dialog, probe::kLogBox));
    // Share folder 3 is gone: the file is back, and the box says what is
    // missing, in yellow rather than a failure's red.
    EXPECT_EQ(probe::messageBoxText(box), restoredText(L"photo.jpg", drive, 1, 2, {drive / L"Vesk1_photo_jpg", drive}) +
                                              L"\nShare folder 3 is missing or cannot be read: " +
                                              (drive / L"Vesk3_photo_jpg").wstring() + mendAdvice(L"photo.jpg"))
        << shown(probe::messageBoxText(box));
    EXPECT_EQ(probe::progressBarColour(dialog), kYellow);
    EXPECT_TRUE(probe::readBytes(drive / L"photo.jpg") == original) << "the restored file differs";
    closeAll(box);
}

// The picker takes a folder as the user may choose it: one that holds no
// share of the set is refused in words, and the picker asks again; the
// folder that holds a share folder of the set counts as that share folder.
TEST_F(FrontEnd, ThePickerTakesTheFolderThatHoldsAShareFolderAndRefusesOneWithout) {
    makeFile(L"notes.txt", 6000, 79);
    const std::string original = probe::readBytes(folder / L"notes.txt");
    ASSERT_EQ(probe::runDuonel(L"SPLIT", L"notes.txt", folder), 0u);
    fs::remove(folder / L"notes.txt");
    fs::remove_all(folder / L"Vesk3_notes_txt");
    const fs::path kept = folder / L"backup drive";
    const fs::path empty = folder / L"holiday photos";
    fs::create_directories(kept);
    fs::create_directories(empty);
    probe::writeBytes(empty / L"beach.jpg", "not a share");
    fs::rename(folder / L"Vesk2_notes_txt", kept / L"Vesk2_notes_txt");

    ASSERT_NO_FATAL_FAILURE(open(quoted(folder / L"Vesk1_notes_txt"), folder));
    ASSERT_NO_FATAL_FAILURE(chooseInPicker(L"notes.txt", empty));
    HWND refusal = waitForBox(60s);
    ASSERT_NE(refusal, nullptr) << "a folder without shares was taken";
    EXPECT_EQ(probe::messageBoxText(refusal),
              L"This folder holds no share of notes.txt\n" + empty.wstring() +
                  L"\nChoose one of its share folders (Vesk1_notes_txt, Vesk2_notes_txt or Vesk3_notes_txt), or the "
                  L"folder that holds one.");
    EXPECT_EQ(iconOf(refusal, StockIcon::Warning), StockIcon::Warning);
    EXPECT_EQ(probe::childShareTools(app.id()).size(), 0u) << "the tool ran again for nothing";
    probe::command(refusal, IDOK);
    ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(refusal); }, 20s));

    // Asked again (this is still the first request), the parent of share
    // folder 2 restores the file.
    ASSERT_NO_FATAL_FAILURE(chooseInPicker(L"notes.txt", kept));
    HWND box = waitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(probe::messageBoxText(box).starts_with(
        restoredText(L"notes.txt", folder, 1, 2, {folder / L"Vesk1_notes_txt", kept / L"Vesk2_notes_txt"})))
        << shown(probe::messageBoxText(box));
    EXPECT_TRUE(contains(probe::controlText(dialog, probe::kLogBox),
                         L"Read Key Share 2 from disk successfully: " + (kept / L"Vesk2_notes_txt").wstring()))
        << shown(probe::controlText(dialog, probe::kLogBox));
    EXPECT_TRUE(probe::readBytes(folder / L"notes.txt") == original) << "the restored file differs";
    closeAll(box);
}

// A check finds what a picked folder does not mend: the picker is offered
// twice, then the check's outcome is told.
TEST_F(FrontEnd, ThePickerIsOfferedAtMostTwice) {
    makeFile(L"notes.txt", 5000, 47);
    ASSERT_EQ(probe::runDuonel(L"SPLIT", L"notes.txt", folder), 0u);
    fs::remove(folder / L"notes.txt");
    fs::remove_all(folder / L"Vesk2_notes_txt");
    fs::remove_all(folder / L"Vesk3_notes_txt");

    ASSERT_NO_FATAL_FAILURE(open(L"/check " + quoted(folder / L"Vesk1_notes_txt"), folder));
    ASSERT_NO_FATAL_FAILURE(chooseInPicker(L"notes.txt"));
    ASSERT_NO_FATAL_FAILURE(chooseInPicker(L"notes.txt"));
    HWND box = waitForQuestion(180s);
    ASSERT_NE(box, nullptr) << "no outcome";
    EXPECT_EQ(probe::findOwnedWindow(app.id(), dialog), box) << "a third picker";
    EXPECT_TRUE(probe::messageBoxText(box).starts_with(L"notes.txt cannot be restored from these share folders\n"))
        << shown(probe::messageBoxText(box));
    EXPECT_EQ(iconOf(box, StockIcon::Error), StockIcon::Error);
    closeAll(box);
}

// "Protect to three places": the places window opens with the folders given
// with /to, asks before share folders go to one drive twice (drive letters
// are not what it compares: here two places share Z: while the third is on
// a drive of its own), runs nothing until the user agrees, and the box names
// the three share folders where they were made. The spread set restores.
TEST_F(FrontEnd, ProtectsToThreePlacesOneOnAnotherDrive) {
    const fs::path file = makeFile(L"report.pdf", 120000, 71);
    const std::string original = probe::readBytes(file);
    const fs::path first = folder / L"first";
    const fs::path second = fs::path(probe::scratchDrive() + L"\\") / L"keep";
    const fs::path third = folder / L"third";
    for (const fs::path& place : {first, second, third}) fs::create_directories(place);

    app = probe::startTessaron(L"/to " + quoted(first) + L" /to " + quoted(second) + L" " + quoted(file) + L" /to " +
                                   quoted(third),
                               folder);
    HWND places = probe::waitForWindow(app.id(), L"Protect report.pdf to three places" + kTitleEnd, 60s);
    ASSERT_NE(places, nullptr) << "no places window";
    // Row n's label, folder and Browse button (res/resource.h: each kind's
    // base id plus n), made when the window opens: one below the other, in
    // this order for Tab, and the buttons and the window's foot below them.
    const auto label = [](int n) { return 1100 + n; };
    const auto row = [](int n) { return 1400 + n; };
    const auto browse = [](int n) { return 1700 + n; };
    const auto rectOf = [&](int id) {
        RECT r{};
        GetWindowRect(GetDlgItem(places, id), &r);
        return r;
    };
    const fs::path given[] = {first, second, third};
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(probe::controlText(places, label(n)), L"Place &" + std::to_wstring(n) + L":");
        EXPECT_EQ(probe::controlText(places, row(n)), given[n - 1].wstring()) << "row " << n;
        EXPECT_EQ(probe::controlText(places, browse(n)), L"Browse\u2026");
        EXPECT_EQ(GetNextDlgTabItem(places, GetDlgItem(places, row(n)), FALSE), GetDlgItem(places, browse(n)));
        if (n > 1) {
            EXPECT_GT(rectOf(row(n)).top, rectOf(browse(n - 1)).bottom) << "row " << n << " is not below row " << n - 1;
            EXPECT_EQ(GetNextDlgTabItem(places, GetDlgItem(places, browse(n - 1)), FALSE), GetDlgItem(places, row(n)));
        }
    }
    EXPECT_EQ(GetDlgItem(places, row(4)), nullptr) << "a fourth row";
    EXPECT_EQ(GetNextDlgTabItem(places, GetDlgItem(places, browse(3)), FALSE), GetDlgItem(places, IDOK));
    RECT client{};
    GetClientRect(places, &client);
    MapWindowPoints(places, nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_GT(rectOf(IDOK).top, rectOf(browse(3)).bottom);
    EXPECT_LT(rectOf(IDOK).bottom, client.bottom);
    EXPECT_EQ(rectOf(IDCANCEL).top, rectOf(IDOK).top);
    EXPECT_TRUE(probe::childShareTools(app.id()).empty());

    const std::wstring sameDrive =
        L"Places 1 and 3 are on the same drive\nWhoever has that drive has two shares of report.pdf, enough to "
        L"restore it, and one lost drive loses them together. Protect to these places all the same?";
    // Choose other places (the default, which Enter takes): the window
    // stays, and nothing runs.
    probe::command(places, IDOK);
    HWND question = probe::waitForWindow(app.id(), L"Tessaron", 30s, places);
    ASSERT_NE(question, nullptr) << "no question about the drive";
    EXPECT_EQ(probe::messageBoxText(question), sameDrive) << shown(probe::messageBoxText(question));
    EXPECT_EQ(probe::buttonTexts(question), (std::vector<std::wstring>{L"Protect to these places", L"Choose other places"}));
    EXPECT_EQ(iconOf(question, StockIcon::Warning), StockIcon::Warning);
    ASSERT_NO_FATAL_FAILURE(pressEnter(question, kKeepButton));
    EXPECT_TRUE(IsWindow(places));
    EXPECT_TRUE(probe::childShareTools(app.id()).empty());
    EXPECT_FALSE(fs::exists(first / L"Vesk1_report_pdf"));
    // Protect to these places: the protection runs.
    probe::command(places, IDOK);
    question = probe::waitForWindow(app.id(), L"Tessaron", 30s, places);
    ASSERT_NE(question, nullptr) << "no question about the drive";
    ASSERT_NO_FATAL_FAILURE(answer(question, kActButton));
    ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(places); }, 20s)) << "the places window stayed";
    dialog = probe::waitForMainDialog(app.id());
    ASSERT_NE(dialog, nullptr) << "the progress dialog did not show";

    HWND box = waitForBox();
    ASSERT_NE(box, nullptr) << "no box after the run";
    const std::wstring expected =
        L"report.pdf is protected\nIt is encrypted and split into three share folders, one in each place chosen, and "
        L"every pair of them was checked to restore it:\n" +
        (first / L"Vesk1_report_pdf").wstring() + L"\n" + (second / L"Vesk2_report_pdf").wstring() + L"\n" +
        (third / L"Vesk3_report_pdf").wstring() +
        L"\nKeep them in these places, apart: any two of them restore report.pdf, and one alone tells nothing of it.";
    EXPECT_EQ(probe::messageBoxText(box), expected) << shown(probe::messageBoxText(box));
    EXPECT_EQ(iconOf(box, StockIcon::Information), StockIcon::Information);
    // No one folder holds them: the choice opens each place.
    EXPECT_EQ(probe::buttonTexts(box), (std::vector<std::wstring>{L"Open folders", L"OK"}));
    EXPECT_EQ(probe::progressBarColour(dialog), kGreen);
    for (int n = 0; n < 3; ++n) {
        const fs::path shareFolder = given[n] / (L"Vesk" + std::to_wstring(n + 1) + L"_report_pdf");
        EXPECT_TRUE(fs::is_directory(shareFolder)) << shareFolder;
        if (fs::is_directory(shareFolder)) {
            EXPECT_EQ(std::distance(fs::directory_iterator(shareFolder), fs::directory_iterator()), 2) << shareFolder;
        }
        EXPECT_FALSE(fs::exists(folder / (L"Vesk" + std::to_wstring(n + 1) + L"_report_pdf")));
    }
    closeAll(box);

    // The file gone and place 1 lost: places 2 and 3 restore it, on T:.
    fs::remove(file);
    fs::remove_all(first / L"Vesk1_report_pdf");
    ASSERT_NO_FATAL_FAILURE(open(quoted(second / L"Vesk2_report_pdf") + L" /with " + quoted(third / L"Vesk3_report_pdf"),
                                 folder));
    box = waitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(probe::messageBoxText(box).starts_with(L"report.pdf is restored\n" + (second / L"report.pdf").wstring()))
        << shown(probe::messageBoxText(box));
    EXPECT_TRUE(probe::readBytes(second / L"report.pdf") == original) << "the restored file differs";
    closeAll(box);
}

// A protection to three places, the file changed: protecting it to the same
// places asks to replace it, and the update puts the new share folders in
// each place, in the earlier ones' stead, nothing else left there.
TEST_F(FrontEnd, ProtectingAChangedFileToItsThreePlacesAgainReplacesEachShareFolderInItsPlace) {
    const fs::path file = makeFile(L"ledger.ods", 70000, 79);
    const fs::path given[] = {folder / L"first", fs::path(probe::scratchDrive() + L"\\") / L"keep", folder / L"third"};
    for (const fs::path& place : given) fs::create_directories(place);
    const std::wstring listed = given[0].wstring() + L";" + given[1].wstring() + L";" + given[2].wstring();
    SetEnvironmentVariableW(L"VESKSHAREFOLDERS", listed.c_str());
    const DWORD split = probe::runDuonel(L"SPLIT", L"ledger.ods", folder);
    SetEnvironmentVariableW(L"VESKSHAREFOLDERS", nullptr);
    ASSERT_EQ(split, 0u);
    probe::writeBytes(file, sampleBytes(65000, 83));
    const std::string changed = probe::readBytes(file);

    app = probe::startTessaron(L"/to " + quoted(given[0]) + L" /to " + quoted(given[1]) + L" /to " + quoted(given[2]) +
                                   L" " + quoted(file),
                               folder);
    HWND places = probe::waitForWindow(app.id(), L"Protect ledger.ods to three places" + kTitleEnd, 60s);
    ASSERT_NE(places, nullptr) << "no places window";
    probe::command(places, IDOK);
    // Places 1 and 3 share a drive: taken all the same.
    HWND sameDrive = probe::waitForWindow(app.id(), L"Tessaron", 30s, places);
    ASSERT_NE(sameDrive, nullptr);
    ASSERT_NO_FATAL_FAILURE(answer(sameDrive, kActButton));
    dialog = probe::waitForMainDialog(app.id());
    ASSERT_NE(dialog, nullptr) << "the progress dialog did not show";
    std::wstring paths;
    for (int n = 0; n < 3; ++n) paths += L"\n" + (given[n] / (L"Vesk" + std::to_wstring(n + 1) + L"_ledger_ods")).wstring();
    HWND question = waitForQuestion();
    ASSERT_NE(question, nullptr) << "no question before replacing the earlier protection";
    EXPECT_TRUE(contains(probe::messageBoxText(question), L", and its three share folders are still there:" + paths + L"\n"))
        << shown(probe::messageBoxText(question));
    probe::click(question, 106);
    ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(question); }, 20s)) << "the question stayed";

    HWND box = waitForBox();
    ASSERT_NE(box, nullptr) << "no box after the update";
    EXPECT_EQ(probe::messageBoxText(box),
              L"ledger.ods is protected again\nIts three share folders now hold ledger.ods as it is now, and every pair "
              L"of them was checked to restore it:" + paths +
                  L"\nThe earlier shares are gone: these share folders no longer restore the earlier version.\nKeep "
                  L"them in these places, apart, as before.")
        << shown(probe::messageBoxText(box));
    EXPECT_EQ(probe::buttonTexts(box), (std::vector<std::wstring>{L"Open folders", L"OK"}));
    closeAll(box);
    // Each place holds its share folder alone, with its two shares, and
    // nothing was made beside the file.
    for (int n = 0; n < 3; ++n) {
        const std::wstring name = L"Vesk" + std::to_wstring(n + 1) + L"_ledger_ods";
        std::set<std::wstring> expected{name + L"\\"};
        for (const wchar_t* kind : {L"F", L"S"})
            expected.insert(name + L"\\" + kind + std::to_wstring(n + 1) + L"10_ledger.ods");
        EXPECT_EQ(contentsOf(given[n]), expected) << given[n];
    }
    EXPECT_EQ(contentsOf(folder).count(L"ledger.ods"), 1u);
    fs::remove(file);
    ASSERT_NO_FATAL_FAILURE(open(quoted(given[1] / L"Vesk2_ledger_ods") + L" /with " +
                                     quoted(given[2] / L"Vesk3_ledger_ods"),
                                 folder));
    box = waitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(probe::readBytes(given[1] / L"ledger.ods") == changed) << "the new shares do not restore the file as it is now";
    closeAll(box);
}

// "Repair with Tessaron" on a set whose share folder 1 is gone: the folder
// is made again beside the others, the box names it and says that a repair
// cannot revoke a share; the set then checks intact and restores from the
// rebuilt folder with any other.
TEST_F(FrontEnd, RepairsASetWithAShareFolderDeletedThenRestores) {
    const fs::path file = makeFile(L"notes.txt", 90000, 73);
    const std::string original = probe::readBytes(file);
    ASSERT_EQ(probe::runDuonel(L"SPLIT", L"notes.txt", folder), 0u);
    fs::remove_all(folder / L"Vesk1_notes_txt");
    const auto before = contentsOf(folder);

    ASSERT_NO_FATAL_FAILURE(open(L"/repair " + quoted(folder / L"Vesk2_notes_txt"), folder));
    HWND box = waitForBox();
    ASSERT_NE(box, nullptr) << "no box after the repair";
    EXPECT_EQ(probe::messageBoxText(box),
              L"The shares of notes.txt are repaired\nThese shares were rebuilt from the intact ones, and every pair of "
              L"shares was checked to restore notes.txt:\nShare folder 1 (its key share and its file share): " +
                  (folder / L"Vesk1_notes_txt").wstring() + repairAdvice(L"notes.txt", 1))
        << shown(probe::messageBoxText(box));
    EXPECT_EQ(iconOf(box, StockIcon::Information), StockIcon::Information);
    EXPECT_EQ(probe::buttonTexts(box), (std::vector<std::wstring>{L"Open folder", L"OK"}));
    EXPECT_EQ(probe::textOf(dialog), L"The shares of notes.txt are repaired" + kTitleEnd);
    EXPECT_EQ(probe::progressBarColour(dialog), kGreen);
    // The tool's own last word says it too.
    const std::vector<std::wstring> lines = linesOf(probe::controlText(dialog, probe::kLogBox));
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with(L"A repair cannot revoke a share")) << shown(lines.back());
    closeAll(box);
    // The share folder made again, its two shares, and nothing else: no
    // file restored on the way, no share of the others touched.
    std::set<std::wstring> made;
    for (const std::wstring& name : contentsOf(folder))
        if (!before.contains(name)) made.insert(name);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_TRUE(made.contains(L"Vesk1_notes_txt\\"));
    for (const std::wstring& name : made) EXPECT_TRUE(name.starts_with(L"Vesk1_notes_txt\\")) << shown(name);
    EXPECT_EQ(probe::runDuonel(L"CHECK", L"Vesk1_notes_txt", folder), 0u);
    fs::remove(file);
    fs::remove_all(folder / L"Vesk2_notes_txt");
    ASSERT_EQ(probe::runDuonel(L"COMBINE", L"Vesk1_notes_txt", folder), 0u);
    EXPECT_TRUE(probe::readBytes(file) == original) << "the file restored through the rebuilt share differs";
}

// A check of a damaged set offers Repair; chosen, the repair runs in the same
// dialog, rebuilds the damaged share and keeps the one it replaced.
TEST_F(FrontEnd, ACheckOfADamagedSetOffersRepairWhichRunsInTheSameDialog) {
    makeFile(L"report.pdf", 40000, 79);
    ASSERT_EQ(probe::runDuonel(L"SPLIT", L"report.pdf", folder), 0u);
    const fs::path damaged = folder / L"Vesk2_report_pdf" / L"F210_report.pdf";
    std::string bytes = probe::readBytes(damaged);
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20);
    probe::writeBytes(damaged, bytes);

    ASSERT_NO_FATAL_FAILURE(open(L"/check " + quoted(folder / L"Vesk3_report_pdf"), folder));
    HWND box = waitForQuestion(180s);
    ASSERT_NE(box, nullptr) << "no outcome";
    ASSERT_EQ(probe::buttonTexts(box), (std::vector<std::wstring>{L"Repair", L"OK"}));
    EXPECT_TRUE(probe::waitUntil([&] { return centredOver(box, dialog); }, 10s)) << centredOver(box, dialog).message();
    probe::click(box, 101);
    ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(box); }, 20s)) << "the box stayed";

    HWND repaired = waitForBox();
    ASSERT_NE(repaired, nullptr) << "no box after the repair";
    EXPECT_EQ(probe::findMainDialog(app.id()), dialog);
    // Over the dialog's middle, as the check's box was.
    EXPECT_TRUE(probe::waitUntil([&] { return centredOver(repaired, dialog); }, 10s)) << centredOver(repaired, dialog).message();
    // The damaged share is kept beside the rebuilt one: the box names it
    // with its size, and says when it may go.
    const fs::path kept = damaged.wstring() + L".replaced";
    ASSERT_TRUE(fs::exists(kept));
    const std::wstring keptSize = std::to_wstring((fs::file_size(kept) + 1023) / 1024) + L" KB";
    std::wstring advice = repairAdvice(L"report.pdf");
    const std::size_t revoke = advice.find(L"\nA repair cannot revoke");
    advice.insert(revoke, L"\nThe share it replaced is kept beside it, renamed, in case it belongs to another "
                          L"protection:\n" + kept.wstring() + L" (" + keptSize +
                              L")\nOnce Check with Tessaron says that all three share folders are intact, it may be "
                              L"deleted.");
    EXPECT_EQ(probe::messageBoxText(repaired),
              L"The shares of report.pdf are repaired\nThese shares were rebuilt from the intact ones, and every pair "
              L"of shares was checked to restore report.pdf:\nThe file share of share folder 2: " +
                  damaged.wstring() + advice)
        << shown(probe::messageBoxText(repaired));
    EXPECT_EQ(probe::textOf(dialog), L"The shares of report.pdf are repaired" + kTitleEnd);
    EXPECT_TRUE(probe::readBytes(fs::path(damaged.wstring() + L".replaced")) == bytes) << "the replaced share is lost";
    closeAll(repaired);
    EXPECT_EQ(probe::runDuonel(L"CHECK", L"Vesk3_report_pdf", folder), 0u);
}

// A password database protected to three drives, as the places flow leaves
// it: share folder n on drive n of the case's three (U:, V: removable, W:).
class ThreePlaces : public FrontEnd {
protected:
    void SetUp() override {
        FrontEnd::SetUp();
        drives = probe::placeDrives();
        ASSERT_EQ(drives.size(), 3u) << "the case runs without --three-drives";
        for (const std::wstring& d : drives) roots.push_back(fs::path(d + L"\\"));
        const fs::path file = makeFile(kName, 150000, 97);
        original = probe::readBytes(file);
        const std::wstring listed = roots[0].wstring() + L";" + roots[1].wstring() + L";" + roots[2].wstring();
        SetEnvironmentVariableW(L"VESKSHAREFOLDERS", listed.c_str());
        const DWORD split = probe::runDuonel(L"SPLIT", kName, folder);
        SetEnvironmentVariableW(L"VESKSHAREFOLDERS", nullptr);
        ASSERT_EQ(split, 0u);
        fs::remove(file);
    }

    // Share folder n (1 to 3) in its place.
    fs::path shareFolder(int n, const fs::path& place = {}) const {
        return (place.empty() ? roots[static_cast<std::size_t>(n - 1)] : place) /
               (L"Vesk" + std::to_wstring(n) + L"_Passwords_kdbx");
    }

    // The folder picker the box's Find another share folder… opens.
    HWND waitForBoxsPicker() {
        HWND picker = nullptr;
        probe::waitUntil([&] { return (picker = probe::findOwnedWindow(app.id(), dialog)) != nullptr; }, 60s);
        if (picker != nullptr) {
            EXPECT_EQ(probe::textOf(picker), L"Choose the folder of another share of " + kName);
        }
        return picker;
    }

    // A check of the set from the folders given, by the tool alone.
    DWORD checkedByTheTool(const fs::path& from, const std::vector<fs::path>& with) {
        std::wstring listed;
        for (const fs::path& f : with) listed += (listed.empty() ? L"" : L";") + f.wstring();
        SetEnvironmentVariableW(L"VESKSHAREFOLDERS", listed.c_str());
        const DWORD code = probe::runDuonel(L"CHECK", from.filename().wstring(), from.parent_path());
        SetEnvironmentVariableW(L"VESKSHAREFOLDERS", nullptr);
        return code;
    }

    const std::wstring kName = L"Passwords.kdbx";
    std::vector<std::wstring> drives;
    std::vector<fs::path> roots;
    std::string original;
};

// Restored from two of its places: the box names the share folders used,
// where they were, says that the third was not needed, and calls nothing
// missing (share folder 2 was never looked for where it is).
TEST_F(ThreePlaces, ARestoreFromTwoPlacesShowsNoMissingShare) {
    ASSERT_NO_FATAL_FAILURE(open(quoted(shareFolder(1)) + L" /with " + quoted(shareFolder(3)), folder));
    HWND box = waitForBox();
    ASSERT_NE(box, nullptr) << "no box after the restore";
    const std::wstring text = probe::messageBoxText(box);
    EXPECT_EQ(text, L"Passwords.kdbx is restored\n" + (roots[0] / kName).wstring() +
                        L"\nRestored from share folders 1 and 3:\n" + shareFolder(1).wstring() + L"\n" +
                        shareFolder(3).wstring() + L"\nShare folder 2 was not needed.")
        << shown(text);
    EXPECT_FALSE(contains(text, L"missing")) << shown(text);
    EXPECT_EQ(iconOf(box, StockIcon::Information), StockIcon::Information);
    EXPECT_EQ(probe::progressBarColour(dialog), kGreen);
    EXPECT_TRUE(probe::readBytes(roots[0] / kName) == original) << "the restored file differs";
    closeAll(box);
}

// A check from two of its places offers the third through the picker (no
// command to type), and with it checks all three.
TEST_F(ThreePlaces, ACheckAddsTheThirdPlaceThroughThePicker) {
    ASSERT_NO_FATAL_FAILURE(open(L"/check " + quoted(shareFolder(1)) + L" /with " + quoted(shareFolder(2)), folder));
    HWND box = waitForBox();
    ASSERT_NE(box, nullptr) << "no box after the check";
    const std::wstring text = probe::messageBoxText(box);
    EXPECT_EQ(text, L"Passwords.kdbx can be restored from the share folders checked\nShare folder 3 was not among the "
                    L"share folders checked.\nThe others are intact. If share folder 3 is kept elsewhere (on another "
                    L"drive, say), choose Find another share folder\u2026 to check it with the others. If it is lost, "
                    L"choose Repair: it makes it again from the others, in a place you choose.")
        << shown(text);
    EXPECT_FALSE(contains(text, L"Tessaron.exe")) << "the box asks the user to type a command";
    EXPECT_EQ(probe::buttonTexts(box),
              (std::vector<std::wstring>{L"Find another share folder\u2026", L"Repair", L"OK"}));
    EXPECT_EQ(iconOf(box, StockIcon::Warning), StockIcon::Warning);
    probe::click(box, 102);
    ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(box); }, 20s)) << "the box stayed";
    HWND picker = waitForBoxsPicker();
    ASSERT_NE(picker, nullptr) << "no folder picker";
    probe::chooseFolder(picker, roots[2]);
    ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(picker); }, 20s)) << "the picker stayed";
    box = waitForBox();
    ASSERT_NE(box, nullptr) << "no box after the check with the third place";
    EXPECT_EQ(probe::messageBoxText(box),
              L"All three share folders of Passwords.kdbx are intact\nAny two of them restore it. The check wrote nothing.")
        << shown(probe::messageBoxText(box));
    closeAll(box);
}

// Check on the removable drive, the first drive chosen in the picker: share
// folder 3 was not looked for where it is. Repair refuses to make it again
// beside share folder 2 on the removable drive (nothing written) and asks
// where: the places window offers the drives without a share folder of the
// set first and names the removable one; the removable drive is asked about,
// the drive that holds share folder 3 after all is refused; the place chosen
// gets it. The set then checks intact, no drive holding two share folders,
// and the box says that the share folder not found is one too many.
TEST_F(ThreePlaces, ARepairNeverPutsARebuiltShareFolderBesideAnother) {
    const fs::path stick = roots[1], other = fs::path(probe::scratchDrive() + L"\\");
    ASSERT_NO_FATAL_FAILURE(open(L"/check " + quoted(shareFolder(2)), folder));
    startFolder = stick;
    ASSERT_NO_FATAL_FAILURE(chooseInPicker(kName, roots[0]));
    HWND box = waitForBox();
    ASSERT_NE(box, nullptr) << "no box after the check";
    EXPECT_TRUE(probe::messageBoxText(box).starts_with(L"Passwords.kdbx can be restored from the share folders checked"))
        << shown(probe::messageBoxText(box));
    probe::click(box, 101);  // Repair
    ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(box); }, 20s)) << "the box stayed";

    box = waitForBox();
    ASSERT_NE(box, nullptr) << "no box after the repair";
    const std::wstring refused = probe::messageBoxText(box);
    EXPECT_TRUE(refused.starts_with(
        L"Share folder 3 of Passwords.kdbx was not rebuilt\nIt was not among the share folders found.\nShare folder 3 "
        L"would have been made again in " + stick.wstring() + L", beside share folder 2: whoever has that drive would "
        L"have two shares of Passwords.kdbx, enough to restore it.\nNothing was written."))
        << shown(refused);
    EXPECT_EQ(probe::buttonTexts(box),
              (std::vector<std::wstring>{L"Find another share folder\u2026", L"Rebuild elsewhere\u2026", L"Cancel"}));
    EXPECT_EQ(contentsOf(stick), (std::set<std::wstring>{L"Vesk2_Passwords_kdbx\\", L"Vesk2_Passwords_kdbx\\F210_Passwords.kdbx",
                                                         L"Vesk2_Passwords_kdbx\\S210_Passwords.kdbx"}))
        << "the refused repair wrote on the removable drive";
    probe::click(box, 108);  // Rebuild elsewhere…
    HWND places = probe::waitForWindow(app.id(), L"Rebuild share folder 3 of Passwords.kdbx" + kTitleEnd, 60s);
    ASSERT_NE(places, nullptr) << "no places window";
    EXPECT_EQ(probe::controlText(places, 1101), L"Share folder &3:");
    EXPECT_EQ(probe::controlText(places, IDOK), L"Rebuild");
    EXPECT_EQ(GetDlgItem(places, 1402), nullptr) << "a second row";
    // The drives, those without a share folder of the set first; the
    // removable one named so.
    const HWND list = GetDlgItem(places, 1401);
    std::vector<std::wstring> offered;
    for (LRESULT i = 0, n = SendMessageW(list, CB_GETCOUNT, 0, 0); i < n; ++i) {
        std::wstring item(static_cast<std::size_t>(SendMessageW(list, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
        item.resize(static_cast<std::size_t>(SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
        offered.push_back(item);
    }
    ASSERT_GE(offered.size(), 4u);
    EXPECT_EQ(offered[offered.size() - 2], roots[0].wstring() + L" (holds share folder 1)");
    EXPECT_EQ(offered.back(), stick.wstring() + L" (removable drive, holds share folder 2)");
    for (std::size_t i = 0; i + 2 < offered.size(); ++i) EXPECT_FALSE(contains(offered[i], L"holds")) << shown(offered[i]);
    EXPECT_NE(std::ranges::find(offered, roots[2].wstring()), offered.end());
    EXPECT_EQ(probe::controlText(places, 1401), offered.front()) << "the row does not start with a drive of its own";

    // The removable drive, beside share folder 2: asked, and Enter keeps
    // the window.
    SetWindowTextW(list, offered.back().c_str());
    probe::command(places, IDOK);
    HWND question = probe::waitForWindow(app.id(), L"Tessaron", 30s, places);
    ASSERT_NE(question, nullptr) << "no question about the drive";
    EXPECT_EQ(probe::messageBoxText(question),
              L"Share folder 3 would be on the same drive as share folder 2\nWhoever has that drive would have two shares "
              L"of Passwords.kdbx, enough to restore it, and one lost drive would lose them together. Rebuild it there "
              L"all the same?");
    EXPECT_EQ(probe::buttonTexts(question), (std::vector<std::wstring>{L"Rebuild it there", L"Choose another place"}));
    ASSERT_NO_FATAL_FAILURE(pressEnter(question, kKeepButton));
    EXPECT_TRUE(IsWindow(places));
    // The drive that holds share folder 3 after all: refused, it may be the
    // one not found.
    SetWindowTextW(list, roots[2].wstring().c_str());
    probe::command(places, IDOK);
    question = probe::waitForWindow(app.id(), L"Tessaron", 30s, places);
    ASSERT_NE(question, nullptr) << "a place holding share folder 3 was taken";
    EXPECT_TRUE(probe::messageBoxText(question).starts_with(L"There is a share folder 3 there already:\n" +
                                                             shareFolder(3).wstring()))
        << shown(probe::messageBoxText(question));
    ASSERT_NO_FATAL_FAILURE(answer(question, IDOK));
    EXPECT_TRUE(IsWindow(places));
    // A drive of its own.
    SetWindowTextW(list, other.wstring().c_str());
    probe::command(places, IDOK);
    ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(places); }, 20s)) << "the places window stayed";

    box = waitForBox();
    ASSERT_NE(box, nullptr) << "no box after the repair in the place chosen";
    EXPECT_EQ(probe::messageBoxText(box),
              L"The shares of Passwords.kdbx are repaired\nThese shares were rebuilt from the intact ones, and every pair "
              L"of shares was checked to restore Passwords.kdbx:\nShare folder 3 (its key share and its file share): " +
                  shareFolder(3, other).wstring() +
                  L"\nThe share folder made again is in the place chosen, apart from the others." + oneTooMany(3) +
                  cannotRevoke(kName))
        << shown(probe::messageBoxText(box));
    closeAll(box);
    // Every drive holds one share folder of the set, and the three restore
    // it: nothing on the removable drive beside share folder 2.
    EXPECT_EQ(contentsOf(stick).size(), 3u);
    EXPECT_EQ(contentsOf(roots[0]).size(), 3u);
    EXPECT_EQ(contentsOf(other), (std::set<std::wstring>{L"Vesk3_Passwords_kdbx\\", L"Vesk3_Passwords_kdbx\\F310_Passwords.kdbx",
                                                         L"Vesk3_Passwords_kdbx\\S310_Passwords.kdbx"}));
    EXPECT_EQ(checkedByTheTool(shareFolder(3, other), {shareFolder(1), shareFolder(2)}), 0u);
}

// Protected to the three drives while an earlier protection lies beside
// the file: the box names the earlier share folders, which restore the
// earlier version alone, and says what to do.
TEST_F(ThreePlaces, AProtectionToPlacesNamesAnEarlierSetBesideTheFile) {
    const fs::path file = makeFile(L"ledger.ods", 60000, 101);
    ASSERT_EQ(probe::runDuonel(L"SPLIT", L"ledger.ods", folder), 0u);
    const fs::path places[] = {roots[0] / L"new", roots[1] / L"new", roots[2] / L"new"};
    for (const fs::path& place : places) fs::create_directories(place);
    app = probe::startTessaron(L"/places " + quoted(file) + L" /to " + quoted(places[0]) + L" /to " +
                                   quoted(places[1]) + L" /to " + quoted(places[2]),
                               folder);
    HWND window = probe::waitForWindow(app.id(), L"Protect ledger.ods to three places" + kTitleEnd, 60s);
    ASSERT_NE(window, nullptr) << "no places window";
    probe::command(window, IDOK);
    ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(window); }, 20s)) << "the places window stayed";
    dialog = probe::waitForMainDialog(app.id());
    ASSERT_NE(dialog, nullptr);
    HWND box = waitForBox();
    ASSERT_NE(box, nullptr) << "no box after the protection";
    std::wstring earlier;
    for (int n = 1; n <= 3; ++n) earlier += L"\n" + (folder / (L"Vesk" + std::to_wstring(n) + L"_ledger_ods")).wstring();
    EXPECT_TRUE(probe::messageBoxText(box).ends_with(
        L"\nThe share folders of an earlier protection are still beside ledger.ods:" + earlier +
        L"\nKept side by side they restore the earlier version of ledger.ods without any of the new ones, to whoever "
        L"reaches that folder. Delete them, unless that version is wanted: then restore it first."))
        << shown(probe::messageBoxText(box));
    EXPECT_EQ(iconOf(box, StockIcon::Warning), StockIcon::Warning);
    closeAll(box);
}

// What a protection that did not finish leaves (its share folders, empty):
// protecting the file again says so and offers to protect it again in their
// place, which Enter does not take; taken, the folders hold the new set.
TEST_F(FrontEnd, AnUnfinishedProtectionIsProtectedAgainInItsPlace) {
    const fs::path file = makeFile(L"report.pdf", 50000, 103);
    const std::string bytes = probe::readBytes(file);
    for (int n = 1; n <= 3; ++n) fs::create_directory(folder / (L"Vesk" + std::to_wstring(n) + L"_report_pdf"));
    ASSERT_NO_FATAL_FAILURE(open(quoted(file), folder));
    HWND question = waitForQuestion();
    ASSERT_NE(question, nullptr) << "no question";
    std::wstring paths;
    for (int n = 1; n <= 3; ++n) paths += L"\n" + (folder / (L"Vesk" + std::to_wstring(n) + L"_report_pdf")).wstring();
    EXPECT_EQ(probe::messageBoxText(question),
              L"An earlier protection of report.pdf did not finish\nIts share folders are still there, but hold no set "
              L"that restores report.pdf:" + paths +
                  L"\nProtect again in their place replaces them with a new protection of report.pdf as it is now; "
                  L"nothing in them restores the file.")
        << shown(probe::messageBoxText(question));
    EXPECT_EQ(probe::buttonTexts(question), (std::vector<std::wstring>{L"Protect again in their place", L"Cancel"}));
    const LRESULT defaultButton = SendMessageW(question, DM_GETDEFID, 0, 0);
    EXPECT_EQ(LOWORD(defaultButton), IDCANCEL);
    EXPECT_TRUE(probe::childShareTools(app.id()).empty()) << "the tool started before the answer";
    probe::click(question, 107);
    ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(question); }, 20s)) << "the question stayed";
    HWND box = waitForBox();
    ASSERT_NE(box, nullptr) << "no box after the protection";
    EXPECT_TRUE(probe::messageBoxText(box).starts_with(L"report.pdf is protected again\n"))
        << shown(probe::messageBoxText(box));
    closeAll(box);
    fs::remove(file);
    ASSERT_EQ(probe::runDuonel(L"COMBINE", L"Vesk3_report_pdf", folder), 0u);
    EXPECT_TRUE(probe::readBytes(file) == bytes) << "the new shares do not restore the file";
}

// Two runs at once: while one protects a file, a second window on the same
// file, and one restoring from its share folders, are refused at once and
// say that another run works on it; the first completes untouched. A run on
// another file in the same folder is not held up. No two windows open on
// top of each other.
TEST_F(FrontEnd, ASecondRunOnABusySetIsRefusedAndTheFirstCompletesUntouched) {
    const fs::path file = makeFile(L"archive.zip", kLargeFile, 107);
    const fs::path otherFile = makeFile(L"other.bin", 20000, 109);
    ASSERT_NO_FATAL_FAILURE(open(quoted(file), folder));
    const std::vector<probe::Process> tools = waitForTheToolToTalk();
    ASSERT_EQ(tools.size(), 1u);
    RECT first{};
    GetWindowRect(dialog, &first);

    for (const std::wstring& target : {quoted(file), quoted(folder / L"Vesk1_archive_zip")}) {
        SCOPED_TRACE(shown(target));
        probe::Process second = probe::startTessaron(target, folder);
        HWND secondDialog = probe::waitForMainDialog(second.id());
        ASSERT_NE(secondDialog, nullptr);
        RECT at{};
        GetWindowRect(secondDialog, &at);
        EXPECT_FALSE(at.left == first.left && at.top == first.top) << "the second window opened on top of the first";
        HWND box = probe::waitForWindow(second.id(), L"Tessaron", 60s, secondDialog);
        ASSERT_NE(box, nullptr) << "no box in the second window";
        EXPECT_EQ(probe::messageBoxText(box),
                  L"Another run is working on archive.zip\nAnother Tessaron window, or the share tool started elsewhere, "
                  L"is working on the share folders of archive.zip right now, so nothing was done here. Let that run "
                  L"finish, then try again.")
            << shown(probe::messageBoxText(box));
        EXPECT_EQ(iconOf(box, StockIcon::Warning), StockIcon::Warning);
        EXPECT_EQ(probe::textOf(secondDialog), L"Another run is working on archive.zip" + kTitleEnd);
        EXPECT_TRUE(probe::childShareTools(second.id()).empty()) << "the second window started the tool";
        probe::command(box, IDOK);
        ASSERT_TRUE(second.waitForExit(30s).has_value()) << "the second window stayed";
        EXPECT_TRUE(tools.front().running()) << "the first run ended before the second was refused";
    }
    // Another file of the same folder is another set.
    probe::Process beside = probe::startTessaron(quoted(otherFile), folder);
    HWND besideDialog = probe::waitForMainDialog(beside.id());
    ASSERT_NE(besideDialog, nullptr);
    HWND besideBox = probe::waitForWindow(beside.id(), L"Tessaron", 180s, besideDialog);
    ASSERT_NE(besideBox, nullptr);
    EXPECT_TRUE(probe::messageBoxText(besideBox).starts_with(L"other.bin is protected\n"))
        << shown(probe::messageBoxText(besideBox));
    probe::command(besideBox, IDOK);
    probe::command(besideDialog, IDOK);
    ASSERT_TRUE(beside.waitForExit(30s).has_value());

    HWND box = waitForBox();
    ASSERT_NE(box, nullptr) << "no box after the first run";
    EXPECT_EQ(probe::messageBoxText(box), protectedText(L"archive.zip", folder)) << shown(probe::messageBoxText(box));
    closeAll(box);
    fs::remove(file);
    ASSERT_EQ(probe::runDuonel(L"COMBINE", L"Vesk2_archive_zip", folder), 0u);
    EXPECT_TRUE(probe::readBytes(file) == sampleBytes(kLargeFile, 107)) << "the first run's shares do not restore the file";
}

// The front-end ended while its restore waits (paused), from the task
// manager say: the tool stops as at a stop, rather than go on unseen, and
// writes nothing.
TEST_F(FrontEnd, EndingTheFrontEndStopsTheTool) {
    makeFile(L"archive.zip", kLargeFile, 113);
    ASSERT_EQ(probe::runDuonel(L"SPLIT", L"archive.zip", folder), 0u);
    fs::remove(folder / L"archive.zip");
    const std::set<std::wstring> shares = contentsOf(folder);
    ASSERT_NO_FATAL_FAILURE(open(quoted(folder / L"Vesk2_archive_zip"), folder));
    std::vector<probe::Process> tools;
    ASSERT_TRUE(probe::waitUntil([&] { return !(tools = probe::childShareTools(app.id())).empty(); }, 60s))
        << "the share tool did not start";
    probe::click(dialog, probe::kPauseButton);
    ASSERT_TRUE(probe::waitUntil([&] { return probe::controlText(dialog, probe::kStatusLine).ends_with(L" \u2013 paused"); },
                                 30s))
        << "the run did not pause";
    ASSERT_TRUE(tools.front().running()) << "the restore ended before the front-end could be ended";
    ASSERT_TRUE(TerminateProcess(app.handle(), 1));
    const auto code = tools.front().waitForExit(60s);
    ASSERT_TRUE(code.has_value()) << "the tool went on without the front-end";
    EXPECT_EQ(*code, 23u) << "the tool did not stop as at a stop";
    EXPECT_EQ(contentsOf(folder), shares) << "the tool wrote after the front-end ended";
}

// What a check's box adds for a set that can still be restored: the offer
// of a repair.
const std::wstring kRepairOffer =
    L"\nOr choose Repair: it rebuilds the shares that are not intact from the intact ones, without restoring "
    L"report.pdf.";

// Tessaron.exe /check: the box names the share folders that are not intact
// and says what to do, with the icon of the tool's exit code; nothing in
// the folder changes.
struct CheckCase {
    const char* name;
    std::vector<const wchar_t*> damaged;  // share files with a byte changed in their data
    StockIcon icon;
    std::wstring text;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> copied = {};  // a share file copied over another
};

class CheckVerb : public FrontEnd, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckVerb, TellsWhichSharesAreDamagedAndWhatToDo) {
    const CheckCase& c = GetParam();
    makeFile(L"report.pdf", 40000, 53);
    ASSERT_EQ(probe::runDuonel(L"SPLIT", L"report.pdf", folder), 0u);
    for (const wchar_t* share : c.damaged) {
        const fs::path path = folder / share;
        std::string bytes = probe::readBytes(path);
        bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20);
        probe::writeBytes(path, bytes);
    }
    for (const auto& [from, to] : c.copied) probe::writeBytes(folder / to, probe::readBytes(folder / from));
    const auto before = contentsOf(folder);

    ASSERT_NO_FATAL_FAILURE(open(L"/check " + quoted(folder / L"Vesk3_report_pdf"), folder));
    HWND box = waitForQuestion(180s);
    ASSERT_NE(box, nullptr) << "no outcome";
    EXPECT_EQ(probe::messageBoxText(box), c.text) << shown(probe::messageBoxText(box));
    EXPECT_EQ(iconOf(box, c.icon), c.icon);
    // The bar tells the verdict too: a set that can still be restored is not
    // shown in a failure's red.
    EXPECT_EQ(probe::progressBarColour(dialog), c.icon == StockIcon::Information ? kGreen
                                                : c.icon == StockIcon::Warning   ? kYellow
                                                                                 : kRed);
    EXPECT_EQ(contentsOf(folder), before);
    // Only a set that can still be restored can be repaired.
    const std::vector<std::wstring> buttons = c.icon == StockIcon::Warning ? std::vector<std::wstring>{L"Repair", L"OK"}
                                                                           : std::vector<std::wstring>{L"OK"};
    EXPECT_EQ(probe::buttonTexts(box), buttons);
    closeAll(box);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, CheckVerb,
    ::testing::Values(
        CheckCase{"Intact", {}, StockIcon::Information,
                  L"All three share folders of report.pdf are intact\nAny two of them restore it. The check wrote "
                  L"nothing."},
        CheckCase{"OneDamaged", {L"Vesk2_report_pdf\\F210_report.pdf"}, StockIcon::Warning,
                  L"report.pdf can still be restored, but not every share folder is intact\nShare folder 2 is "
                  L"damaged: Vesk2_report_pdf\nRestore the file now and protect it again, then move the new share "
                  L"folders to different places." + kRepairOffer},
        CheckCase{"TwoDamaged",
                  {L"Vesk1_report_pdf\\F110_report.pdf", L"Vesk2_report_pdf\\F210_report.pdf"},
                  StockIcon::Error,
                  L"report.pdf cannot be restored from these share folders\nShare folder 1 may be damaged: "
                  L"Vesk1_report_pdf\nShare folder 2 may be damaged: Vesk2_report_pdf\nShare folder 3 may be damaged: "
                  L"Vesk3_report_pdf\nLook for other copies of the share folders: any two intact ones restore the "
                  L"file."},
        // A copy passes with the third share: it must not pass for intact.
        CheckCase{"ACopy",
                  {},
                  StockIcon::Warning,
                  L"report.pdf can still be restored, but not every share folder is intact\nShare folder 3 holds a "
                  L"copy of share folder 2's file share, not its own: Vesk3_report_pdf\nRestore the file now and protect "
                  L"it again, then move the new share folders to different places." + kRepairOffer,
                  {{L"Vesk2_report_pdf\\F210_report.pdf", L"Vesk3_report_pdf\\F310_report.pdf"}}}),
    [](const ::testing::TestParamInfo<CheckCase>& row) { return std::string(row.param.name); });

}  // namespace
