#pragma once
// The progress shown on the program's taskbar button (ITaskbarList3), so
// that a run can be followed, and two runs told apart, without the dialog in
// view. Every call is allowed to fail: without the taskbar list (older
// systems, some desktops) the button simply shows nothing. Lives on the
// dialog's thread, in its COM apartment.
#include "framework/Handles.h"
#include "logic/ProgressBar.h"

#include <shobjidl.h>

class TaskbarButton {
public:
    explicit TaskbarButton(HWND window);

    void Show(const keelwin::TaskbarState& state);

private:
    HWND window_;
    win::ComObject<ITaskbarList3> list_;
};
