#pragma once
// The boxes a run shows over the progress dialog: owned by it, captioned with
// the product's name, a heading and the text below it, and for a box that
// names a folder an "Open folder" choice, which opens it in the system's
// file manager; a box that offers a repair has a "Repair" choice, and one
// that offers another share folder a "Find another share folder…" choice;
// a question before a restore offers where to put the file; a question of
// two answers names each by what it does.
#include "logic/Box.h"

#include <windows.h>

#include <string>

// Ok: the box was read, or a question closed without a choice (Cancel, or
// the answer that keeps things as they are). Act: a two-answer question's
// answer that does what it asks about.
enum class BoxChoice {
    Ok,
    OpenFolder,
    Repair,
    FindAnotherShare,
    RestoreToDocuments,
    RestoreTo,
    RestoreHere,
    Replace,
    ProtectAgain,
    RebuildElsewhere,
    Act,
};

// The command of a two-answer question's safe answer (keelwin::Box::keep):
// sent to the box, it closes it as that answer does. It is Cancel's, so
// that Esc and the close button answer so too.
constexpr int kKeepButton = IDCANCEL;

// Shows the box over the owner and waits for it; the user's choice.
BoxChoice ShowBox(HWND owner, const keelwin::Box& box);

// Opens the folder in the system's file manager; false when the system could
// not (the box that offered it has gone; nothing more is said).
bool OpenFolder(const std::wstring& folder);
