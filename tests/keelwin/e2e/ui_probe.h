#pragma once
// Drives Tessaron.exe from outside, as a user would see it: starts it, finds
// its windows (the progress dialog, message boxes, the About box), reads the
// texts and states of their controls and what is on the screen. Every wait
// is bounded: it polls until a condition holds or its time is up.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace probe {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Environment given by the case runner.
std::wstring env(const wchar_t* name);
fs::path tessaronExe();
fs::path duonelExe();
fs::path workFolder();  // a fresh folder for this case
std::wstring scratchDrive();  // "T:", a drive of its own for this case
// With run-case --three-drives: three drives more, each a volume of its own
// ("U:", "V:", "W:"), the second removable; empty without.
std::vector<std::wstring> placeDrives();

// Polls the condition until it holds or the time is up; true when it held.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 60s);

// A started program: its process handle and id.
class Process {
public:
    Process() = default;
    Process(HANDLE process, DWORD id) : process_(process), id_(id) {}
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    ~Process();

    DWORD id() const { return id_; }
    HANDLE handle() const { return process_; }
    bool running() const;
    // The exit code once it has ended within the limit.
    std::optional<DWORD> waitForExit(std::chrono::milliseconds limit);

private:
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
};

// Starts Tessaron.exe with the given argument text (quoted by the caller as
// needed) in the given current folder.
Process startTessaron(const std::wstring& arguments, const fs::path& currentFolder);
// Runs the share tool directly, as the front-end would, and waits for it.
DWORD runDuonel(const wchar_t* operation, const std::wstring& target, const fs::path& currentFolder);
// The same, and what the tool wrote to its standard output.
struct ToolRun {
    DWORD exitCode;
    std::string output;
};
ToolRun runDuonelCapturing(const wchar_t* operation, const std::wstring& target, const fs::path& currentFolder);
// The share tool processes started by the given process.
std::vector<Process> childShareTools(DWORD parentId);

// A visible top-level window of the process with the given caption; with an
// owner given, only a window that it owns (nullptr: a window of its own,
// such as the progress dialog, whose caption its message boxes may share).
HWND findWindow(DWORD processId, const std::wstring& caption, std::optional<HWND> owner = std::nullopt);
HWND waitForWindow(DWORD processId, const std::wstring& caption, std::chrono::milliseconds limit = 60s,
                   std::optional<HWND> owner = std::nullopt);

// A visible top-level window of the process owned by the given window,
// whatever its caption (the system's folder picker, say).
HWND findOwnedWindow(DWORD processId, HWND owner);

// The process's main dialog: its visible top-level dialog that no window
// owns, whatever its caption (the progress dialog's title follows the run).
HWND findMainDialog(DWORD processId);
HWND waitForMainDialog(DWORD processId, std::chrono::milliseconds limit = 60s);

// A visible top-level window of any process with this caption (the
// system's file manager showing a folder, say).
HWND findWindowTitled(const std::wstring& caption);

// The progress dialog's controls.
constexpr int kStatusLine = 1002;
constexpr int kProgressBar = 1003;
constexpr int kLogBox = 1004;
constexpr int kTimeLine = 1005;
constexpr int kHintLine = 1006;
constexpr int kDetailsButton = 1007;
constexpr int kPauseButton = 1008;  // Pause, or Resume while paused
constexpr int kCloseButton = IDCANCEL;  // Cancel while the tool works, else Close

// Whether a control of the dialog is shown.
bool controlShown(HWND dialog, int id);
// Clicks a button of a dialog as the mouse does (the button sends its
// command), without waiting for what the click opens.
void click(HWND dialog, int id);

std::wstring textOf(HWND window);

// What the log box shows: its lines (the last one, after the final line
// end, is empty), the first one in view, and whether the newest line (the
// last that is not empty) is wholly in view.
struct LogView {
    int lines = 0;
    int firstVisible = 0;
    bool newestVisible = false;
};
LogView logView(HWND dialog);
// Scrolls the log box as its scroll bar does (SB_TOP, SB_BOTTOM, ...).
void scrollLog(HWND dialog, int scrollCode);
std::wstring controlText(HWND dialog, int id);
int progressPosition(HWND dialog);
COLORREF progressBarColour(HWND dialog);

// The share of the progress bar's client area that shows the colour on the
// screen, 0 to 1.
double shareOnScreen(HWND window, COLORREF colour);

// A message box or a task dialog: its text (its static texts beside the
// icon, a task dialog's heading and the text below it, one a line), its
// buttons' texts, and which of the system's icons it shows, judged from the
// screen.
enum class StockIcon { None, Error, Information, Warning, Question };
const char* nameOf(StockIcon icon);
std::wstring messageBoxText(HWND box);
std::vector<std::wstring> buttonTexts(HWND box);
StockIcon messageBoxIcon(HWND box);

// Chooses a folder in the system's folder picker: its path typed as the
// name, then the picker's OK.
void chooseFolder(HWND picker, const fs::path& folder);

// The system's message text for an error number, as the front-end asks for it.
std::wstring systemText(DWORD error);

// Presses a button or key of a dialog: IDOK for Enter, IDCANCEL for Esc.
void command(HWND window, int id);

// The static texts of a dialog, in child order.
std::vector<std::wstring> staticTexts(HWND dialog);

// The screen inside the window rectangles, composed on a plain background
// with a margin, as a 32-bit top-down BGRA image.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};
Image captureWindows(const std::vector<HWND>& windows, int margin);
void writeBmp(const Image& image, const fs::path& file);

std::string readBytes(const fs::path& file);
void writeBytes(const fs::path& file, const std::string& bytes);
// n bytes that look random, the same for the same seed.
std::string sampleBytes(std::size_t n, unsigned seed);

}  // namespace probe
