#include "logic/RelayGate.h"

#include <utility>

namespace keelwin {

RelayGate::RelayGate(std::function<void()> wake) : wake_(std::move(wake)) {}

bool RelayGate::Enter() {
    unsigned seen = state_.load();
    do {
        if (seen & kClosed) return false;
    } while (!state_.compare_exchange_weak(seen, seen + 1));
    return true;
}

void RelayGate::Leave() {
    // The last one out of a closed gate releases the dialog's wait.
    if (state_.fetch_sub(1) - 1 == kClosed) wake_();
}

void RelayGate::Close(const std::function<void()>& wait) {
    const unsigned seen = state_.fetch_or(kClosed);
    if (seen & kClosed) return;  // already closed
    if (seen != 0) wait();
}

bool RelayGate::IsClosed() const { return (state_.load() & kClosed) != 0; }

}  // namespace keelwin
