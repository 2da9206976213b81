#include "ui_probe.h"

#include <commctrl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

namespace probe {

std::wstring env(const wchar_t* name) {
    wchar_t buffer[32768];
    const DWORD n = GetEnvironmentVariableW(name, buffer, static_cast<DWORD>(std::size(buffer)));
    if (n == 0 || n >= std::size(buffer)) throw std::runtime_error("missing environment variable");
    return std::wstring(buffer, n);
}

fs::path tessaronExe() { return env(L"KEELWIN_TESSARON"); }
fs::path duonelExe() { return env(L"KEELWIN_DUONEL"); }
fs::path workFolder() { return env(L"KEELWIN_WORK"); }
std::wstring scratchDrive() { return env(L"KEELWIN_DRIVE"); }

std::vector<std::wstring> placeDrives() {
    std::vector<std::wstring> drives;
    const std::wstring listed = env(L"KEELWIN_DRIVES");
    for (std::size_t start = 0; start < listed.size();) {
        const std::size_t end = std::min(listed.find(L';', start), listed.size());
        drives.push_back(listed.substr(start, end - start));
        start = end + 1;
    }
    return drives;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(50ms);
    }
}

Process::Process(Process&& other) noexcept : process_(other.process_), id_(other.id_) {
    other.process_ = nullptr;
}

Process& Process::operator=(Process&& other) noexcept {
    std::swap(process_, other.process_);
    std::swap(id_, other.id_);
    return *this;
}

Process::~Process() {
    if (process_ != nullptr) CloseHandle(process_);
}

