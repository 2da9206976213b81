#pragma once
// A text value of the registry, read whole.
#include <windows.h>

#include <string>

// The named value's text (nullptr or "": the key's default value), as long
// as the registry says it is: asked for its size first, and again should it
// have grown in between. The system's status.
LSTATUS ReadRegistryText(HKEY key, const wchar_t* name, std::wstring& text);
