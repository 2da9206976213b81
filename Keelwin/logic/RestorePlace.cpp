/*
 * Judges whether a folder would expose a restored file and words the question that follows.
 * JudgePlace tests the folder against each synced folder with IsWithin and falls back on the
 * drive's type; ExposedPlaceQuestion turns that judgement into a box with its choices. Paths are
 * compared as text, without asking the system.
 */
#include "logic/RestorePlace.h"

#include "logic/AsciiCase.h"

namespace keelwin {

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

char16_t Folded(char16_t c) { return c == u'/' ? u'\\' : UpperAscii(c); }

// Turns "C:\" into "C:", so that a drive's root is followed by a separator in the paths below it,
// like any other folder.
std::u16string_view WithoutClosingSeparators(std::u16string_view path) {
    while (!path.empty() && IsSeparator(path.back())) path.remove_suffix(1);
    return path;
}

}  // namespace

bool IsWithin(std::u16string_view path, std::u16string_view folder) {
    path = WithoutClosingSeparators(path);
    folder = WithoutClosingSeparators(folder);
    // An empty folder would otherwise match every path, and the size check keeps the loop's
    // indexing of path in range.
    if (folder.empty() || path.size() < folder.size()) return false;
    for (std::size_t i = 0; i < folder.size(); ++i)
        if (Folded(path[i]) != Folded(folder[i])) return false;
    // For the folder "C:\Sync" the character at index 7 decides: a separator in "C:\Sync\a", but
    // "2" in "C:\Sync2".
    return path.size() == folder.size() || IsSeparator(path[folder.size()]);
}

PlaceJudgement JudgePlace(std::u16string_view folder, std::u16string_view driveRoot, bool removable,
                          const std::vector<std::u16string>& syncedFolders) {
    // The innermost synced folder that holds it is the one the user knows
    // it by.
    const std::u16string* holder = nullptr;
    // Folders that all hold the same path lie inside one another, so the longest is the innermost.
    for (const std::u16string& synced : syncedFolders)
        if (IsWithin(folder, synced) && (holder == nullptr || synced.size() > holder->size())) holder = &synced;
    if (holder != nullptr) return {Exposure::Synced, *holder};
    if (removable) return {Exposure::Removable, std::u16string(driveRoot)};
    return {};
}

// Call this only for an exposed place: any exposure other than Synced gets the removable drive's
// words.
Box ExposedPlaceQuestion(std::u16string_view fileName, const PlaceJudgement& judgement,
                         const std::optional<std::u16string>& documents) {
    const std::u16string name(fileName);
    Box box{Severity::Warning, u"Where should " + name + u" be restored?", {}, {}};
    box.body = judgement.exposure == Exposure::Synced
                   ? u"The share folder is in a folder that is uploaded to the cloud (" + judgement.where + u"): " +
                         name + u" would be uploaded as soon as it is written, no longer encrypted."
                   : u"The share folder is on a removable drive (" + judgement.where + u"): " + name +
                         u" would be written there no longer encrypted, readable by whoever has the drive.";
    if (documents) {
        box.body += u"\nRestore it to your Documents folder (" + *documents + u"), or choose another folder.";
        box.offersDocuments = *documents;
    } else {
        box.body += u"\nChoose a folder on this computer that nothing uploads.";
    }
    // These two choices stand whether or not a Documents folder can be offered.
    box.offersRestoreTo = true;
    box.offersRestoreHere = true;
    return box;
}

std::u16string RestoreToPickerTitle(std::u16string_view fileName) {
    return u"Choose the folder to restore " + std::u16string(fileName) + u" into";
}

}  // namespace keelwin
