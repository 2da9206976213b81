#include "logic/RunnerTexts.h"
#include "logic/Glossary.h"
#include "logic/ShareNames.h"

namespace keelwin {

std::u16string UsageHintInLines(const share_set::Shape& shape) {
    std::u16string text(kUsageHint);
    const std::size_t comma = text.find(u", ");
    if (comma != std::u16string::npos) text.replace(comma, 2, u",\r\n");
    text += u",\r\nor choose Check with Tessaron to check its shares.\r\n"
            u"\r\n"
            u"From a command line:\r\n"
            u"Tessaron.exe <file>\r\n"
            u"Tessaron.exe <share folder> [/with <folder>]...\r\n"
            u"Tessaron.exe /restore-to <share folder> [/with <folder>]...\r\n"
            u"Tessaron.exe /check <share folder> [/with <folder>]...\r\n"
            u"Tessaron.exe /repair <share folder> [/with <folder>]...\r\n"
            u"Tessaron.exe /places <file> [/to <folder>]...\r\n"
            u"/with: the folder of another share (on another drive, say)\r\n"
            u"/to: the place of a share folder (up to ";
    text += words::Count(shape.shares);
    text += u", in order)";
    return text;
}

namespace {

// What stopping leaves, as the button that stops says it.
std::u16string StopAction(StopLeaves leaves) {
    switch (leaves) {
    case StopLeaves::FoldersRemoved:
    case StopLeaves::NewSetRemoved: return u"Stop and remove what was written";
    case StopLeaves::SharesUnchecked: return u"Stop and keep the share folders unchecked";
    case StopLeaves::RepairUnchecked: return u"Stop and keep the rebuilt shares unchecked";
    case StopLeaves::NothingWritten:
    case StopLeaves::CheckWritesNothing:
    case StopLeaves::NoSharePlaced:
    case StopLeaves::WorkDone: break;
    }
    return u"Stop";
}

}  // namespace

Box StopQuestion(messages::Operation operation, std::u16string_view fileName, StopLeaves leaves) {
    std::u16string heading(messages::rowOf(operation).stillDoing);
    heading += fileName;
    // "Stop it?" stays on one line however the box wraps the file's name.
    heading += u". Stop\u00a0it?";
    std::u16string text;
    switch (leaves) {
    case StopLeaves::FoldersRemoved:
        text += u"\nThe share folders made so far will be removed; ";
        text += fileName;
        text += u" itself stays as it is.";
        break;
    case StopLeaves::NewSetRemoved:
        text += u"\nThe new share folders made so far will be removed; the earlier protection of ";
        text += fileName;
        text += u" stays as it was.";
        break;
    case StopLeaves::SharesUnchecked:
        text += u"\nIts shares are written, but not every pair of them is checked yet: the share folders stay, "
                u"unchecked.";
        break;
    case StopLeaves::NothingWritten:
        text += u"\nNothing will be written, and a file already named ";
        text += fileName;
        text += u" stays as it is.";
        break;
    case StopLeaves::CheckWritesNothing: text += u"\nA check writes nothing."; break;
    case StopLeaves::NoSharePlaced:
        text += u"\nNo rebuilt share has been placed yet: every share stays as it is.";
        break;
    case StopLeaves::RepairUnchecked:
        text += u"\nThe rebuilt shares are placed, but not every pair of shares is checked yet: they stay, "
                u"unchecked.";
        break;
    case StopLeaves::WorkDone: break;
    }
    Box box{Severity::Warning, heading, text.empty() ? text : text.substr(1), {}};
    box.act = StopAction(leaves);
    box.keep = u"Keep going";
    return box;
}

std::u16string CancelHint(StopLeaves leaves, std::u16string_view fileName) {
    switch (leaves) {
    case StopLeaves::FoldersRemoved: return u"Cancel stops and removes the share folders made so far.";
    case StopLeaves::NewSetRemoved: return u"Cancel stops and removes the new share folders; the earlier ones stay.";
    case StopLeaves::SharesUnchecked: return u"Cancel stops; the share folders stay, with not every pair checked.";
    case StopLeaves::NothingWritten: return u"Cancel stops without writing " + std::u16string(fileName) + u".";
    case StopLeaves::CheckWritesNothing: return u"Cancel stops the check, which writes nothing.";
    case StopLeaves::NoSharePlaced: return u"Cancel stops without changing any share.";
    case StopLeaves::RepairUnchecked: return u"Cancel stops; the rebuilt shares stay, with not every pair checked.";
    case StopLeaves::WorkDone: break;
    }
    return {};
}

std::u16string AnotherShareRequest(const share_set::Shape& shape, std::u16string_view fileName) {
    const int found = shape.threshold - 1;
    std::u16string text = u"Only " + words::Count(found) + (found == 1 ? u" share of " : u" shares of ");
    text += fileName;
    text += found == 1 ? u" was" : u" were";
    text += u" found here. Choose the folder of another share (for example on another drive).";
    return text;
}

std::u16string PickerTitle(std::u16string_view fileName) {
    return u"Choose the folder of another share of " + std::u16string(fileName);
}

Box NoShareThere(const share_set::Shape& shape, std::u16string_view folder, std::u16string_view fileName,
                 std::u16string_view shareFolderName) {
    std::u16string text(folder);
    if (const auto folders = SetFoldersOf(shape, shareFolderName))
        text += u"\nChoose one of its share folders (" + words::Listed(*folders, u"or") +
                u"), or the folder that holds one.";
    return Box{Severity::Warning, u"This folder holds no share of " + std::u16string(fileName), text, {}};
}

Box ReplaceQuestion(std::u16string_view fileName, std::u16string_view changed, std::u16string_view folder) {
    const std::u16string name(fileName);
    Box box{Severity::Warning,
            name + (folder.empty() ? std::u16string(u" already exists in this folder")
                                   : u" already exists in " + std::u16string(folder)),
            u"It was changed " + std::u16string(changed) + u". Replace it with the protected version, or restore the "
                                                           u"protected version into another folder?",
            {}};
    box.offersRestoreTo = true;
    box.offersReplace = true;
    return box;
}

Box ReplaceProtectionQuestion(const share_set::Shape& shape, std::u16string_view fileName, std::u16string_view made,
                              const std::vector<std::u16string>& folders) {
    const std::u16string name(fileName);
    Box box{Severity::Warning, u"Replace the earlier protection of " + name + u" with the file as it is now?", {}, {}};
    box.body = (made.empty() ? u"It was protected before" : u"It was protected on " + std::u16string(made)) +
               u", and its " + words::Count(shape.shares) + u" share folders are still there:";
    for (const std::u16string& folder : folders) box.body += u"\n" + folder;
    box.body += u"\nThe new shares take their place only once every pair of them has been checked; from then on "
                u"these share folders restore " + name + u" as it is now, no longer the earlier version.";
    box.offersReplace = true;
    box.cancelByDefault = true;
    return box;
}

Box UnfinishedProtectionQuestion(std::u16string_view fileName, const std::vector<std::u16string>& folders) {
    const std::u16string name(fileName);
    Box box{Severity::Warning, u"An earlier protection of " + name + u" did not finish", {}, {}};
    box.body = folders.size() == 1 ? u"Its share folder is still there, but holds no set that restores " + name + u":"
                                   : u"Its share folders are still there, but hold no set that restores " + name + u":";
    for (const std::u16string& folder : folders) box.body += u"\n" + folder;
    box.body += u"\nProtect again in their place replaces " + std::u16string(folders.size() == 1 ? u"it" : u"them") +
                u" with a new protection of " + name + u" as it is now; nothing in " +
                std::u16string(folders.size() == 1 ? u"it" : u"them") + u" restores the file.";
    box.offersProtectAgain = true;
    box.cancelByDefault = true;
    return box;
}

Box EarlierProtectionBox(const share_set::Shape& shape, std::u16string_view fileName,
                         const std::vector<std::u16string>& folders) {
    const std::u16string name(fileName);
    Box box{Severity::Warning, name + u" was protected here before", {}, {}};
    box.body = folders.size() == 1 ? u"A share folder of the earlier protection is still there:"
                                   : u"Share folders of the earlier protection are still there:";
    for (const std::u16string& folder : folders) box.body += u"\n" + folder;
    // The earlier protection is replaced as a whole or not at all: with a
    // share folder elsewhere, all its places must be named.
    box.body += u"\nTo replace the earlier protection with the file as it is now, choose " +
                std::u16string(words::kPlacesVerb) + u" and choose the " + words::Count(shape.shares) +
                u" places that hold its share folders. " +
                u"To protect " + name + u" anew instead, delete " + (folders.size() == 1 ? u"it" : u"them") +
                u" or move " + (folders.size() == 1 ? u"it" : u"them") + u" elsewhere first, then choose " +
                std::u16string(words::kProtectVerb) +
                u" again. Nothing was written. (A new protection has a new key: the earlier share folders do not "
                u"restore it.)";
    const std::size_t slash = folders.empty() ? std::u16string::npos : folders.front().find_last_of(u'\\');
    if (slash != std::u16string::npos) box.openFolder = folders.front().substr(0, slash == 2 ? 3 : slash);
    return box;
}

}  // namespace keelwin
