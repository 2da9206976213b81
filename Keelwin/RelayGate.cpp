#include "RelayGate.h"

#include <utility>

namespace keelwin {

RelayGate::RelayGate(std::function<void()> wake) : wake_(std::move(wake)) {}

bool RelayGate::Enter() {
    int expected = Open;
    return state_.compare_exchange_strong(expected, Inside);
}

void RelayGate::Leave() {
    int expected = Inside;
    if (state_.compare_exchange_strong(expected, Open)) return;
    // The dialog began closing while we were inside and waits for us.
    state_.store(Closed);
    wake_();
}

void RelayGate::Close(const std::function<void()>& wait) {
    int seen = state_.load();
    for (;;) {
        switch (seen) {
        case Open:
            if (state_.compare_exchange_weak(seen, Closed)) return;
            break;
        case Inside:
            if (state_.compare_exchange_weak(seen, ClosingWhileInside)) {
                wait();
                return;
            }
            break;
        default:
            return;  // already closed
        }
    }
}

bool RelayGate::IsClosed() const {
    const int s = state_.load();
    return s == Closed || s == ClosingWhileInside;
}

}  // namespace keelwin
