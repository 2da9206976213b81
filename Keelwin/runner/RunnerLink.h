#pragma once
// What the progress dialog and its tool runner share: the gate that the
// runner passes for every change to the dialog's controls, the event by
// which the runner tells a dialog that waits to close that it has left the
// gate, the state of the run that decides what closing means, and the event
// by which the share tool is asked to stop. Held by both; gone when the
// later of the two lets go.
#include "framework/Handles.h"
#include "logic/RelayGate.h"
#include "logic/RunControl.h"

#include <atomic>

class RunnerLink {
public:
    RunnerLink();

    keelwin::RelayGate& Gate() { return m_gate; }
    keelwin::RunControl& Control() { return m_control; }

    // The manual-reset event that the share tool watches (VESKSTOP): made
    // inheritable, so that the tool gets it; set only to stop the tool.
    HANDLE StopEvent() const { return m_hStop.get(); }

    // The manual-reset event that the share tool works under (VESKPAUSE),
    // inheritable: set while it may work; reset, the tool waits at its next
    // block until it is set again or asked to stop.
    HANDLE GoEvent() const { return m_hGo.get(); }
    // Dialog: the user paused the run (the Pause button) or lets it go on.
    void SetUserPaused(bool paused);
    // Dialog: the question whether to stop is open, or closed. While it is
    // open the tool waits, so that what it says stays true until answered.
    void SetAsking(bool asking);
    bool Asking() const { return m_bAsking.load(); }
    // Either of the two: the run waits for the user.
    bool Paused() const { return m_bUserPaused.load() || m_bAsking.load(); }
    // Runner: the tool's work is done or the tool has ended: nothing is to
    // wait any more (a tool held in its last pause would never end).
    void ReleasePauses();

    // Dialog: the user chose to stop the tool. True when it still runs and
    // has been told to stop; the runner then sends the dialog its word once
    // the tool has ended. False when the run is over already.
    bool StopTool();

    // Dialog: closes the gate; while the runner is inside, waits for it and
    // meanwhile delivers the messages it sends to this thread's windows.
    void CloseGateServingSentMessages();

private:
    // Sets or resets the go event by the two flags.
    void ApplyPauses();

    win::Handle m_hLeftGate;
    win::Handle m_hStop;
    win::Handle m_hGo;
    std::atomic<bool> m_bUserPaused{false};
    std::atomic<bool> m_bAsking{false};
    keelwin::RelayGate m_gate;
    keelwin::RunControl m_control;
};
