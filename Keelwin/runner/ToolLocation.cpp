/*
 * Looks up the tool's folder in the registry under two keys in turn; a failure is shown to the
 * user right here, so callers only pass the error number on.
 */
#include "runner/ToolLocation.h"

#include "framework/Handles.h"
#include "framework/WideText.h"
#include "runner/RegistryText.h"
#include "views/ErrorBox.h"

namespace {

constexpr wchar_t kFirstKey[] = L"SOFTWARE\\Orvane Inc.\\Tessaron";
constexpr wchar_t kSecondKey[] = L"SOFTWARE\\WOW6432Node\\Orvane Inc.\\Tessaron";
constexpr wchar_t kRootName[] = L"HKEY_LOCAL_MACHINE\\";
constexpr wchar_t kValueName[] = L"InstallPath";

// The empty path, not the number, is what RunTool tests for failure.
ToolLocation Failed(HWND owner, LSTATUS status, const wchar_t* call, const std::wstring& what) {
    return {{}, ReportProblem(owner, keelwin::Problem::ToolNotRegistered, what, call, static_cast<DWORD>(status))};
}

}  // namespace

ToolLocation FindShareTool(HWND owner) {
    win::RegistryKey key;
    // Follows the key that was opened, so that a box about the value names the right one.
    const wchar_t* keyName = kFirstKey;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFirstKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS) {
        keyName = kSecondKey;
        const LSTATUS second = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSecondKey, 0, KEY_READ, key.put());
        // The first key is the one the installer writes: named in the box.
        if (second != ERROR_SUCCESS) return Failed(owner, second, L"RegOpenKeyEx", std::wstring(kRootName) + kFirstKey);
    }
    std::wstring installPath;
    const LSTATUS read = ReadRegistryText(key.get(), kValueName, installPath);
    key.reset();
    if (read != ERROR_SUCCESS)
        return Failed(owner, read, L"RegQueryValueEx", std::wstring(kRootName) + keyName + L"\\" + kValueName);
    // With C:\Tools as the value this gives C:\Tools\Duonel.exe; whether that file exists is not
    // checked here.
    return {installPath + L"\\Duonel.exe", 0};
}
