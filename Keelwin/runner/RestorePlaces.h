#pragma once
// What the system says about a folder a restore would write into: whether
// its drive is removable, and which of the user's folders a sync client
// uploads; and where the user's Documents folder is. The judgement itself is
// keelwin::JudgePlace.
#include "logic/RestorePlace.h"

#include <optional>
#include <string>
#include <vector>

// The folders the system names as uploaded by a sync client for this user:
// the ones the environment names (OneDrive, OneDriveConsumer,
// OneDriveCommercial), each account folder OneDrive records, and every sync
// root registered with the shell for this user. Never guessed from words in
// a path.
std::vector<std::u16string> SyncedFolders();

// The folder's judgement: synced, on a removable drive, or neither.
keelwin::PlaceJudgement JudgeFolder(const std::wstring& folder);

// The user's Documents folder, when it is there and is itself no exposed
// place (it may be inside a synced folder: then it is not offered).
std::optional<std::wstring> SafeDocumentsFolder();
// The user's own folder (C:\Users\NAME), on the same terms.
std::optional<std::wstring> SafeProfileFolder();
