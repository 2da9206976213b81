#include "logic/ShareNames.h"

#include "logic/WorkingFolder.h"

#include <algorithm>

namespace keelwin {

namespace {

using share_set::Kind;

constexpr Kind kKinds[] = {Kind::Key, Kind::File};

std::vector<std::u16string> FolderNames(const share_set::Shape& shape, std::u16string_view suffix) {
    std::vector<std::u16string> names;
    for (int n = 1; n <= shape.shares; ++n) names.push_back(share_set::folderName(n, suffix));
    return names;
}

}  // namespace

std::vector<std::u16string> ShareFolderNames(const share_set::Shape& shape, std::u16string_view fileName) {
    return FolderNames(shape, share_set::FileNameNoDots(fileName));
}

std::optional<std::vector<std::u16string>> SetFoldersOf(const share_set::Shape& shape,
                                                        std::u16string_view shareFolderName) {
    const std::optional<std::u16string> suffix = share_set::folderSuffixOf(shareFolderName);
    if (!suffix) return std::nullopt;
    return FolderNames(shape, *suffix);
}

std::optional<std::u16string> RestoredFileName(const share_set::Shape& shape, std::u16string_view folderName,
                                               const ShareFolderView& disk) {
    const std::optional<std::u16string> suffix = share_set::folderSuffixOf(folderName);
    if (!suffix) return std::nullopt;
    const std::u16string derived = share_set::fileNameSpelledBy(*suffix);

    for (int n = 1; n <= shape.shares; ++n)
        for (const Kind kind : kKinds)
            if (disk.holds(share_set::folderName(n, *suffix), share_set::shareFileName(kind, n, derived)))
                return derived;

    std::vector<std::u16string> found;
    for (int n = 1; n <= shape.shares; ++n)
        for (const std::u16string& file : disk.filesIn(share_set::folderName(n, *suffix)))
            if (const std::optional<std::u16string> name = share_set::nameFittingSuffix(file, n, *suffix);
                name && std::find(found.begin(), found.end(), *name) == found.end())
                found.push_back(*name);
    return found.size() == 1 ? found.front() : derived;
}

std::vector<std::u16string> FoldersWithSharesOf(const share_set::Shape& shape, std::u16string_view chosen,
                                                std::u16string_view shareFolderName, std::u16string_view fileName,
                                                const ShareFolderView& disk) {
    const auto holdsAShare = [&](std::u16string_view folder) {
        for (int n = 1; n <= shape.shares; ++n)
            for (const Kind kind : kKinds)
                if (disk.holds(folder, share_set::shareFileName(kind, n, fileName))) return true;
        return false;
    };
    if (holdsAShare(chosen)) return {std::u16string(chosen)};
    std::vector<std::u16string> folders;
    for (const std::u16string& name : SetFoldersOf(shape, shareFolderName).value_or(std::vector<std::u16string>())) {
        const std::u16string folder = PathInFolder(chosen, name);
        if (holdsAShare(folder)) folders.push_back(folder);
    }
    return folders;
}

std::optional<share_set::Kind> KindOfShareFile(std::u16string_view fileName) {
    for (const Kind kind : kKinds)
        if (fileName.starts_with(static_cast<char16_t>(static_cast<char>(kind)))) return kind;
    return std::nullopt;
}

}  // namespace keelwin
