#include "RunnerTexts.h"

namespace keelwin {

namespace {

// The tool's words when a restore finds fewer than two shares of a kind.
constexpr std::u16string_view kTooFewKeyShares = u"At Least Two Key Shares are required to re-generate original file";
constexpr std::u16string_view kTooFewFileShares = u"At Least Two File Shares are required to re-generate original file";

}  // namespace

std::u16string UsageHintInLines() {
    std::u16string text(kUsageHint);
    const std::size_t comma = text.find(u", ");
    if (comma != std::u16string::npos) text.replace(comma, 2, u",\r\n");
    return text;
}

std::u16string StopQuestion(bool restoring, std::u16string_view fileName) {
    std::u16string text = restoring ? u"Tessaron is still restoring " : u"Tessaron is still protecting ";
    text += fileName;
    text += u". Stop it?";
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
    std::u16string text = u"Completed with errors.";
    if (lastMessage.empty()) return text;
    text += u'\n';
    text += lastMessage;
    const std::size_t underscore = shareFolder.find(u'_');
    if ((lastMessage == kTooFewKeyShares || lastMessage == kTooFewFileShares) &&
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
