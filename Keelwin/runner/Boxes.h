#pragma once
// The boxes a run shows over the progress dialog: owned by it, captioned with
// the product's name, a heading and the text below it, and for a box that
// names a folder an "Open folder" choice, which opens it in the system's
// file manager.
#include "Box.h"

#include <windows.h>

#include <string>

// Shows the box over the owner and waits for it; true when the user chose
// "Open folder".
bool ShowBox(HWND owner, const keelwin::Box& box);

// Opens the folder in the system's file manager; false when the system could
// not (the box that offered it has gone; nothing more is said).
bool OpenFolder(const std::wstring& folder);
