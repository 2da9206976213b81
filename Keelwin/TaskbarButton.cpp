/*
 * Shows a run's progress on a window's taskbar button. The constructor sets up the taskbar list,
 * and Show translates a state into the list's flag and percentage; without a list, Show does
 * nothing.
 */
#include "TaskbarButton.h"

TaskbarButton::TaskbarButton(HWND window) : window_(window) {
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void**>(list_.put()))))
        return;
    // HrInit must succeed before other calls on the list; letting go of it here makes Show's one
    // test cover this failure too.
    if (FAILED(list_.get()->HrInit())) list_.reset();
}

void TaskbarButton::Show(const keelwin::TaskbarState& state) {
    if (!list_) return;
    TBPFLAG flag = TBPF_NOPROGRESS;
    switch (state.flag) {
    case keelwin::TaskbarState::NoProgress: flag = TBPF_NOPROGRESS; break;
    case keelwin::TaskbarState::Indeterminate: flag = TBPF_INDETERMINATE; break;
    case keelwin::TaskbarState::Normal: flag = TBPF_NORMAL; break;
    case keelwin::TaskbarState::Error: flag = TBPF_ERROR; break;
    case keelwin::TaskbarState::Paused: flag = TBPF_PAUSED; break;
    }
    // The value first: setting it turns an empty button into a normal one.
    if (flag == TBPF_NORMAL || flag == TBPF_ERROR || flag == TBPF_PAUSED)
        list_.get()->SetProgressValue(window_, static_cast<ULONGLONG>(state.percent), 100);
    list_.get()->SetProgressState(window_, flag);
}
