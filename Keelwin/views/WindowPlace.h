#pragma once
// Where a run's window opens: centred, as it is made, unless a window of
// another run stands there already; then one caption's height down and to
// the right of it, and on, so that two runs at once never open exactly on
// top of each other and each can be seen. A run's windows are marked, so
// that the others can tell them.
#include <windows.h>

// Marks the window as a run's and moves it off any other run's window at
// the same place. Call once it is placed as it would open.
void PlaceApartFromOtherRuns(HWND window);