bool Process::running() const { return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

std::optional<DWORD> Process::waitForExit(std::chrono::milliseconds limit) {
    if (WaitForSingleObject(process_, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
}

namespace {

Process start(const fs::path& program, const std::wstring& arguments, const fs::path& currentFolder) {
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        currentFolder.c_str(), &startup, &pi))
        throw std::runtime_error("CreateProcess failed");
    CloseHandle(pi.hThread);
    return Process(pi.hProcess, pi.dwProcessId);
}

}  // namespace

Process startTessaron(const std::wstring& arguments, const fs::path& currentFolder) {
    return start(tessaronExe(), arguments, currentFolder);
}

DWORD runDuonel(const wchar_t* operation, const std::wstring& target, const fs::path& currentFolder) {
    SetEnvironmentVariableW(L"VESKOPERATION", operation);
    SetEnvironmentVariableW(L"VESKFILELIST", target.c_str());
    Process tool = start(duonelExe(), L"", currentFolder);
    SetEnvironmentVariableW(L"VESKOPERATION", nullptr);
    SetEnvironmentVariableW(L"VESKFILELIST", nullptr);
    const auto code = tool.waitForExit(120s);
    if (!code) throw std::runtime_error("the share tool did not end");
    return *code;
}

ToolRun runDuonelCapturing(const wchar_t* operation, const std::wstring& target, const fs::path& currentFolder) {
    const fs::path outputFile = currentFolder / L"..tool-output";
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE file = CreateFileW(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot make the output file");
    SetEnvironmentVariableW(L"VESKOPERATION", operation);
    SetEnvironmentVariableW(L"VESKFILELIST", target.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = file;
    startup.hStdError = file;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    std::wstring commandLine = L"\"" + duonelExe().wstring() + L"\"";
    const BOOL started = CreateProcessW(duonelExe().c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        currentFolder.c_str(), &startup, &pi);
    SetEnvironmentVariableW(L"VESKOPERATION", nullptr);
    SetEnvironmentVariableW(L"VESKFILELIST", nullptr);
    CloseHandle(file);
    if (!started) throw std::runtime_error("CreateProcess failed");
    CloseHandle(pi.hThread);
    Process tool(pi.hProcess, pi.dwProcessId);
    const auto code = tool.waitForExit(120s);
    if (!code) throw std::runtime_error("the share tool did not end");
    ToolRun run{*code, readBytes(outputFile)};
    fs::remove(outputFile);
    return run;
}

std::vector<Process> childShareTools(DWORD parentId) {
    std::vector<Process> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID != parentId || _wcsicmp(entry.szExeFile, L"Duonel.exe") != 0) continue;
        if (HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE,
                                    entry.th32ProcessID))
            found.emplace_back(h, entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return found;
}

namespace {

struct WindowSearch {
    DWORD processId;
    const std::wstring* caption;
    std::optional<HWND> owner;
    HWND found;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM param) {
    auto* s = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != s->processId || !IsWindowVisible(window)) return TRUE;
    if (s->owner && GetWindow(window, GW_OWNER) != *s->owner) return TRUE;
    if (s->caption != nullptr && textOf(window) != *s->caption) return TRUE;
    s->found = window;
    return FALSE;
}

BOOL CALLBACK collectChild(HWND child, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(child);
    return TRUE;
}

}  // namespace

HWND findWindow(DWORD processId, const std::wstring& caption, std::optional<HWND> owner) {
    WindowSearch search{processId, &caption, owner, nullptr};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND waitForWindow(DWORD processId, const std::wstring& caption, std::chrono::milliseconds limit,
                   std::optional<HWND> owner) {
    HWND found = nullptr;
    waitUntil([&] { return (found = findWindow(processId, caption, owner)) != nullptr; }, limit);
    return found;
}

HWND findOwnedWindow(DWORD processId, HWND owner) {
    WindowSearch search{processId, nullptr, owner, nullptr};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

namespace {

std::wstring classOf(HWND window) {
    wchar_t name[128] = {};
    GetClassNameW(window, name, 128);
    return name;
}

struct MainDialogSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK matchMainDialog(HWND window, LPARAM param) {
    auto* s = reinterpret_cast<MainDialogSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != s->processId || !IsWindowVisible(window) || GetWindow(window, GW_OWNER) != nullptr ||
        classOf(window) != L"#32770")
        return TRUE;
    s->found = window;
    return FALSE;
}

struct TitleSearch {
    const std::wstring* caption;
    HWND found;
};

BOOL CALLBACK matchTitle(HWND window, LPARAM param) {
    auto* s = reinterpret_cast<TitleSearch*>(param);
    if (!IsWindowVisible(window) || textOf(window) != *s->caption) return TRUE;
    s->found = window;
    return FALSE;
}

}  // namespace

HWND findMainDialog(DWORD processId) {
    MainDialogSearch search{processId, nullptr};
    EnumWindows(matchMainDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND waitForMainDialog(DWORD processId, std::chrono::milliseconds limit) {
    HWND found = nullptr;
    waitUntil([&] { return (found = findMainDialog(processId)) != nullptr; }, limit);
    return found;
}

HWND findWindowTitled(const std::wstring& caption) {
    TitleSearch search{&caption, nullptr};
    EnumWindows(matchTitle, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool controlShown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }

void click(HWND dialog, int id) { PostMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

std::wstring textOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return L"<no answer>";
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             5000, &copied))
        return L"<no answer>";
    text.resize(copied);
    return text;
}

std::wstring controlText(HWND dialog, int id) { return textOf(GetDlgItem(dialog, id)); }

namespace {

LRESULT ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result);
    return static_cast<LRESULT>(result);
}

// The top of a character in the box's client area; EM_POSFROMCHAR packs
// it as two signed 16-bit halves, also for characters out of view.
int topOf(HWND box, LRESULT charIndex) {
    return static_cast<short>(HIWORD(static_cast<DWORD>(ask(box, EM_POSFROMCHAR, static_cast<WPARAM>(charIndex)))));
}

LogView readLogView(HWND box) {
    LogView view;
    view.lines = static_cast<int>(ask(box, EM_GETLINECOUNT));
    view.firstVisible = static_cast<int>(ask(box, EM_GETFIRSTVISIBLELINE));
    // Empty, or one line and the empty one after it: nothing to scroll.
    if (view.lines < 3) {
        view.newestVisible = true;
        return view;
    }
    // The newest line's top, and the height of a line from the line before
    // it: the newest is wholly in view when it lies within the box.
    const int top = topOf(box, ask(box, EM_LINEINDEX, static_cast<WPARAM>(view.lines - 2)));
    const int height = top - topOf(box, ask(box, EM_LINEINDEX, static_cast<WPARAM>(view.lines - 3)));
    RECT client{};
    GetClientRect(box, &client);
    view.newestVisible = top >= 0 && height > 0 && top + height <= client.bottom;
    return view;
}

}  // namespace

LogView logView(HWND dialog) {
    // The view is read by several messages, between which the program may
    // add lines: a reading counts when the box did not change meanwhile.
    const HWND box = GetDlgItem(dialog, kLogBox);
    LogView view;
    for (int attempt = 0; attempt < 20; ++attempt) {
        view = readLogView(box);
        if (ask(box, EM_GETLINECOUNT) == view.lines && ask(box, EM_GETFIRSTVISIBLELINE) == view.firstVisible) break;
    }
    return view;
}

void scrollLog(HWND dialog, int scrollCode) {
    ask(GetDlgItem(dialog, kLogBox), WM_VSCROLL, static_cast<WPARAM>(scrollCode));
}

int progressPosition(HWND dialog) {
    DWORD_PTR pos = 0;
    SendMessageTimeoutW(GetDlgItem(dialog, kProgressBar), PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 5000, &pos);
    return static_cast<int>(pos);
}

COLORREF progressBarColour(HWND dialog) {
    DWORD_PTR colour = 0;
    SendMessageTimeoutW(GetDlgItem(dialog, kProgressBar), PBM_GETBARCOLOR, 0, 0, SMTO_ABORTIFHUNG, 5000, &colour);
    return static_cast<COLORREF>(colour);
}

namespace {

// The screen inside a rectangle, as top-down BGRA pixels.
Image grab(const RECT& r) {
    Image image{r.right - r.left, r.bottom - r.top, {}};
    if (image.width <= 0 || image.height <= 0) return image;
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, image.width, image.height, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    std::copy_n(static_cast<const std::uint32_t*>(bits), image.pixels.size(), image.pixels.begin());
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return image;
}

RECT clientOnScreen(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::uint32_t bgra(COLORREF c) {
    return static_cast<std::uint32_t>(GetBValue(c)) | static_cast<std::uint32_t>(GetGValue(c)) << 8 |
           static_cast<std::uint32_t>(GetRValue(c)) << 16;
}

// What the icon static shows, compared with each stock icon drawn here at
// the same place on the same background.
StockIcon closestStockIcon(HWND iconStatic) {
    const Image seen = grab(clientOnScreen(iconStatic));
    if (seen.pixels.empty()) return StockIcon::None;
    const std::pair<StockIcon, LPCWSTR> candidates[] = {{StockIcon::Error, IDI_ERROR},
                                                          {StockIcon::Information, IDI_INFORMATION},
                                                          {StockIcon::Warning, IDI_WARNING},
                                                          {StockIcon::Question, IDI_QUESTION}};
    const std::uint32_t background = seen.pixels.front() & 0xFFFFFFu;
    StockIcon best = StockIcon::None;
    std::uint64_t bestScore = UINT64_MAX;
    HDC screen = GetDC(nullptr);
    for (const auto& [kind, id] : candidates) {
        // The static may draw the icon at its own size or at the control's.
        for (bool stretch : {false, true}) {
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(info.bmiHeader);
            info.bmiHeader.biWidth = seen.width;
            info.bmiHeader.biHeight = -seen.height;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            void* bits = nullptr;
            HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            HDC memory = CreateCompatibleDC(screen);
            HGDIOBJ old = SelectObject(memory, bitmap);
            auto* pixels = static_cast<std::uint32_t*>(bits);
            std::fill_n(pixels, seen.pixels.size(), background);
            HICON icon = LoadIconW(nullptr, id);
            DrawIconEx(memory, 0, 0, icon, stretch ? seen.width : 0, stretch ? seen.height : 0, 0, nullptr,
                       stretch ? DI_NORMAL : DI_NORMAL | DI_DEFAULTSIZE);
            GdiFlush();
            std::uint64_t score = 0;
            for (std::size_t i = 0; i < seen.pixels.size(); ++i) {
                for (int shift : {0, 8, 16}) {
                    const int a = static_cast<int>((seen.pixels[i] >> shift) & 0xFF);
                    const int b = static_cast<int>((pixels[i] >> shift) & 0xFF);
                    score += static_cast<std::uint64_t>(a > b ? a - b : b - a);
                }
            }
            SelectObject(memory, old);
            DeleteDC(memory);
            DeleteObject(bitmap);
            if (score < bestScore) {
                bestScore = score;
                best = kind;
            }
        }
    }
    ReleaseDC(nullptr, screen);
    return best;
}

std::vector<HWND> children(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(parent, collectChild, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool isStatic(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return _wcsicmp(name, L"Static") == 0;
}

bool isIconStatic(HWND window) {
    return isStatic(window) && (GetWindowLongW(window, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
}

}  // namespace

double shareOnScreen(HWND window, COLORREF colour) {
    const Image image = grab(clientOnScreen(window));
    if (image.pixels.empty()) return 0;
    const std::uint32_t wanted = bgra(colour);
    const auto hits = std::count_if(image.pixels.begin(), image.pixels.end(),
                                    [&](std::uint32_t p) { return (p & 0xFFFFFFu) == wanted; });
    return static_cast<double>(hits) / static_cast<double>(image.pixels.size());
}

const char* nameOf(StockIcon icon) {
    switch (icon) {
    case StockIcon::Error: return "error";
    case StockIcon::Information: return "information";
    case StockIcon::Warning: return "warning";
    case StockIcon::Question: return "question";
    default: return "none";
    }
}

std::wstring messageBoxText(HWND box) {
    std::wstring text;
    for (HWND child : children(box))
        if (isStatic(child) && !isIconStatic(child) && IsWindowVisible(child)) {
            const std::wstring part = textOf(child);
            if (part.empty()) continue;
            if (!text.empty()) text += L"\n";
            text += part;
        }
    return text;
}

std::vector<std::wstring> buttonTexts(HWND box) {
    std::vector<std::wstring> texts;
    for (HWND child : children(box))
        if (_wcsicmp(classOf(child).c_str(), L"Button") == 0 && IsWindowVisible(child)) texts.push_back(textOf(child));
    return texts;
}

void chooseFolder(HWND picker, const fs::path& folder) {
    // The picker's name box (the common dialogs' edit1).
    constexpr int kNameBox = 1152;
    SendMessageTimeoutW(GetDlgItem(picker, kNameBox), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()),
                        SMTO_ABORTIFHUNG, 5000, nullptr);
    command(picker, IDOK);
}

StockIcon messageBoxIcon(HWND box) {
    for (HWND child : children(box))
        if (isIconStatic(child)) return closestStockIcon(child);
    return StockIcon::None;
}

std::wstring systemText(DWORD error) {
    LPWSTR text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring result = n != 0 ? std::wstring(text, n) : L"";
    if (text != nullptr) LocalFree(text);
    return result;
}

void command(HWND window, int id) { PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

std::vector<std::wstring> staticTexts(HWND dialog) {
    std::vector<std::wstring> texts;
    for (HWND child : children(dialog))
        if (isStatic(child) && !isIconStatic(child)) texts.push_back(textOf(child));
    return texts;
}

Image captureWindows(const std::vector<HWND>& windows, int margin) {
    RECT all{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    std::vector<RECT> rects;
    for (HWND w : windows) {
        RECT r{};
        GetWindowRect(w, &r);
        rects.push_back(r);
        all.left = std::min(all.left, r.left);
        all.top = std::min(all.top, r.top);
        all.right = std::max(all.right, r.right);
        all.bottom = std::max(all.bottom, r.bottom);
    }
    Image canvas{all.right - all.left + 2 * margin, all.bottom - all.top + 2 * margin, {}};
    // A light grey desk for the windows to stand on.
    canvas.pixels.assign(static_cast<std::size_t>(canvas.width) * canvas.height, 0xE6E9EDu);
    for (const RECT& r : rects) {
        const Image part = grab(r);
        for (int y = 0; y < part.height; ++y)
            for (int x = 0; x < part.width; ++x)
                canvas.pixels[static_cast<std::size_t>(y + r.top - all.top + margin) * canvas.width +
                              (x + r.left - all.left + margin)] = part.pixels[static_cast<std::size_t>(y) * part.width + x];
    }
    return canvas;
}

void writeBmp(const Image& image, const fs::path& file) {
    BITMAPFILEHEADER header{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = image.width;
    info.biHeight = -image.height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    const DWORD dataSize = static_cast<DWORD>(image.pixels.size() * 4);
    header.bfType = 0x4D42;
    header.bfOffBits = sizeof(header) + sizeof(info);
    header.bfSize = header.bfOffBits + dataSize;
    // The screen has no alpha: every pixel is opaque.
    std::vector<std::uint32_t> opaque(image.pixels);
    for (std::uint32_t& p : opaque) p |= 0xFF000000u;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&header), sizeof(header));
    out.write(reinterpret_cast<const char*>(&info), sizeof(info));
    out.write(reinterpret_cast<const char*>(opaque.data()), dataSize);
}

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string sampleBytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

}  // namespace probe
