/*
 * Marks the window with a property, collects the top-left corners of the other top-level windows
 * that carry it, and steps the window diagonally until its corner equals none of them.
 */
#include "views/WindowPlace.h"

#include <vector>

namespace {

// The mark a run's windows carry, in every process of the program.
constexpr const wchar_t* kRunWindow = L"Tessaron.RunWindow";

struct Others {
    HWND self;
    std::vector<POINT> corners;
};

BOOL CALLBACK CollectRunWindows(HWND window, LPARAM param) {
    auto* others = reinterpret_cast<Others*>(param);
    RECT r{};
    // The window itself is already marked by now; counted, its own corner would always seem taken.
    if (window != others->self && GetPropW(window, kRunWindow) != nullptr && GetWindowRect(window, &r))
        others->corners.push_back({r.left, r.top});
    return TRUE;
}

}  // namespace

void PlaceApartFromOtherRuns(HWND window) {
    // The value only has to be non-null, as GetPropW gives null for an unmarked window.
    SetPropW(window, kRunWindow, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(1)));
    Others others{window, {}};
    EnumWindows(CollectRunWindows, reinterpret_cast<LPARAM>(&others));
    RECT r{};
    if (!GetWindowRect(window, &r)) return;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    const bool onMonitor = GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor) != FALSE;
    // With a step of 27 and corners taken at (100,100) and (127,127), a window at (100,100) ends
    // at (154,154).
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYSIZEFRAME);
    POINT at{r.left, r.top};
    // Starting again at the top left can revisit taken corners, so the count ends the search.
    for (int moved = 0; moved < 32; ++moved) {
        bool taken = false;
        for (const POINT& corner : others.corners) taken = taken || (corner.x == at.x && corner.y == at.y);
        if (!taken) break;
        at.x += step;
        at.y += step;
        // Off the work area's foot or right edge, it starts again at its top
        // left.
        if (onMonitor && (at.y + (r.bottom - r.top) > monitor.rcWork.bottom || at.x + (r.right - r.left) > monitor.rcWork.right))
            at = {monitor.rcWork.left, monitor.rcWork.top};
    }
    if (at.x != r.left || at.y != r.top) SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
