#pragma once
// The tool runner: a thread that runs the share tool once for the target
// path, relays its output into the progress dialog's controls and reports
// the outcome.
#include <windows.h>

#include <memory>
#include <string>

class RunnerLink;

// What the runner works with. The progress dialog fills it in when it starts
// the runner and hands over a copy on the heap, which the runner owns: the
// dialog object may go at any time after that.
struct RunnerInputs {
    HWND dialog;  // owns the outcome's message box
    HWND logBox;
    HWND statusLine;
    HWND progressBar;
    std::wstring targetPath;
    // The runner changes the controls only inside its gate.
    std::shared_ptr<RunnerLink> link;
};

// The thread's start routine; pParam is a RunnerInputs made with new, which
// the thread deletes. Returns 0 after a run that reached its outcome
// message, else the error number of the step that failed.
DWORD WINAPI ToolRunnerThread(LPVOID pParam);

// Shows "<call> failed with error <n>: <system text>" in an error box with
// no owner and returns the calling thread's last-error value.
DWORD ReportLastError(LPCWSTR lpszFunction);
