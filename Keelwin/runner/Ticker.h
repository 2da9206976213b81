#pragma once
// A clock for the run's times: a thread that calls tick every interval until
// it is stopped (on going) or tick returns false (the dialog has gone). The
// tool's reports come only while data passes; the elapsed time must move on
// through its pauses as well.
#include "framework/Handles.h"

#include <windows.h>

#include <functional>

class Ticker {
public:
    Ticker(std::function<bool()> tick, DWORD intervalMilliseconds);
    Ticker(const Ticker&) = delete;
    Ticker& operator=(const Ticker&) = delete;
    // Stops the thread and waits for it.
    ~Ticker();

private:
    static DWORD WINAPI Run(LPVOID self);

    std::function<bool()> tick_;
    DWORD interval_;
    win::Handle stop_;
    win::Handle thread_;
};
