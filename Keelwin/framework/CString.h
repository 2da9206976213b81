#pragma once
// The front-end's string: a wide string that can load itself from the
// program's string table.
#include <windows.h>

#include <string>

class CString : public std::wstring {
public:
    using std::wstring::wstring;
    CString() = default;

    // Loads string resource id; FALSE (and an empty string) when there is
    // none.
    BOOL LoadString(UINT id);
    BOOL IsEmpty() const { return empty(); }
    operator LPCWSTR() const { return c_str(); }
};
