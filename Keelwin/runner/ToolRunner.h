#pragma once
// The tool runner: a thread that runs the share tool for the target path,
// relays its output and its progress into the progress dialog's controls
// and reports the outcome. A restore or a check that finds too few shares
// asks for the folder of another share and runs again with it. This file
// holds the run itself: what is checked before the tool starts, the runs
// with the folders picked, the outcome.
#include "messages/operations.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class RunnerLink;

// What the runner works with. The progress dialog fills it in when it starts
// the runner and hands over a copy on the heap, which the runner owns: the
// dialog object may go at any time after that.
struct RunnerInputs {
    HWND dialog;  // owns the runner's boxes; gets the messages below
    HWND statusLine;
    HWND timeLine;
    HWND hintLine;
    HWND closeButton;  // Cancel while the tool works, else Close
    HWND pauseButton;  // Pause, or Resume while the user has paused the run
    std::wstring targetPath;
    // What is done to the target; none: decided from the target (a folder
    // is restored, a file protected). A check may go on to a repair.
    std::optional<messages::Operation> operation;
    std::vector<std::wstring> shareFolders;  // further folders to look for shares in
    // The runner changes the controls only inside its gate.
    std::shared_ptr<RunnerLink> link;
    // A protection to three places: the folders (full paths) that share
    // folders 1, 2 and 3 are made in; empty for a protection beside the file.
    std::vector<std::wstring> places;
    // /restore-to: a restore asks where to write the file (the folder
    // dialog) instead of writing it beside the share folder.
    bool askRestoreFolder = false;
};

// Sent by the runner to the dialog, inside the gate: add the text that
// lParam points to (const wchar_t*, zero-terminated) at the end of the log.
constexpr UINT WM_RUNNER_APPEND_LOG = WM_APP + 1;
// Posted by the runner to the dialog when the run is over and there is no
// outcome to show: the user chose not to replace a file, or had the tool
// stopped, or the run could not begin and its box has been read. The dialog
// closes.
constexpr UINT WM_RUNNER_FINISHED = WM_APP + 2;
// Sent by the runner to the dialog, inside the gate, when the tool has done
// its work or has ended: the question whether to stop, if open, closes (as
// if answered No), since it no longer asks about anything.
constexpr UINT WM_RUNNER_CLOSE_QUESTION = WM_APP + 4;
// Sent by the runner to the dialog, inside the gate: show the bar's state
// that lParam points to (const keelwin::BarState*) in the progress bar and
// on the taskbar button.
constexpr UINT WM_RUNNER_SHOW_BAR = WM_APP + 3;

// The thread's start routine; pParam is a RunnerInputs made with new, which
// the thread deletes. Returns 0 after a run that reached its outcome (or
// ended without one at the user's wish), else the error number of the step
// that failed.
DWORD WINAPI ToolRunnerThread(LPVOID pParam);
