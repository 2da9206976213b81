#include "RunnerTexts.h"
#include "ToolSentences.h"
#include "messages/messages.h"

namespace keelwin {

std::u16string UsageHintInLines() {
    std::u16string text(kUsageHint);
    const std::size_t comma = text.find(u", ");
    if (comma != std::u16string::npos) text.replace(comma, 2, u",\r\n");
    text += u",\r\nor choose Check with Tessaron to check its shares.\r\n"
            u"\r\n"
            u"From a command line:\r\n"
            u"Tessaron.exe <file>\r\n"
            u"Tessaron.exe <share folder> [/with <folder>]...\r\n"
            u"Tessaron.exe /check <share folder> [/with <folder>]...\r\n"
            u"Tessaron.exe /repair <share folder> [/with <folder>]...\r\n"
            u"Tessaron.exe /places <file> [/to <folder>]...\r\n"
            u"/with: the folder of another share (on another drive, say)\r\n"
            u"/to: the place of a share folder (up to three, in order)";
    return text;
}

std::u16string StopQuestion(Operation operation, std::u16string_view fileName, StopLeaves leaves) {
    std::u16string text = operation == Operation::Restore ? u"Tessaron is still restoring "
                          : operation == Operation::Check ? u"Tessaron is still checking "
                          : operation == Operation::Repair ? u"Tessaron is still repairing the shares of "
                                                          : u"Tessaron is still protecting ";
    text += fileName;
    text += u". Stop it?";
    switch (leaves) {
    case StopLeaves::FoldersRemoved:
        text += u"\nThe share folders made so far will be removed; ";
        text += fileName;
        text += u" itself stays as it is.";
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
    case StopLeaves::NoSharePlaced: text += u"\nNo rebuilt share has been placed yet: every share stays as it is."; break;
    case StopLeaves::RepairUnchecked:
        text += u"\nThe rebuilt shares are placed, but not every pair of shares is checked yet: they stay, "
                u"unchecked.";
        break;
    case StopLeaves::WorkDone: break;
    }
    return text;
}

std::u16string CancelHint(StopLeaves leaves, std::u16string_view fileName) {
    switch (leaves) {
    case StopLeaves::FoldersRemoved: return u"Cancel stops and removes the share folders made so far.";
    case StopLeaves::SharesUnchecked: return u"Cancel stops; the share folders stay, with not every pair checked.";
    case StopLeaves::NothingWritten: return u"Cancel stops without writing " + std::u16string(fileName) + u".";
    case StopLeaves::CheckWritesNothing: return u"Cancel stops the check, which writes nothing.";
    case StopLeaves::NoSharePlaced: return u"Cancel stops without changing any share.";
    case StopLeaves::RepairUnchecked: return u"Cancel stops; the rebuilt shares stay, with not every pair checked.";
    case StopLeaves::WorkDone: break;
    }
    return {};
}

std::u16string AnotherShareRequest(std::u16string_view fileName) {
    std::u16string text = u"Only one share of ";
    text += fileName;
    text += u" was found here. Choose the folder of another share (for example on another drive).";
    return text;
}

std::u16string PickerTitle(std::u16string_view fileName) {
    return u"Choose the folder of another share of " + std::u16string(fileName);
}

std::u16string NoShareThere(std::u16string_view folder, std::u16string_view fileName,
                            std::u16string_view shareFolderName) {
    std::u16string text(folder);
    text += u"\nholds no share of ";
    text += fileName;
    text += u".";
    const std::size_t underscore = shareFolderName.find(u'_');
    if (underscore != std::u16string_view::npos) {
        const std::u16string_view suffix = shareFolderName.substr(underscore + 1);
        text += u" Choose one of its share folders (";
        for (int n = 1; n <= 3; ++n) {
            text += u"Vesk";
            text += static_cast<char16_t>(u'0' + n);
            text += u'_';
            text += suffix;
            text += n == 1 ? u", " : n == 2 ? u" or " : u"";
        }
        text += u"), or the folder that holds one.";
    }
    return text;
}

std::u16string ReplaceQuestion(std::u16string_view fileName, std::u16string_view changed) {
    std::u16string text(fileName);
    text += u" already exists in this folder (changed ";
    text += changed;
    text += u"). Replace it with the protected version?";
    return text;
}

std::u16string ShareFolderExists(std::u16string_view folderName) {
    std::u16string text(folderName);
    text += u" already exists: move or delete the share folders of the earlier protection first";
    return text;
}

std::u16string FailureText(std::u16string_view lastMessage, std::u16string_view shareFolder) {
    if (lastMessage.empty()) return u"The share tool gave no reason.";
    std::u16string text = u"The share tool said: ";
    text += lastMessage;
    const std::size_t underscore = shareFolder.find(u'_');
    if ((IsSentence(lastMessage, messages::kTooFewShares[0]) || IsSentence(lastMessage, messages::kTooFewShares[1])) &&
        underscore != std::u16string_view::npos) {
        // The folders of the set the restore was started from: the tool
        // rebuilds them from the part after the first "_" in the same way.
        const std::u16string_view suffix = shareFolder.substr(underscore + 1);
        text += u"\nPut at least two of the share folders ";
        for (int n = 1; n <= 3; ++n) {
            text += u"Vesk";
            text += static_cast<char16_t>(u'0' + n);
            text += u'_';
            text += suffix;
            text += n < 3 ? u", " : u" ";
        }
        text += u"side by side in one folder and choose one of them";
    }
    return text;
}

}  // namespace keelwin

