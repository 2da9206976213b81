#include "logic/RunControl.h"

#include <utility>

namespace keelwin {

bool RunControl::BeginRun(Box question) {
    int expected = state_.load();
    if (expected != NotStarted && expected != Ended) return false;
    SetQuestion(std::move(question));
    return state_.compare_exchange_strong(expected, Running);
}

void RunControl::SetQuestion(Box question) {
    const std::lock_guard lock(questionLock_);
    question_ = std::move(question);
}

void RunControl::WorkDone() {
    int expected = Running;
    state_.compare_exchange_strong(expected, Finishing);
}

bool RunControl::EndRun() {
    int seen = state_.load();
    // A dialog that has closed stays closed: no further run begins.
    while (seen != Abandoned)
        if (state_.compare_exchange_weak(seen, Ended)) return seen == Stopping;
    return false;
}

RunControl::Closing RunControl::Close() {
    int seen = state_.load();
    for (;;) {
        switch (seen) {
        case NotStarted:
        case Finishing:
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

Box RunControl::Question() const {
    const std::lock_guard lock(questionLock_);
    return question_;
}

}  // namespace keelwin
