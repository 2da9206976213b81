#include "runner/ToolLocation.h"

#include "framework/Handles.h"
#include "framework/WideText.h"
#include "views/ErrorBox.h"

#include <cwchar>

namespace {

constexpr wchar_t kFirstKey[] = L"SOFTWARE\\Orvane Inc.\\Tessaron";
constexpr wchar_t kSecondKey[] = L"SOFTWARE\\WOW6432Node\\Orvane Inc.\\Tessaron";
constexpr wchar_t kRootName[] = L"HKEY_LOCAL_MACHINE\\";
constexpr wchar_t kValueName[] = L"InstallPath";

ToolLocation Failed(HWND owner, LSTATUS status, const wchar_t* call, const std::wstring& what) {
    return {{}, ReportProblem(owner, keelwin::Problem::ToolNotRegistered, what, call, static_cast<DWORD>(status))};
}

// The value's text, as long as the registry says it is: asked for its size
// first, and again should it have grown in between.
LSTATUS ReadText(HKEY key, std::wstring& text) {
    DWORD bytes = 0;
    LSTATUS status = RegQueryValueExW(key, kValueName, nullptr, nullptr, nullptr, &bytes);
    while (status == ERROR_SUCCESS) {
        // Room for an odd last byte, and for a zero the value may lack.
        std::wstring value((bytes + sizeof(wchar_t) - 1) / sizeof(wchar_t) + 1, L'\0');
        DWORD got = bytes;
        status = RegQueryValueExW(key, kValueName, nullptr, nullptr, reinterpret_cast<BYTE*>(value.data()), &got);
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

}  // namespace

ToolLocation FindShareTool(HWND owner) {
    win::RegistryKey key;
    const wchar_t* keyName = kFirstKey;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFirstKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS) {
        keyName = kSecondKey;
        const LSTATUS second = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSecondKey, 0, KEY_READ, key.put());
        // The first key is the one the installer writes: named in the box.
        if (second != ERROR_SUCCESS) return Failed(owner, second, L"RegOpenKeyEx", std::wstring(kRootName) + kFirstKey);
    }
    std::wstring installPath;
    const LSTATUS read = ReadText(key.get(), installPath);
    key.reset();
    if (read != ERROR_SUCCESS)
        return Failed(owner, read, L"RegQueryValueEx", std::wstring(kRootName) + keyName + L"\\" + kValueName);
    return {installPath + L"\\Duonel.exe", 0};
}
