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

class RunnerLink {
public:
    RunnerLink();

    keelwin::RelayGate& Gate() { return m_gate; }
    keelwin::RunControl& Control() { return m_control; }

    // The manual-reset event that the share tool watches (VESKSTOP): made
    // inheritable, so that the tool gets it; set only to stop the tool.
    HANDLE StopEvent() const { return m_hStop.get(); }

    // Dialog: the user chose to stop the tool. True when it still runs and
    // has been told to stop; the runner then sends the dialog its word once
    // the tool has ended. False when the run is over already.
    bool StopTool();

    // Dialog: closes the gate; while the runner is inside, waits for it and
    // meanwhile delivers the messages it sends to this thread's windows.
    void CloseGateServingSentMessages();

private:
    win::Handle m_hLeftGate;
    win::Handle m_hStop;
    keelwin::RelayGate m_gate;
    keelwin::RunControl m_control;
};
