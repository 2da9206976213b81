#include "runner/Ticker.h"

#include <utility>

Ticker::Ticker(std::function<bool()> tick, DWORD intervalMilliseconds)
    : tick_(std::move(tick)), interval_(intervalMilliseconds), stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    // Without the event the thread could not be stopped: then no clock.
    if (stop_) thread_.reset(CreateThread(nullptr, 0, Run, this, 0, nullptr));
}

Ticker::~Ticker() {
    if (!thread_) return;
    SetEvent(stop_.get());
    WaitForSingleObject(thread_.get(), INFINITE);
}

DWORD WINAPI Ticker::Run(LPVOID self) {
    auto* ticker = static_cast<Ticker*>(self);
    while (WaitForSingleObject(ticker->stop_.get(), ticker->interval_) == WAIT_TIMEOUT)
        if (!ticker->tick_()) break;
    return 0;
}
