// Tessaron.exe end to end: the real program with the real share tool, under
// a display, judged by what its windows show and what it leaves on disk.
// Each case runs in a Wine prefix, display and wineserver of its own (see
// run-case); the tool's folder is in "InstallPath" unless the case says
// otherwise.
#include "ui_probe.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using probe::StockIcon;

constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

const std::wstring kSplitSuccess =
    L"Completed with success.\nOriginal file is encrypted with 256-bit AES\nThe encrypted file is split into 3 "
    L"shares.\nDon't forget to move the shares to different locations like USB drives.\nFolder names start with "
    L"Vesk\n";
const std::wstring kCombineSuccess = L"Completed with success.\nOriginal file is re-created successfully\n";

std::wstring quoted(const fs::path& p) { return L"\"" + p.wstring() + L"\""; }

std::string sampleBytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

bool contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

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
    }

    fs::path makeFile(const std::wstring& name, std::size_t size, unsigned seed = 1) {
        const fs::path file = folder / name;
        probe::writeBytes(file, sampleBytes(size, seed));
        return file;
    }

    // Starts the front-end and waits for its progress dialog (a window of
    // its own: the product's message boxes share its caption).
    void open(const std::wstring& arguments, const fs::path& currentFolder) {
        app = probe::startTessaron(arguments, currentFolder);
        dialog = probe::waitForWindow(app.id(), L"Tessaron", 60s, nullptr);
        ASSERT_NE(dialog, nullptr) << "the progress dialog did not show";
    }

    // A message box of the dialog's with the product's name as caption.
    HWND waitForQuestion(std::chrono::milliseconds limit = 30s) {
        return probe::waitForWindow(app.id(), L"Tessaron", limit, dialog);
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

    // Waits for the message box that ends a run: "Status" or "Error".
    HWND waitForOutcome(std::wstring& caption, std::chrono::milliseconds limit = 180s) {
        HWND box = nullptr;
        probe::waitUntil(
            [&] {
                for (const wchar_t* c : {L"Status", L"Error"})
                    if ((box = probe::findWindow(app.id(), c)) != nullptr) {
                        caption = c;
                        return true;
                    }
                return false;
            },
            limit);
        return box;
    }

    StockIcon iconOf(HWND box, StockIcon expected) {
        // The box may still be painting: give it a moment to show the icon.
        StockIcon seen = StockIcon::None;
        probe::waitUntil([&] { return (seen = probe::messageBoxIcon(box)) == expected; }, 10s);
        return seen;
    }

    bool barShows(COLORREF colour) {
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
    // file: it opens over the dialog with the request above its folders,
    // which the status line shows too.
    HWND waitForPicker(const std::wstring& fileName) {
        HWND picker = nullptr;
        probe::waitUntil([&] { return (picker = probe::findOwnedWindow(app.id(), dialog)) != nullptr; }, 180s);
        if (picker == nullptr) {
            ADD_FAILURE() << "no folder picker";
            return nullptr;
        }
        const std::wstring request = L"Only one share of " + fileName +
                                     L" was found here. Choose the folder of another share (for example on another "
                                     L"drive).";
        const auto texts = probe::staticTexts(picker);
        EXPECT_NE(std::find(texts.begin(), texts.end(), request), texts.end())
            << "the picker " << shown(probe::textOf(picker)) << " does not show the request";
        EXPECT_EQ(probe::controlText(dialog, probe::kStatusLine), request);
        return picker;
    }

    void cancelPicker(const std::wstring& fileName) {
        HWND picker = waitForPicker(fileName);
        ASSERT_NE(picker, nullptr);
        probe::command(picker, IDCANCEL);
        ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(picker); }, 20s)) << "the picker stayed";
    }

    // Chooses the folder the picker opens at: the target's own folder.
    void chooseInPicker(const std::wstring& fileName) {
        HWND picker = waitForPicker(fileName);
        ASSERT_NE(picker, nullptr);
        probe::command(picker, IDOK);
        ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(picker); }, 20s)) << "the picker stayed";
    }

    fs::path folder;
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
              L"/check <share folder> [/with <folder>]...\r\n/with: the folder of another share (on another drive, "
              L"say)");
    EXPECT_EQ(probe::progressPosition(dialog), 0);
    // Only a run colours the bar.
    EXPECT_EQ(probe::progressBarColour(dialog), CLR_DEFAULT);
    EXPECT_TRUE(probe::childShareTools(app.id()).empty());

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

    std::wstring caption;
    HWND box = waitForOutcome(caption);
    ASSERT_NE(box, nullptr) << "no message box after the run";
    ASSERT_EQ(caption, L"Status") << shown(probe::messageBoxText(box));
    const std::wstring message = probe::messageBoxText(box);
    EXPECT_EQ(message, kSplitSuccess) << shown(message);
    EXPECT_EQ(message.size(), 212u);
    EXPECT_EQ(iconOf(box, StockIcon::Information), StockIcon::Information);
    EXPECT_EQ(GetWindow(box, GW_OWNER), dialog);

    EXPECT_EQ(probe::controlText(dialog, probe::kStatusLine), L"Completed with success. Great!");
    EXPECT_EQ(probe::progressPosition(dialog), 100);
    EXPECT_EQ(probe::progressBarColour(dialog), kGreen);
    EXPECT_TRUE(barShows(kGreen)) << "the bar is not green on the screen";

    const std::wstring log = probe::controlText(dialog, probe::kLogBox);
    EXPECT_TRUE(cleanLog(log));
    const std::vector<std::wstring> lines = linesOf(log);
    for (const wchar_t* line : {L"Created Share Folder 1 successfully: Vesk1_report_pdf",
                                L"Reading the original file report.pdf",
                                L"The File and the Secret Key are splitted into 3 shares successfully"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << shown(line) << " in the log:\n" << shown(log);
    // The log ends with the newest line, in view.
    EXPECT_TRUE(probe::logView(dialog).newestVisible);

    for (int n = 1; n <= 3; ++n) {
        const fs::path shareFolder = folder / (L"Vesk" + std::to_wstring(n) + L"_report_pdf");
        EXPECT_TRUE(fs::is_directory(shareFolder)) << shareFolder;
        EXPECT_EQ(std::distance(fs::directory_iterator(shareFolder), fs::directory_iterator()), 2) << shareFolder;
    }
    closeAll(box);
}

TEST_F(FrontEnd, RestoresAFileFromAShareFolder) {
    const fs::path file = makeFile(L"budget.xlsx", 200000, 7);
    const std::string original = probe::readBytes(file);
    ASSERT_EQ(probe::runDuonel(L"SPLIT", L"budget.xlsx", folder), 0u);
    fs::remove(file);
    fs::remove_all(folder / L"Vesk1_budget_xlsx");

    ASSERT_NO_FATAL_FAILURE(open(quoted(folder / L"Vesk2_budget_xlsx"), folder));
    std::wstring caption;
    HWND box = waitForOutcome(caption);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(caption, L"Status") << shown(probe::messageBoxText(box));
    const std::wstring message = probe::messageBoxText(box);
    EXPECT_EQ(message, kCombineSuccess) << shown(message);
    EXPECT_EQ(message.size(), 65u);
    EXPECT_EQ(iconOf(box, StockIcon::Information), StockIcon::Information);
    EXPECT_EQ(probe::controlText(dialog, probe::kStatusLine), L"Completed with success. Great!");
    const std::wstring log = probe::controlText(dialog, probe::kLogBox);
    EXPECT_TRUE(probe::logView(dialog).newestVisible);

    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(probe::readBytes(file) == original) << "the restored file differs";
    closeAll(box);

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
    std::wstring caption;
    HWND box = waitForOutcome(caption, 60s);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(caption, L"Error");
    // The system's words, then the path it is about.
    const std::wstring expected =
        L"GetFileAttributes failed with error 2: " + probe::systemText(2) + (folder / L"missing.pdf").wstring();
    EXPECT_EQ(probe::messageBoxText(box), expected) << shown(probe::messageBoxText(box));
    EXPECT_EQ(iconOf(box, StockIcon::Error), StockIcon::Error);
    EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);

    // The dialog stays as it was before the run: green bar at 0, empty texts.
    EXPECT_EQ(probe::progressBarColour(dialog), kGreen);
    EXPECT_EQ(probe::progressPosition(dialog), 0);
    EXPECT_EQ(probe::controlText(dialog, probe::kLogBox), L"");
    EXPECT_EQ(probe::controlText(dialog, probe::kStatusLine), L"");
    EXPECT_TRUE(probe::childShareTools(app.id()).empty());
    EXPECT_TRUE(fs::is_empty(folder));
    closeAll(box);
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
    std::wstring caption;
    HWND box = waitForOutcome(caption, 60s);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(caption, L"Error") << shown(probe::messageBoxText(box));
    EXPECT_EQ(probe::messageBoxText(box),
              L"The share tool cannot work in this folder: its path is longer than Windows allows (258 "
              L"characters).\n" +
                  deep.wstring())
        << shown(probe::messageBoxText(box));
    EXPECT_EQ(iconOf(box, StockIcon::Error), StockIcon::Error);
    EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
    EXPECT_TRUE(probe::childShareTools(app.id()).empty());
    EXPECT_EQ(probe::progressBarColour(dialog), kGreen);
    EXPECT_EQ(probe::progressPosition(dialog), 0);
    EXPECT_EQ(probe::controlText(dialog, probe::kLogBox), L"");
    closeAll(box);
    EXPECT_EQ(namesIn(folder), ownBefore);
    EXPECT_EQ(namesIn(deep), std::set<std::wstring>{L"report.pdf"});
}

