#pragma once
// The gate between the tool runner and the progress dialog's controls. The
// runner's threads (the one that relays the tool's output and the one that
// reads its progress) pass through the gate for every change they make to
// the controls; the dialog closes the gate when it is being destroyed. Once
// Close() returns, no thread is inside and none enters again, so none can
// touch a control that is gone.
//
// No lock is held across the runner's changes: they are messages sent to
// the dialog's thread, which a lock would deadlock. Instead Close() waits,
// only while a thread is inside, through a wait function that the caller
// provides and that must keep serving the messages the runner sends.
#include <atomic>
#include <functional>

namespace keelwin {

class RelayGate {
public:
    // wake is called (on a runner's thread) when the last thread inside
    // leaves the gate while Close() waits; it must release that wait even
    // when it comes before the wait has begun (an event, a semaphore).
    explicit RelayGate(std::function<void()> wake);

    // Runner: true when the controls are there and may be changed until
    // Leave(); false once the gate is closed (then no Leave()). Several
    // threads may be inside at once.
    bool Enter();
    void Leave();

    // Dialog: closes the gate. When a thread is inside, calls wait, which
    // returns once wake has been called.
    void Close(const std::function<void()>& wait);

    bool IsClosed() const;

private:
    // The closed flag, and below it the number of threads inside.
    static constexpr unsigned kClosed = 0x80000000u;
    std::atomic<unsigned> state_{0};
    std::function<void()> wake_;
};

}  // namespace keelwin
