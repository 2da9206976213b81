#include "runner/RegistryText.h"

#include <cwchar>

LSTATUS ReadRegistryText(HKEY key, const wchar_t* name, std::wstring& text) {
    DWORD bytes = 0;
    LSTATUS status = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &bytes);
    while (status == ERROR_SUCCESS) {
        // Room for an odd last byte, and for a zero the value may lack.
        std::wstring value((bytes + sizeof(wchar_t) - 1) / sizeof(wchar_t) + 1, L'\0');
        DWORD got = bytes;
        status = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value.data()), &got);
        if (status == ERROR_MORE_DATA) {
            bytes = got;
            status = ERROR_SUCCESS;
            continue;
        }
        if (status != ERROR_SUCCESS) break;
        // The value need not end with a zero character.
        value.resize(wcsnlen(value.c_str(), got / sizeof(wchar_t)));
        text = std::move(value);
        break;
    }
    return status;
}