// Run without "InstallPath" in the registry.
TEST_F(FrontEnd, WithoutTheRegistryKeyShowsTheRegOpenKeyExError) {
    const fs::path file = makeFile(L"report.pdf", 1000);
    ASSERT_NO_FATAL_FAILURE(open(quoted(file), folder));
    std::wstring caption;
    HWND box = waitForOutcome(caption, 60s);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(caption, L"Error");
    const std::wstring expected = L"RegOpenKeyEx failed with error 2: " + probe::systemText(2) +
                                  L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane Inc.\\Tessaron\n"
                                  L"Tessaron is not installed correctly: reinstall it";
    EXPECT_EQ(probe::messageBoxText(box), expected) << shown(probe::messageBoxText(box));
    EXPECT_EQ(iconOf(box, StockIcon::Error), StockIcon::Error);
    EXPECT_FALSE(fs::exists(folder / L"Vesk1_report_pdf"));
    closeAll(box);
}

// Run with "InstallPath" naming a folder without the share tool.
TEST_F(FrontEnd, AnInstallFolderWithoutTheToolShowsTheCreateProcessError) {
    const fs::path file = makeFile(L"report.pdf", 1000);
    ASSERT_NO_FATAL_FAILURE(open(quoted(file), folder));
    std::wstring caption;
    HWND box = waitForOutcome(caption, 60s);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(caption, L"Error");
    const std::wstring text = probe::messageBoxText(box);
    const std::wstring first = L"CreateProcess failed with error 2: " + probe::systemText(2);
    ASSERT_TRUE(text.starts_with(first)) << shown(text);
    // The tool's path as the front-end formed it, then what to do.
    const std::wstring details = text.substr(first.size());
    EXPECT_TRUE(details.ends_with(L"\\Duonel.exe\nTessaron is not installed correctly: reinstall it")) << shown(text);
    EXPECT_EQ(details.find(L'\n'), details.find(L"\\Duonel.exe") + 11) << shown(text);
    EXPECT_EQ(iconOf(box, StockIcon::Error), StockIcon::Error);
    EXPECT_FALSE(fs::exists(folder / L"Vesk1_report_pdf"));
    // The run is over before it began: closing works at once.
    closeAll(box);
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
    std::wstring caption;
    HWND box = waitForOutcome(caption);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(caption, L"Status");
    // The fixed first line, the tool's last word, and what to do about it.
    EXPECT_EQ(probe::messageBoxText(box),
              L"Completed with errors.\nAt Least Two Key Shares are required to re-generate original file\nPut at "
              L"least two of the share folders Vesk1_notes_txt, Vesk2_notes_txt, Vesk3_notes_txt side by side in one "
              L"folder and choose one of them")
        << shown(probe::messageBoxText(box));
    EXPECT_EQ(iconOf(box, StockIcon::Error), StockIcon::Error);

    EXPECT_EQ(probe::progressBarColour(dialog), kRed);
    EXPECT_EQ(probe::progressPosition(dialog), 100);
    EXPECT_TRUE(barShows(kRed)) << "the bar is not red on the screen";
    const std::wstring log = probe::controlText(dialog, probe::kLogBox);
    const std::wstring status = probe::controlText(dialog, probe::kStatusLine);
    EXPECT_TRUE(cleanLog(log));
    // The status line shows the latest line, which is the log's last.
    EXPECT_EQ(status, L"At Least Two Key Shares are required to re-generate original file");
    EXPECT_TRUE(log.ends_with(L"\r\n" + status + L"\r\n")) << "status " << shown(status) << "\nlog " << shown(log);
    closeAll(box);
}

