#include "runner/RestorePlaces.h"

#include "framework/Handles.h"
#include "framework/WideText.h"
#include "runner/RegistryText.h"

#include <knownfolders.h>
#include <sddl.h>
#include <shlobj.h>

#include <array>

namespace {

// The text of an environment variable of this process; empty when unset.
std::wstring Variable(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    value.resize(length < size ? length : 0);
    return value;
}

// The names of a key's subkeys.
std::vector<std::wstring> SubkeysOf(HKEY key) {
    std::vector<std::wstring> names;
    for (DWORD i = 0;; ++i) {
        std::array<wchar_t, 256> name{};
        DWORD length = static_cast<DWORD>(name.size());
        if (RegEnumKeyExW(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name.data(), length);
    }
    return names;
}

// The value named in each subkey of the key (under its further subkey, when
// one is given) that has it.
void ValuesOfSubkeys(HKEY root, const wchar_t* keyName, const wchar_t* under, const std::wstring& valueName,
                     std::vector<std::u16string>& into) {
    win::RegistryKey key;
    if (RegOpenKeyExW(root, keyName, 0, KEY_READ, key.put()) != ERROR_SUCCESS) return;
    for (const std::wstring& subkey : SubkeysOf(key.get())) {
        win::RegistryKey sub;
        const std::wstring name = under == nullptr ? subkey : subkey + L"\\" + under;
        if (RegOpenKeyExW(key.get(), name.c_str(), 0, KEY_READ, sub.put()) != ERROR_SUCCESS) continue;
        std::wstring text;
        if (ReadRegistryText(sub.get(), valueName.c_str(), text) == ERROR_SUCCESS && !text.empty())
            into.push_back(ToU16(text));
    }
}

// This user's security identifier as text ("S-1-5-21-…"), by which the
// shell's sync roots are recorded; empty when it cannot be had.
std::wstring UserSid() {
    win::Handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
    DWORD bytes = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &bytes);
    if (bytes == 0) return {};
    std::vector<unsigned char> buffer(bytes);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), bytes, &bytes)) return {};
    win::LocalMemory<wchar_t> text;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, text.put())) return {};
    return text.get();
}

// The root of the volume that holds the folder ("E:\", or a mount point).
std::wstring DriveRootOf(const std::wstring& folder) {
    std::array<wchar_t, MAX_PATH + 1> root{};
    if (!GetVolumePathNameW(folder.c_str(), root.data(), static_cast<DWORD>(root.size()))) return {};
    return root.data();
}

}  // namespace

std::vector<std::u16string> SyncedFolders() {
    std::vector<std::u16string> folders;
    for (const wchar_t* name : {L"OneDrive", L"OneDriveConsumer", L"OneDriveCommercial"})
        if (const std::wstring value = Variable(name); !value.empty()) folders.push_back(ToU16(value));
    ValuesOfSubkeys(HKEY_CURRENT_USER, L"Software\\Microsoft\\OneDrive\\Accounts", nullptr, L"UserFolder", folders);
    if (const std::wstring sid = UserSid(); !sid.empty())
        ValuesOfSubkeys(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\SyncRootManager",
                        L"UserSyncRoots", sid, folders);
    return folders;
}

keelwin::PlaceJudgement JudgeFolder(const std::wstring& folder) {
    const std::wstring root = DriveRootOf(folder);
    const bool removable = !root.empty() && GetDriveTypeW(root.c_str()) == DRIVE_REMOVABLE;
    return keelwin::JudgePlace(ToU16(folder), ToU16(root), removable, SyncedFolders());
}

namespace {

// A known folder of the user's, when it is there and no exposed place.
std::optional<std::wstring> SafeKnownFolder(REFKNOWNFOLDERID id) {
    win::CoTaskMemory<wchar_t> path;
    if (FAILED(SHGetKnownFolderPath(id, 0, nullptr, path.put())) || !path) return std::nullopt;
    const std::wstring folder = path.get();
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return std::nullopt;
    if (JudgeFolder(folder).exposure != keelwin::Exposure::None) return std::nullopt;
    return folder;
}

}  // namespace

std::optional<std::wstring> SafeDocumentsFolder() { return SafeKnownFolder(FOLDERID_Documents); }

std::optional<std::wstring> SafeProfileFolder() { return SafeKnownFolder(FOLDERID_Profile); }
