// Tessaron.exe end to end: the real program with the real share tool, under
// a display, judged by what its windows show and what it leaves on disk.
// Each case runs in a Wine prefix, display and wineserver of its own (see
// run-case); the tool's folder is in "InstallPath" unless the case says
// otherwise.
#include "ui_probe.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <random>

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

    // Starts the front-end and waits for its progress dialog.
    void open(const std::wstring& arguments, const fs::path& currentFolder) {
        app = probe::startTessaron(arguments, currentFolder);
        dialog = probe::waitForWindow(app.id(), L"Tessaron");
        ASSERT_NE(dialog, nullptr) << "the progress dialog did not show";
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

    fs::path folder;
    probe::Process app;
    HWND dialog = nullptr;
};

TEST_F(FrontEnd, WithoutAPathShowsAnEmptyDialogAndOffersTheAboutBox) {
    ASSERT_NO_FATAL_FAILURE(open(L"/nologo -x", folder));
    EXPECT_EQ(probe::controlText(dialog, probe::kLogBox), L"");
    EXPECT_EQ(probe::controlText(dialog, probe::kStatusLine), L"");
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
    for (const wchar_t* line : {L"Created Share Folder 1 successfully: Vesk1_report_pdf",
                                L"Reading the original file report.pdf",
                                L"The File and the Secret Key are splitted into 3 shares successfully"})
        EXPECT_TRUE(contains(log, line)) << shown(line) << " not in the log:\n" << shown(log);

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
    EXPECT_TRUE(contains(probe::controlText(dialog, probe::kLogBox),
                         L"Re-created the original file successfully: budget.xlsx"));

    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(probe::readBytes(file) == original) << "the restored file differs";
    closeAll(box);
}

TEST_F(FrontEnd, AMissingTargetShowsTheSystemsErrorAndRunsNothing) {
    ASSERT_NO_FATAL_FAILURE(open(quoted(folder / L"missing.pdf"), folder));
    std::wstring caption;
    HWND box = waitForOutcome(caption, 60s);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(caption, L"Error");
    const std::wstring expected = L"GetFileAttributes failed with error 2: " + probe::systemText(2);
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

// Run without "InstallPath" in the registry.
TEST_F(FrontEnd, WithoutTheRegistryKeyShowsTheRegOpenKeyExError) {
    const fs::path file = makeFile(L"report.pdf", 1000);
    ASSERT_NO_FATAL_FAILURE(open(quoted(file), folder));
    std::wstring caption;
    HWND box = waitForOutcome(caption, 60s);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(caption, L"Error");
    const std::wstring expected = L"RegOpenKeyEx failed with error 2: " + probe::systemText(2);
    EXPECT_EQ(probe::messageBoxText(box), expected) << shown(probe::messageBoxText(box));
    EXPECT_EQ(iconOf(box, StockIcon::Error), StockIcon::Error);
    EXPECT_FALSE(fs::exists(folder / L"Vesk1_report_pdf"));
    closeAll(box);
}

TEST_F(FrontEnd, AFailingRunShowsTheRedBarAndKeepsTheToolsLastWord) {
    makeFile(L"notes.txt", 5000, 3);
    ASSERT_EQ(probe::runDuonel(L"SPLIT", L"notes.txt", folder), 0u);
    // One share folder alone cannot restore the file.
    fs::remove_all(folder / L"Vesk1_notes_txt");
    fs::remove_all(folder / L"Vesk3_notes_txt");

    ASSERT_NO_FATAL_FAILURE(open(quoted(folder / L"Vesk2_notes_txt"), folder));
    std::wstring caption;
    HWND box = waitForOutcome(caption);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(caption, L"Status");
    EXPECT_EQ(probe::messageBoxText(box), L"Completed with errors.");
    EXPECT_EQ(iconOf(box, StockIcon::Error), StockIcon::Error);

    EXPECT_EQ(probe::progressBarColour(dialog), kRed);
    EXPECT_EQ(probe::progressPosition(dialog), 100);
    EXPECT_TRUE(barShows(kRed)) << "the bar is not red on the screen";
    const std::wstring log = probe::controlText(dialog, probe::kLogBox);
    const std::wstring status = probe::controlText(dialog, probe::kStatusLine);
    EXPECT_TRUE(contains(log, L"At Least Two Key Shares are required to re-generate original file")) << shown(log);
    EXPECT_FALSE(status.empty());
    EXPECT_TRUE(log.ends_with(status + L"\r\n")) << "status " << shown(status) << "\nlog " << shown(log);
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

TEST_F(FrontEnd, ClosingTheDialogDuringARunLeavesTheToolToFinish) {
    makeFile(L"archive.zip", 2000000, 11);
    ASSERT_NO_FATAL_FAILURE(open(quoted(folder / L"archive.zip"), folder));

    // Close as soon as the tool has started talking.
    ASSERT_TRUE(probe::waitUntil([&] { return !probe::controlText(dialog, probe::kLogBox).empty(); }, 120s));
    std::vector<probe::Process> tools = probe::childShareTools(app.id());
    ASSERT_EQ(tools.size(), 1u) << "the share tool is not running";
    probe::command(dialog, IDCANCEL);

    const auto code = app.waitForExit(30s);
    ASSERT_TRUE(code.has_value()) << "the front-end did not end after its dialog closed";
    EXPECT_EQ(*code, 0u);

    // Stopped with the front-end, it would not end with 0.
    const auto toolCode = tools.front().waitForExit(180s);
    ASSERT_TRUE(toolCode.has_value()) << "the share tool did not finish";
    EXPECT_EQ(*toolCode, 0u);
    for (int n = 1; n <= 3; ++n) {
        const fs::path shareFolder = folder / (L"Vesk" + std::to_wstring(n) + L"_archive_zip");
        EXPECT_EQ(std::distance(fs::directory_iterator(shareFolder), fs::directory_iterator()), 2) << shareFolder;
    }
    // And the shares restore the file.
    const std::string original = probe::readBytes(folder / L"archive.zip");
    fs::remove(folder / L"archive.zip");
    EXPECT_EQ(probe::runDuonel(L"COMBINE", L"Vesk3_archive_zip", folder), 0u);
    EXPECT_TRUE(probe::readBytes(folder / L"archive.zip") == original);
}

// Closing right after the start (the runner may not have started the tool
// yet) and while the outcome message box is up: the program ends either way.
TEST_F(FrontEnd, ClosingTheDialogAtOtherMomentsEndsTheProgram) {
    makeFile(L"memo.txt", 1000, 13);
    for (bool waitForTheOutcome : {false, true}) {
        SCOPED_TRACE(waitForTheOutcome ? "with the outcome shown" : "right after the start");
        ASSERT_NO_FATAL_FAILURE(open(quoted(folder / L"memo.txt"), folder));
        if (waitForTheOutcome) {
            std::wstring caption;
            ASSERT_NE(waitForOutcome(caption), nullptr);
        }
        probe::command(dialog, IDCANCEL);
        const auto code = app.waitForExit(30s);
        ASSERT_TRUE(code.has_value()) << "the front-end did not end";
        EXPECT_EQ(*code, 0u);
    }
}

}  // namespace
