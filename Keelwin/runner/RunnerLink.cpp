#include "runner/RunnerLink.h"

namespace {

HANDLE InheritableEvent(BOOL set) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateEventW(&inherit, TRUE, set, nullptr);
}

}  // namespace

RunnerLink::RunnerLink()
    : m_hLeftGate(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_hStop(InheritableEvent(FALSE)),
      m_hGo(InheritableEvent(TRUE)),
      m_gate([this] { SetEvent(m_hLeftGate.get()); }) {}

void RunnerLink::SetUserPaused(bool paused) {
    m_bUserPaused.store(paused);
    ApplyPauses();
}

void RunnerLink::SetAsking(bool asking) {
    m_bAsking.store(asking);
    ApplyPauses();
}

void RunnerLink::ReleasePauses() {
    m_bUserPaused.store(false);
    SetEvent(m_hGo.get());
}

void RunnerLink::ApplyPauses() {
    if (Paused()) ResetEvent(m_hGo.get());
    else SetEvent(m_hGo.get());
}

bool RunnerLink::StopTool() {
    if (!m_control.RequestStop()) return false;
    SetEvent(m_hStop.get());
    return true;
}

void RunnerLink::CloseGateServingSentMessages() {
    m_gate.Close([this] {
        const HANDLE leftGate = m_hLeftGate.get();
        for (;;) {
            const DWORD woken =
                MsgWaitForMultipleObjectsEx(1, &leftGate, INFINITE, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
            if (woken != WAIT_OBJECT_0 + 1) return;
            // Delivers the messages sent to this thread's windows.
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    });
}
