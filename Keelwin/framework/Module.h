#pragma once
// The program's module: the instance handle that the system hands to
// wWinMain. Dialog templates, strings and icons are loaded from it.
#include <windows.h>

// Called once, by wWinMain, before anything is loaded.
void AfxSetInstanceHandle(HINSTANCE hInstance);
HINSTANCE AfxGetInstanceHandle();
