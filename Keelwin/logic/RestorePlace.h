#pragma once
// Where a restore puts the file it gives back, which is no longer encrypted:
// beside the share folder it was started from, unless that is a place where
// the file would leave the user's hands at once (a removable drive, which
// goes wherever the drive goes, or a folder a sync client uploads); then the
// user is asked first, and offered the Documents folder. The judgement is
// portable: the system's facts (the drive's type, the synced folders it
// names, the Documents folder) come from the caller.
#include "logic/Box.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keelwin {

// Whether path is folder itself or lies inside it: whole names only
// ("C:\Sync" does not hold "C:\Sync2"), "/" and "\" alike, letters compared
// without regard to ASCII case (the caller folds the rest alike on both
// sides), a closing separator ignored.
bool IsWithin(std::u16string_view path, std::u16string_view folder);

// Why a folder is no place for the restored file.
enum class Exposure {
    None,       // a folder on this computer that nothing uploads
    Removable,  // on a removable drive
    Synced,     // inside a folder that a sync client uploads
};

struct PlaceJudgement {
    Exposure exposure = Exposure::None;
    // Removable: the drive's root; Synced: the synced folder that holds it.
    std::u16string where;
};

// The judgement of a folder: its drive's root and whether that drive is
// removable, and the folders the system names as uploaded by a sync client.
// Synced goes before Removable: it says more of what would happen.
PlaceJudgement JudgePlace(std::u16string_view folder, std::u16string_view driveRoot, bool removable,
                          const std::vector<std::u16string>& syncedFolders);

// The question before a restore whose file would be written into an exposed
// folder: why that folder is no good place, and the choices (restore to
// Documents, where documents is given and is itself no exposed place; to a
// folder chosen; here all the same; or not at all).
Box ExposedPlaceQuestion(std::u16string_view fileName, const PlaceJudgement& judgement,
                         const std::optional<std::u16string>& documents);

// The folder dialog's title when it asks where to restore the named file.
std::u16string RestoreToPickerTitle(std::u16string_view fileName);

}  // namespace keelwin
