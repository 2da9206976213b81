#include "RunControl.h"

#include <utility>

namespace keelwin {

bool RunControl::BeginRun(std::u16string question) {
    int expected = state_.load();
    if (expected != NotStarted && expected != Ended) return false;
    // Written before the state says Running, which is what lets the dialog
    // read it.
    question_ = std::move(question);
    return state_.compare_exchange_strong(expected, Running);
}

bool RunControl::EndRun() { return state_.exchange(Ended) == Stopping; }

RunControl::Closing RunControl::Close() {
    int seen = state_.load();
    for (;;) {
        switch (seen) {
        case NotStarted:
        case Ended:
            if (state_.compare_exchange_weak(seen, Abandoned)) return Closing::Now;
            break;
        case Running:
            return Closing::Ask;
        case Stopping:
            return Closing::Wait;
        default:
            return Closing::Now;
        }
    }
}

bool RunControl::RequestStop() {
    int expected = Running;
    return state_.compare_exchange_strong(expected, Stopping);
}

}  // namespace keelwin