namespace keelwin {

namespace {

// The folder part of a share file's path as the tool wrote it (either
// separator), or the path itself when it has none.
std::u16string_view FolderOf(std::u16string_view path) {
    const std::size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string_view::npos ? path : path.substr(0, slash);
}

// One share folder's key and file share, told as one: as both are when they
// agree; else what matters most to the user of the two.
ShareState FolderState(ShareState key, ShareState file) {
    if (key == file) return key;
    for (ShareState first : {ShareState::Undecided, ShareState::Unreadable, ShareState::Duplicate})
        if (key == first || file == first) return first;
    return ShareState::Damaged;
}

}  // namespace

CheckOutcome CheckOutcomeText(unsigned long exitCode, const ShareReport& report, std::u16string_view fileName,
                              std::u16string_view lastMessage) {
    if (IsSentence(lastMessage, messages::kStopped)) {
        std::u16string text(fileName);
        text += u": the check was stopped before it finished. It found nothing yet about the shares.";
        return {Severity::Warning, text};
    }
    const bool known = exitCode == 0 || exitCode == 23 || exitCode == 24;
    if (!known || !report.HasVerdicts())
        return {Severity::Error,
                u"The shares of " + std::u16string(fileName) + u" could not be checked.\n" + FailureText(lastMessage, u"")};
    std::u16string text(fileName);
    if (exitCode == 0) {
        text += u": all six shares are intact. Any two of its three share folders restore it.";
        return {Severity::Information, text};
    }
    text += exitCode == 24 ? u" can still be restored, but not every share folder is intact:"
                           : u" cannot be restored from these share folders:";
    bool missing = false;
    for (int n = 1; n <= 3; ++n) {
        const ShareVerdict& key = report.Key(n);
        const ShareVerdict& file = report.File(n);
        const ShareState state = FolderState(key.state, file.state);
        if (state == ShareState::Intact) continue;
        missing = missing || state == ShareState::Missing;
        text += u"\nShare folder ";
        text += static_cast<char16_t>(u'0' + n);
        // The share that is not intact (both are in one folder unless the
        // shares were looked for in further folders).
        const ShareVerdict& atFault = key.state == state ? key : file.state == state ? file
                                      : key.state != ShareState::Intact              ? key
                                                                                     : file;
        switch (state) {
        case ShareState::Missing: text += u" is missing: "; break;
        case ShareState::Damaged: text += u" is damaged: "; break;
        case ShareState::Unreadable:
            text += u" cannot be read (";
            text += atFault.reason;
            text += u"): ";
            break;
        case ShareState::Duplicate:
            text += u" holds a copy of share folder ";
            text += static_cast<char16_t>(u'0' + atFault.duplicateOf);
            text += key.state == file.state ? u"'s shares"
                    : &atFault == &key      ? u"'s key share"
                                            : u"'s file share";
            text += u", not its own: ";
            break;
        default: text += u" may be damaged: "; break;
        }
        text += FolderOf(atFault.path);
    }
    if (exitCode == 24) {
        text += u"\nRestore the file now and protect it again, then move the new share folders to different places.";
        if (missing)
            text += u"\nA share folder kept elsewhere, on another drive for example, can be checked with the others: "
                    u"Tessaron.exe /check <share folder> /with <its folder>";
    } else {
        text += u"\nLook for other copies of the share folders: any two intact ones restore the file.";
    }
    return {exitCode == 24 ? Severity::Warning : Severity::Error, text};
}

}  // namespace keelwin