TEST_F(FrontEnd, ANameOutsideAsciiShowsCorrectly) {
    const std::wstring name = L"Bericht-Gr\u00f6\u00dfe-\u65e5\u672c.pdf";
    const std::wstring shareFolder = L"Vesk1_Bericht-Gr\u00f6\u00dfe-\u65e5\u672c_pdf";
    const fs::path file = makeFile(name, 20000, 5);
    ASSERT_NO_FATAL_FAILURE(open(quoted(file), folder));
    std::wstring caption;
    HWND box = waitForOutcome(caption);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(caption, L"Status") << shown(probe::messageBoxText(box));
    EXPECT_EQ(probe::messageBoxText(box), kSplitSuccess);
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
    std::wstring caption;
    HWND box = waitForOutcome(caption);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(caption, L"Status") << shown(probe::messageBoxText(box));
    EXPECT_EQ(probe::messageBoxText(box), kSplitSuccess) << shown(probe::controlText(dialog, probe::kLogBox));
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
    std::wstring status;
    probe::LogView view;
};

// The percentage at the head of the status line ("42%  ..."), if any.
std::optional<int> percentIn(const std::wstring& status) {
    std::size_t digits = 0;
    while (digits < status.size() && iswdigit(status[digits])) ++digits;
    if (digits == 0 || digits > 3 || digits == status.size() || status[digits] != L'%') return std::nullopt;
    return std::stoi(status.substr(0, digits));
}

