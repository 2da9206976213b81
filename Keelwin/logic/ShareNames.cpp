#include "logic/ShareNames.h"

#include "logic/WorkingFolder.h"
#include "shareset/share_count.h"

#include <algorithm>

namespace keelwin {

namespace {

constexpr std::u16string_view kFolderWord = u"Vesk";

std::u16string Replaced(std::u16string_view text, char16_t from, char16_t to) {
    std::u16string out(text);
    std::replace(out.begin(), out.end(), from, to);
    return out;
}

std::u16string FolderName(int n, std::u16string_view suffix) {
    std::u16string name(kFolderWord);
    name += static_cast<char16_t>(u'0' + n);
    name += u'_';
    name += suffix;
    return name;
}

// The name of share n of the given kind ('S' key share, 'F' file share).
std::u16string ShareFileName(char16_t kind, int n, std::u16string_view fileName) {
    std::u16string name{kind, static_cast<char16_t>(u'0' + n), u'1', u'0', u'_'};
    name += fileName;
    return name;
}

std::array<std::u16string, share_set::kShares> FolderNames(std::u16string_view suffix) {
    std::array<std::u16string, share_set::kShares> names;
    for (int n = 1; n <= share_set::kShares; ++n) names[n - 1] = FolderName(n, suffix);
    return names;
}

}  // namespace

std::array<std::u16string, share_set::kShares> ShareFolderNames(std::u16string_view fileName) {
    return FolderNames(Replaced(fileName, u'.', u'_'));
}

std::optional<std::array<std::u16string, share_set::kShares>> SetFoldersOf(std::u16string_view shareFolderName) {
    const std::size_t underscore = shareFolderName.find(u'_');
    if (underscore == std::u16string_view::npos) return std::nullopt;
    return FolderNames(shareFolderName.substr(underscore + 1));
}

std::optional<std::u16string> RestoredFileName(std::u16string_view folderName, const ShareFolderView& disk) {
    if (!folderName.starts_with(kFolderWord)) return std::nullopt;
    const std::size_t underscore = folderName.find(u'_');
    if (underscore == std::u16string_view::npos) return std::nullopt;
    const std::u16string_view suffix = folderName.substr(underscore + 1);
    const std::u16string derived = Replaced(suffix, u'_', u'.');

    for (int n = 1; n <= share_set::kShares; ++n)
        for (char16_t kind : {u'S', u'F'})
            if (disk.holds(FolderName(n, suffix), ShareFileName(kind, n, derived))) return derived;

    std::vector<std::u16string> found;
    for (int n = 1; n <= share_set::kShares; ++n) {
        for (const std::u16string& file : disk.filesIn(FolderName(n, suffix))) {
            for (char16_t kind : {u'S', u'F'}) {
                const std::u16string prefix = ShareFileName(kind, n, u"");
                if (!file.starts_with(prefix)) continue;
                const std::u16string_view name = std::u16string_view(file).substr(prefix.size());
                if (Replaced(name, u'.', u'_') != suffix) continue;
                if (std::find(found.begin(), found.end(), name) == found.end()) found.emplace_back(name);
            }
        }
    }
    return found.size() == 1 ? found.front() : derived;
}

std::vector<std::u16string> FoldersWithSharesOf(std::u16string_view chosen, std::u16string_view shareFolderName,
                                                std::u16string_view fileName, const ShareFolderView& disk) {
    const auto holdsAShare = [&](std::u16string_view folder) {
        for (int n = 1; n <= share_set::kShares; ++n)
            for (char16_t kind : {u'S', u'F'})
                if (disk.holds(folder, ShareFileName(kind, n, fileName))) return true;
        return false;
    };
    if (holdsAShare(chosen)) return {std::u16string(chosen)};
    std::vector<std::u16string> folders;
    const std::size_t underscore = shareFolderName.find(u'_');
    if (underscore == std::u16string_view::npos) return folders;
    for (int n = 1; n <= share_set::kShares; ++n) {
        const std::u16string folder = PathInFolder(chosen, FolderName(n, shareFolderName.substr(underscore + 1)));
        if (holdsAShare(folder)) folders.push_back(folder);
    }
    return folders;
}

}  // namespace keelwin
