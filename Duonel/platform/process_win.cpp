#include "platform/process.h"
#include "base/utf.h"

#include <windows.h>
#include <tlhelp32.h>

#include <atomic>
#include <cstdint>

namespace platform {

std::string getEnv(const char* name) {
    std::wstring wname = widen(name);
    DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
    if (n == 0) return {};
    std::wstring value(n, L'\0');
    n = GetEnvironmentVariableW(wname.c_str(), value.data(), n);
    value.resize(n);
    return narrow(value);
}

std::uint64_t nowNanoseconds() {
    FILETIME ft;
    GetSystemTimePreciseAsFileTime(&ft);
    std::uint64_t ticks = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return (ticks - 116444736000000000ull) * 100u;  // 100 ns ticks since 1601
}

CalendarTime localTime() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

namespace {

std::atomic<bool> stopRequested{false};
std::atomic<int> stopSignal{0};
// Set with the flag, so that a pause waiting on it wakes at once; the
// front-end's stop event is waited on beside it.
HANDLE wakeEvent = nullptr;
HANDLE stopEvent = nullptr;
// Set while the tool may work; the front-end resets it to pause the run.
HANDLE goEvent = nullptr;
HANDLE progressPipe = nullptr;
// The front-end that started the run: should it end without a stop (ended
// from the task manager, crashed), nobody sees the run any more, and the
// run stops as at a stop.
HANDLE frontEnd = nullptr;

// A handle value the front-end wrote in decimal, or null.
HANDLE parseHandle(const std::string& text) {
    if (text.empty() || text.size() > 18) return nullptr;
    unsigned long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return nullptr;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    HANDLE h = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(v));
    DWORD flags = 0;
    return v != 0 && GetHandleInformation(h, &flags) ? h : nullptr;
}

// The process that started this one, while it runs. A process id can be
// used again once its process has ended: one made after this process is not
// its parent.
HANDLE openParent() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return nullptr;
    DWORD parentId = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == GetCurrentProcessId()) parentId = entry.th32ParentProcessID;
    CloseHandle(snapshot);
    if (parentId == 0) return nullptr;
    const HANDLE parent = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parentId);
    if (parent == nullptr) return nullptr;
    FILETIME parentMade{}, made{}, unused{};
    if (!GetProcessTimes(parent, &parentMade, &unused, &unused, &unused) ||
        !GetProcessTimes(GetCurrentProcess(), &made, &unused, &unused, &unused) ||
        CompareFileTime(&parentMade, &made) > 0) {
        CloseHandle(parent);
        return nullptr;
    }
    return parent;
}

// A stop asked for by a console event (Ctrl+C: 2, anything else: 15), or
// by the front-end's event.
void requestStop(int signal = 15) {
    int none = 0;
    stopSignal.compare_exchange_strong(none, signal);
    stopRequested.store(true);
    if (wakeEvent) SetEvent(wakeEvent);
}

BOOL WINAPI onConsoleEvent(DWORD type) {
    requestStop(type == CTRL_C_EVENT ? 2 : 15);
    // The system ends the process as soon as this returns from a close,
    // logoff or shutdown: wait, so that the run can remove its temporary
    // files and end itself (which ends this thread too).
    if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT) Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void watchInterruptions(const std::string& stopChannel, bool) {
    if (!wakeEvent) wakeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    stopEvent = parseHandle(stopChannel);
    // Only a run the front-end watches ends with it: a tool started from a
    // script may outlive whatever started it.
    if (stopEvent && !frontEnd) frontEnd = openParent();
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

namespace {

// The front-end has paused the run: wait until it lets the work go on, or
// until anything asks for a stop (its stop event, the console), which the
// caller then sees.
void waitWhilePaused() {
    HANDLE events[4];
    DWORD count = 0;
    events[count++] = goEvent;
    if (wakeEvent) events[count++] = wakeEvent;
    if (stopEvent) events[count++] = stopEvent;
    if (frontEnd) events[count++] = frontEnd;
    const DWORD woken = WaitForMultipleObjects(count, events, FALSE, INFINITE);
    if (woken != WAIT_OBJECT_0) requestStop();
}

}  // namespace

void watchPauses(const std::string& pauseChannel) { goEvent = parseHandle(pauseChannel); }

bool interrupted() {
    if (stopRequested.load(std::memory_order_relaxed)) return true;
    if ((stopEvent && WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0) ||
        (frontEnd && WaitForSingleObject(frontEnd, 0) == WAIT_OBJECT_0)) {
        requestStop();
        return true;
    }
    // Every block of work asks here before it starts: a paused run waits
    // at the next one, with nothing half done.
    if (goEvent && WaitForSingleObject(goEvent, 0) == WAIT_TIMEOUT) waitWhilePaused();
    return stopRequested.load(std::memory_order_relaxed);
}

void setInterrupted(bool stop) {
    stopRequested.store(stop);
    stopSignal.store(0);
    if (wakeEvent) {
        if (stop)
            SetEvent(wakeEvent);
        else
            ResetEvent(wakeEvent);
    }
}

void pauseMilliseconds(unsigned ms) {
    if (interrupted()) return;
    HANDLE events[3];
    DWORD count = 0;
    if (wakeEvent) events[count++] = wakeEvent;
    if (stopEvent) events[count++] = stopEvent;
    if (frontEnd) events[count++] = frontEnd;
    if (count == 0) {
        Sleep(ms);
        return;
    }
    if (WaitForMultipleObjects(count, events, FALSE, ms) != WAIT_TIMEOUT) requestStop();
}

void openProgressChannel(const std::string& channel) {
    HANDLE h = parseHandle(channel);
    if (!h) return;
    // Only a pipe the parent handed down, and none of the standard streams or
    // the tool's own events: anything else would put reports into the log or
    // into a file, or end the tool's own wake-up.
    for (DWORD standard : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
        if (h == GetStdHandle(standard)) return;
    if (h == wakeEvent || h == stopEvent || h == goEvent || GetFileType(h) != FILE_TYPE_PIPE) return;
    progressPipe = h;
}

bool writeProgress(std::string_view report) {
    if (!progressPipe) return false;
    DWORD put = 0;
    if (!WriteFile(progressPipe, report.data(), static_cast<DWORD>(report.size()), &put, nullptr) || put != report.size()) {
        CloseHandle(progressPipe);
        progressPipe = nullptr;
        return false;
    }
    return true;
}

void writeStdout(std::string_view data) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!out || out == INVALID_HANDLE_VALUE) return;
    std::size_t done = 0;
    while (done < data.size()) {
        DWORD put = 0;
        if (!WriteFile(out, data.data() + done, static_cast<DWORD>(data.size() - done), &put, nullptr) || put == 0) return;
        done += put;
    }
}

void exitProcess(int code) { ExitProcess(static_cast<UINT>(code)); }

int interruptionSignal() { return stopRequested.load() ? stopSignal.load() : 0; }

void endAsInterrupted(int signal) { ExitProcess(static_cast<UINT>(128 + signal)); }

}  // namespace platform
