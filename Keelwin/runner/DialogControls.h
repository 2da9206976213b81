#pragma once
// The progress dialog as its runner reaches it: the controls a run changes
// and the messages the dialog takes from the runner. Both sides build on
// this: the dialog fills it in and handles the messages, the runner's view
// of the dialog (DialogView) changes the controls and sends them; the runner
// itself (ToolRunner) hands it to that view.
#include <windows.h>

struct DialogControls {
    HWND dialog;  // owns the runner's boxes; gets the messages below
    HWND statusLine;
    HWND timeLine;
    HWND hintLine;
    HWND closeButton;  // Cancel while the tool works, else Close
    HWND pauseButton;  // Pause, or Resume while the user has paused the run
};

// Sent by the runner to the dialog, inside the gate: add the text that
// lParam points to (const wchar_t*, zero-terminated) at the end of the log.
constexpr UINT WM_RUNNER_APPEND_LOG = WM_APP + 1;
// Posted by the runner to the dialog when the run is over and there is no
// outcome to show: the user chose not to replace a file, or had the tool
// stopped, or the run could not begin and its box has been read. The dialog
// closes.
constexpr UINT WM_RUNNER_FINISHED = WM_APP + 2;
// Sent by the runner to the dialog, inside the gate: show the bar's state
// that lParam points to (const keelwin::BarState*) in the progress bar and
// on the taskbar button.
constexpr UINT WM_RUNNER_SHOW_BAR = WM_APP + 3;
// Sent by the runner to the dialog, inside the gate, when the tool has done
// its work or has ended: the question whether to stop, if open, closes (as
// if answered No), since it no longer asks about anything.
constexpr UINT WM_RUNNER_CLOSE_QUESTION = WM_APP + 4;
