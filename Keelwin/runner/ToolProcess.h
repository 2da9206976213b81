#pragma once
// The share tool as a child process: the pipes it writes into, the folder
// and the environment it starts with, and what it writes. Its output and
// error go into one pipe; its input is a pipe that nothing is ever written
// into; its progress reports go into a third, the channel that only the
// front-end opens. The front-end's own current folder and environment are
// never changed for it: both are given to CreateProcessW.
#include "framework/Handles.h"
#include "logic/EnvironmentBlock.h"

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ToolProcess {
public:
    // Makes the three pipes, with only the tool's ends inheritable, and the
    // environment the tool starts with: the front-end's own, changed by
    // `variables` and by the three channels (VESKPROGRESS, the progress
    // pipe's write end; VESKSTOP, the event that asks the tool to stop;
    // VESKPAUSE, the event it works under, reset to pause it). 0, or the
    // error of the call that failed, which the user has been shown in a box
    // over owner.
    DWORD Prepare(const std::vector<keelwin::VariableChange>& variables, HANDLE stopEvent, HANDLE goEvent,
                  HWND owner);

    // Starts the tool in the folder (a full path that fits as a current
    // folder), without a console window of its own: it is a console program
    // whose output goes into the pipe. FALSE, with the last error set, when
    // it could not be started.
    BOOL Start(const std::wstring& toolPath, const std::wstring& folder);

    // Reads the progress channel on a thread of its own and hands every
    // report that moves the run on to `report`, until the tool closes the
    // channel or `report` returns false. Without the thread, nothing is
    // reported.
    void WatchProgress(std::function<bool(int permille)> report);

    // Waits for the next piece of the tool's output; empty once the tool
    // has closed its output. Valid until the next call.
    std::string_view ReadOutput();

    // Waits for the tool to end and for the last report of its progress to
    // have been handed on; its exit code.
    DWORD WaitForEnd();

private:
    win::Pipe output_, input_, progress_;
    std::u16string environment_;
    win::Handle process_;
    win::Handle watcher_;
    // Each read of the output, and nothing else.
    std::vector<char> outputBuffer_ = std::vector<char>(4096);
};
