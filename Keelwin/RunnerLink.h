#pragma once
// What the progress dialog and its tool runner share: the gate that the
// runner passes for every change to the dialog's controls, and the event by
// which the runner tells a dialog that waits to close that it has left the
// gate. Held by both; gone when the later of the two lets go.
#include "RelayGate.h"
#include "framework/Handles.h"

class RunnerLink {
public:
    RunnerLink();

    keelwin::RelayGate& Gate() { return m_gate; }

    // Dialog: closes the gate; while the runner is inside, waits for it and
    // meanwhile delivers the messages it sends to this thread's windows.
    void CloseGateServingSentMessages();

private:
    win::Handle m_hLeftGate;
    keelwin::RelayGate m_gate;
};
