#include "framework/CString.h"

#include "framework/Module.h"

BOOL CString::LoadString(UINT id) {
    // With a zero buffer size the call hands out a pointer into the resource
    // itself, so strings of any length load whole.
    const wchar_t* text = nullptr;
    const int length = ::LoadStringW(AfxGetInstanceHandle(), id, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || text == nullptr) {
        clear();
        return FALSE;
    }
    assign(text, static_cast<std::size_t>(length));
    return TRUE;
}
