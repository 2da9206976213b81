#pragma once
// The gate between the tool runner and the progress dialog's controls. The
// runner passes through the gate for every change it makes to the controls;
// the dialog closes the gate when it is being destroyed. Once Close()
// returns, the runner is not inside and never enters again, so it cannot
// touch a control that is gone.
//
// No lock is held across the runner's changes: they are messages sent to
// the dialog's thread, which a lock would deadlock. Instead Close() waits,
// only while the runner is inside, through a wait function that the caller
// provides and that must keep serving the messages the runner sends.
#include <atomic>
#include <functional>

namespace keelwin {

class RelayGate {
public:
    // wake is called (on the runner's thread) when the runner leaves the
    // gate while Close() waits for it; it must release that wait even when
    // it comes before the wait has begun (an event, a semaphore).
    explicit RelayGate(std::function<void()> wake);

    // Runner: true when the controls are there and may be changed until
    // Leave(); false once the gate is closed (then no Leave()).
    bool Enter();
    void Leave();

    // Dialog: closes the gate. When the runner is inside, calls wait, which
    // returns once wake has been called.
    void Close(const std::function<void()>& wait);

    bool IsClosed() const;

private:
    enum State : int { Open, Inside, ClosingWhileInside, Closed };
    std::atomic<int> state_{Open};
    std::function<void()> wake_;
};

}  // namespace keelwin