TEST_F(FrontEnd, ShowsTheToolsProgressAndTheNewestLineUnlessTheUserScrollsUp) {
    makeFile(L"archive.zip", kLargeFile, 17);
    ASSERT_NO_FATAL_FAILURE(open(quoted(folder / L"archive.zip"), folder));

    std::vector<Sample> samples;
    HWND box = nullptr;
    bool scrolledUp = false;
    int linesWhenScrolledUp = 0;
    probe::waitUntil(
        [&] {
            if ((box = probe::findWindow(app.id(), L"Status")) != nullptr) return true;
            Sample now;
            now.status = probe::controlText(dialog, probe::kStatusLine);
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

    // The share done, as the status line says it and the bar shows it: it
    // never goes back, the bar is never behind the status line (which is
    // read first, and which the runner writes after the bar), and it moves
    // on in the long passes in which the tool writes no line.
    std::vector<int> percents;
    int movedWithoutALine = 0;
    const Sample* previous = nullptr;
    for (const Sample& sample : samples) {
        const std::optional<int> percent = percentIn(sample.status);
        if (!percent) continue;
        percents.push_back(*percent);
        EXPECT_GE(sample.bar, *percent) << shown(sample.status);
        if (previous != nullptr) {
            EXPECT_GE(sample.bar, previous->bar) << "the bar went back";
            if (sample.view.lines == previous->view.lines && sample.bar > previous->bar) ++movedWithoutALine;
        }
        previous = &sample;
    }
    ASSERT_FALSE(percents.empty()) << "the status line never showed a percentage";
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    std::set<int> between;
    for (int p : percents)
        if (p > 0 && p < 100) between.insert(p);
    EXPECT_GE(between.size(), 5u) << "too few steps of progress were seen";
    EXPECT_GE(movedWithoutALine, 3) << "the bar did not move while the tool read without writing";

    ASSERT_EQ(probe::messageBoxText(box), kSplitSuccess);
    EXPECT_EQ(probe::progressPosition(dialog), 100);
    EXPECT_EQ(probe::controlText(dialog, probe::kStatusLine), L"Completed with success. Great!");
    EXPECT_TRUE(cleanLog(probe::controlText(dialog, probe::kLogBox)));
    closeAll(box);
}

TEST_F(FrontEnd, ClosingDuringASplitAsksAndAYesStopsTheToolCleanly) {
    const fs::path file = makeFile(L"archive.zip", kLargeFile, 11);
    ASSERT_NO_FATAL_FAILURE(open(quoted(file), folder));
    std::vector<probe::Process> tools = waitForTheToolToTalk();
    ASSERT_EQ(tools.size(), 1u) << "the share tool is not running";

    // Enter alone does not end a run, nor ask.
    probe::command(dialog, IDOK);
    EXPECT_EQ(waitForQuestion(2s), nullptr);
    EXPECT_TRUE(IsWindow(dialog));

    // Esc asks; No keeps the dialog and the run.
    probe::command(dialog, IDCANCEL);
    HWND question = waitForQuestion();
    ASSERT_NE(question, nullptr) << "closing during the run did not ask";
    EXPECT_EQ(probe::messageBoxText(question), L"Tessaron is still protecting archive.zip. Stop it?");
    EXPECT_EQ(iconOf(question, StockIcon::Question), StockIcon::Question);
    ASSERT_NO_FATAL_FAILURE(answer(question, IDNO));
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_TRUE(tools.front().running()) << "No stopped the tool";

    // The close button asks again; Yes stops the tool, which cleans up,
    // and then the dialog closes and the program ends.
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(tools.front().running()) << "the run ended before the test could stop it";
    ASSERT_NO_FATAL_FAILURE(answer(question, IDYES));
    const auto code = app.waitForExit(120s);
    ASSERT_TRUE(code.has_value()) << "the front-end did not end after the stop";
    EXPECT_EQ(*code, 0u);
    const auto toolCode = tools.front().waitForExit(1s);
    ASSERT_TRUE(toolCode.has_value()) << "the front-end ended before the tool";
    EXPECT_GE(*toolCode, 20u);
    EXPECT_LE(*toolCode, 22u);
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
    EXPECT_EQ(probe::messageBoxText(question), L"Tessaron is still restoring archive.zip. Stop it?");
    ASSERT_TRUE(tools.front().running()) << "the run ended before the test could stop it";
    ASSERT_NO_FATAL_FAILURE(answer(question, IDYES));

    const auto code = app.waitForExit(120s);
    ASSERT_TRUE(code.has_value()) << "the front-end did not end after the stop";
    EXPECT_EQ(*code, 0u);
    const auto toolCode = tools.front().waitForExit(1s);
    ASSERT_TRUE(toolCode.has_value()) << "the front-end ended before the tool";
    EXPECT_EQ(*toolCode, 23u);
    // Nothing half-restored, nothing temporary: the share set as it was.
    EXPECT_EQ(contentsOf(folder), shares);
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
            std::wstring caption;
            ASSERT_NE(waitForOutcome(caption), nullptr);
        }
        probe::command(dialog, IDCANCEL);
        // A tool that had started is asked about; stopping it is the answer.
        std::optional<DWORD> code;
        probe::waitUntil(
            [&] {
                if (HWND question = probe::findWindow(app.id(), L"Tessaron", dialog)) probe::command(question, IDYES);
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

TEST_F(FrontEnd, RestoringOverAnExistingFileAsksFirst) {
    const fs::path file = makeFile(L"report.pdf", 50000, 23);
    const std::string original = probe::readBytes(file);
    ASSERT_EQ(probe::runDuonel(L"SPLIT", L"report.pdf", folder), 0u);
    // The file has changed since its protection, on a known day.
    probe::writeBytes(file, "a newer version");
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(24 * 400));
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data));
    SYSTEMTIME utc, local;
    FileTimeToSystemTime(&data.ftLastWriteTime, &utc);
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);

    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "Yes" : "No");
        ASSERT_NO_FATAL_FAILURE(open(quoted(folder / L"Vesk3_report_pdf"), folder));
        HWND question = waitForQuestion();
        ASSERT_NE(question, nullptr) << "no question before replacing the file";
        const std::wstring text = probe::messageBoxText(question);
        const std::wstring head = L"report.pdf already exists in this folder (changed ";
        const std::wstring tail = L"). Replace it with the protected version?";
        ASSERT_TRUE(text.starts_with(head) && text.ends_with(tail)) << shown(text);
        // The date of the change, as the user's settings write it.
        const std::wstring changed = text.substr(head.size(), text.size() - head.size() - tail.size());
        EXPECT_TRUE(contains(changed, std::to_wstring(local.wYear))) << shown(changed);
        wchar_t minutes[8];
        swprintf(minutes, 8, L":%02u", static_cast<unsigned>(local.wMinute));
        EXPECT_TRUE(contains(changed, minutes)) << shown(changed);
        EXPECT_EQ(iconOf(question, StockIcon::Question), StockIcon::Question);
        EXPECT_TRUE(probe::childShareTools(app.id()).empty()) << "the tool started before the answer";
        ASSERT_NO_FATAL_FAILURE(answer(question, replace ? IDYES : IDNO));
        if (!replace) {
            // No runs nothing: the dialog closes, the file stays as it is.
            const auto code = app.waitForExit(30s);
            ASSERT_TRUE(code.has_value()) << "the front-end stayed after No";
            EXPECT_EQ(*code, 0u);
            EXPECT_EQ(probe::readBytes(file), "a newer version");
            continue;
        }
        std::wstring caption;
        HWND box = waitForOutcome(caption);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(probe::messageBoxText(box), kCombineSuccess);
        EXPECT_TRUE(probe::readBytes(file) == original) << "the file was not replaced";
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
    EXPECT_TRUE(probe::messageBoxText(question).starts_with(L"my_notes.txt already exists in this folder (changed "))
        << shown(probe::messageBoxText(question));
    ASSERT_NO_FATAL_FAILURE(answer(question, IDNO));
    ASSERT_TRUE(app.waitForExit(30s).has_value());
}

