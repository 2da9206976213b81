#pragma once
// The tool runner: a thread that runs the share tool for the target path,
// relays its output and its progress into the progress dialog's controls
// and reports the outcome. A restore or a check that finds too few shares
// asks for the folder of another share and runs again with it. This file
// holds the run itself: what is checked before the tool starts, the runs
// with the folders picked, the outcome. It shows them through its view of
// the dialog (DialogView), which knows nothing of the runner.
#include "messages/operations.h"
#include "runner/DialogControls.h"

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
    // The dialog's window and the controls the run changes.
    DialogControls controls;
    std::wstring targetPath;
    // What is done to the target; none: decided from the target (a folder
    // is restored, a file protected). A check may go on to a repair.
    std::optional<messages::Operation> operation;
    std::vector<std::wstring> shareFolders;  // further folders to look for shares in
    // The runner changes the controls only inside its gate.
    std::shared_ptr<RunnerLink> link;
    // A protection to places of the user's choice: the folders (full paths)
    // that share folders 1, 2, ... are made in; empty for a protection
    // beside the file.
    std::vector<std::wstring> places;
    // /restore-to: a restore asks where to write the file (the folder
    // dialog) instead of writing it beside the share folder.
    bool askRestoreFolder = false;
};

// The thread's start routine; pParam is a RunnerInputs made with new, which
// the thread deletes. Returns 0 after a run that reached its outcome (or
// ended without one at the user's wish), else the error number of the step
// that failed.
DWORD WINAPI ToolRunnerThread(LPVOID pParam);
