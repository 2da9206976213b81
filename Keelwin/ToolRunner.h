#pragma once
// The tool runner: a thread that runs the share tool once for the progress
// dialog's target path, relays its output into the dialog's controls and
// reports the outcome.
#include "RelayGate.h"

#include <windows.h>

// The thread's start routine; pParam is the progress dialog (CKeelwinDlg).
// Returns 0 after a run that reached its outcome message, else the error
// number of the step that failed.
DWORD WINAPI ToolRunnerThread(LPVOID pParam);

// Shows "<call> failed with error <n>: <system text>" in an error box with
// no owner and returns the calling thread's last-error value.
DWORD ReportLastError(LPCWSTR lpszFunction);

// What the progress dialog and its runner share: the handshake at the
// runner's start and the gate the runner passes for every change to the
// dialog's controls. Held by both; gone when the later of the two lets go.
class RunnerLink {
public:
    RunnerLink();
    ~RunnerLink();
    RunnerLink(const RunnerLink&) = delete;
    RunnerLink& operator=(const RunnerLink&) = delete;

    keelwin::RelayGate& Gate() { return m_gate; }

    // Runner: it has copied its inputs and no longer reads the dialog.
    void InputsTaken();
    // Dialog: waits until the runner has copied its inputs or has ended.
    void WaitUntilInputsTaken(HANDLE hRunnerThread);
    // Dialog: closes the gate; while the runner is inside, waits for it and
    // meanwhile delivers the messages it sends to this thread's windows.
    void CloseGateServingSentMessages();

private:
    HANDLE m_hInputsTaken;
    HANDLE m_hLeftGate;
    keelwin::RelayGate m_gate;
};