TEST_F(FrontEnd, ASplitOverEarlierShareFoldersSaysWhichAndStartsNothing) {
    const fs::path file = makeFile(L"report.pdf", 5000, 31);
    fs::create_directory(folder / L"Vesk2_report_pdf");
    ASSERT_NO_FATAL_FAILURE(open(quoted(file), folder));
    HWND box = waitForQuestion();
    ASSERT_NE(box, nullptr) << "no message";
    const std::wstring text =
        L"Vesk2_report_pdf already exists: move or delete the share folders of the earlier protection first";
    EXPECT_EQ(probe::messageBoxText(box), text);
    EXPECT_EQ(iconOf(box, StockIcon::Warning), StockIcon::Warning);
    EXPECT_TRUE(probe::childShareTools(app.id()).empty());
    EXPECT_EQ(contentsOf(folder), (std::set<std::wstring>{L"report.pdf", L"Vesk2_report_pdf\\"}));
    probe::command(box, IDOK);
    ASSERT_TRUE(probe::waitUntil([&] { return !IsWindow(box); }, 20s));
    // The dialog keeps the reason; nothing runs, so closing works at once.
    EXPECT_EQ(probe::controlText(dialog, probe::kStatusLine), text);
    EXPECT_EQ(probe::progressPosition(dialog), 0);
    closeAll(nullptr);
    EXPECT_EQ(contentsOf(folder), (std::set<std::wstring>{L"report.pdf", L"Vesk2_report_pdf\\"}));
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
    std::wstring caption;
    HWND box = waitForOutcome(caption);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(caption, L"Status") << shown(probe::messageBoxText(box));
    EXPECT_EQ(probe::messageBoxText(box), kCombineSuccess) << shown(probe::messageBoxText(box));
    const std::wstring log = probe::controlText(dialog, probe::kLogBox);
    // The shares were read where they are.
    EXPECT_TRUE(contains(log, L"Read Key Share 2 from disk successfully: " + (drive / L"old stuff").wstring()))
        << shown(log);
    EXPECT_TRUE(contains(log, L"Read File Share 3 from disk successfully: " + (folder / L"kept").wstring()))
        << shown(log);
    EXPECT_TRUE(probe::readBytes(folder / L"here" / L"budget.xlsx") == original) << "the restored file differs";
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
    fs::create_directory(data / L"Vesk3_report_pdf");
    const std::set<std::wstring> before = contentsOf(folder);

    {
        SCOPED_TRACE("a split over an earlier share folder");
        ASSERT_NO_FATAL_FAILURE(open(L"..\\data\\report.pdf", elsewhere));
        HWND box = waitForQuestion();
        ASSERT_NE(box, nullptr) << "no message";
        EXPECT_EQ(probe::messageBoxText(box),
                  L"Vesk3_report_pdf already exists: move or delete the share folders of the earlier protection "
                  L"first");
        EXPECT_TRUE(probe::childShareTools(app.id()).empty());
        closeAll(box);
    }
    {
        SCOPED_TRACE("a restore over an existing file");
        ASSERT_NO_FATAL_FAILURE(open(L"..\\data\\Vesk2_notes_txt", elsewhere));
        HWND question = waitForQuestion();
        ASSERT_NE(question, nullptr) << "no question before replacing the file";
        EXPECT_TRUE(probe::messageBoxText(question).starts_with(L"notes.txt already exists in this folder (changed "))
            << shown(probe::messageBoxText(question));
        EXPECT_TRUE(probe::childShareTools(app.id()).empty()) << "the tool started before the answer";
        ASSERT_NO_FATAL_FAILURE(answer(question, IDNO));
        const auto code = app.waitForExit(30s);
        ASSERT_TRUE(code.has_value()) << "the front-end stayed after No";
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
    std::wstring caption;
    HWND box = waitForOutcome(caption);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(probe::messageBoxText(box).starts_with(L"Completed with errors.\nAt Least Two Key Shares"))
        << shown(probe::messageBoxText(box));
    EXPECT_FALSE(fs::exists(folder / L"notes.txt"));
    closeAll(box);
}

// The folder chosen in the picker is where the tool looks next: here the
// folder the picker opens at, the root of a drive that holds the target and
// share 2's files outside any share folder.
TEST_F(FrontEnd, AFolderChosenInThePickerRestoresTheFile) {
    const fs::path drive = probe::scratchDrive() + L"\\";
    probe::writeBytes(drive / L"photo.jpg", sampleBytes(80000, 43));
    const std::string original = probe::readBytes(drive / L"photo.jpg");
    ASSERT_EQ(probe::runDuonel(L"SPLIT", L"photo.jpg", drive), 0u);
    fs::remove(drive / L"photo.jpg");
    for (const wchar_t* share : {L"S210_photo.jpg", L"F210_photo.jpg"})
        fs::rename(drive / L"Vesk2_photo_jpg" / share, drive / share);
    fs::remove_all(drive / L"Vesk2_photo_jpg");
    fs::remove_all(drive / L"Vesk3_photo_jpg");

    ASSERT_NO_FATAL_FAILURE(open(quoted(drive / L"Vesk1_photo_jpg"), folder));
    ASSERT_NO_FATAL_FAILURE(chooseInPicker(L"photo.jpg"));
    std::wstring caption;
    HWND box = waitForOutcome(caption);
    ASSERT_NE(box, nullptr) << "status " << shown(probe::controlText(dialog, probe::kStatusLine)) << "\nlog "
                            << shown(probe::controlText(dialog, probe::kLogBox));
    EXPECT_EQ(probe::messageBoxText(box), kCombineSuccess) << shown(probe::messageBoxText(box));
    EXPECT_EQ(probe::progressBarColour(dialog), kGreen);
    EXPECT_TRUE(probe::readBytes(drive / L"photo.jpg") == original) << "the restored file differs";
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
    EXPECT_TRUE(probe::messageBoxText(box).starts_with(L"notes.txt cannot be restored from these share folders:"))
        << shown(probe::messageBoxText(box));
    EXPECT_EQ(iconOf(box, StockIcon::Error), StockIcon::Error);
    closeAll(box);
}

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
    EXPECT_EQ(contentsOf(folder), before);
    closeAll(box);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, CheckVerb,
    ::testing::Values(
        CheckCase{"Intact", {}, StockIcon::Information,
                  L"report.pdf: all six shares are intact. Any two of its three share folders restore it."},
        CheckCase{"OneDamaged", {L"Vesk2_report_pdf\\F210_report.pdf"}, StockIcon::Warning,
                  L"report.pdf can still be restored, but not every share folder is intact:\nShare folder 2 is "
                  L"damaged: Vesk2_report_pdf\nRestore the file now and protect it again, then move the new share "
                  L"folders to different places."},
        CheckCase{"TwoDamaged",
                  {L"Vesk1_report_pdf\\F110_report.pdf", L"Vesk2_report_pdf\\F210_report.pdf"},
                  StockIcon::Error,
                  L"report.pdf cannot be restored from these share folders:\nShare folder 1 may be damaged: "
                  L"Vesk1_report_pdf\nShare folder 2 may be damaged: Vesk2_report_pdf\nShare folder 3 may be damaged: "
                  L"Vesk3_report_pdf\nLook for other copies of the share folders: any two intact ones restore the "
                  L"file."},
        // A copy passes with the third share: it must not pass for intact.
        CheckCase{"ACopy",
                  {},
                  StockIcon::Warning,
                  L"report.pdf can still be restored, but not every share folder is intact:\nShare folder 3 holds a "
                  L"copy of share folder 2's file share, not its own: Vesk3_report_pdf\nRestore the file now and protect "
                  L"it again, then move the new share folders to different places.",
                  {{L"Vesk2_report_pdf\\F210_report.pdf", L"Vesk3_report_pdf\\F310_report.pdf"}}}),
    [](const ::testing::TestParamInfo<CheckCase>& row) { return std::string(row.param.name); });

}  // namespace
