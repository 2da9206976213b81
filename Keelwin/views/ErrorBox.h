#pragma once
// How the runner tells the user that a run cannot begin: the box over the
// dialog that says in plain words what went wrong with which path and what
// to do, with the system's call, error number and text kept as a detail.
// The runner's thread ends with the error number it returns, and the dialog
// closes once the box has been read.
#include "logic/ErrorBoxes.h"

#include <windows.h>

#include <string>

// Shows the problem's box over the owner. call: the system call that failed
// with error (nullptr when no call did and the error number alone tells).
// Returns error.
DWORD ReportProblem(HWND owner, keelwin::Problem problem, const std::wstring& subject, LPCWSTR call, DWORD error);
