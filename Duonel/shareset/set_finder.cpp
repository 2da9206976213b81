#include "shareset/set_finder.h"
#include "messages/messages.h"
#include "report/log.h"
#include "platform/files.h"

#include <vector>

using share_set::ShareSet;

namespace share_folders {

namespace {

// The further folders that are folders; the others are told.
std::vector<std::string> foldersAmong(const std::vector<std::string>& listed) {
    std::vector<std::string> out;
    for (const std::string& path : listed) {
        if (auto s = platform::isFolder(path); !s) {
            tlog::tool().printf("\tA share folder given to look in is passed over: %s: %s", {path, s.error()});
            continue;
        }
        out.push_back(path);
    }
    return out;
}

// Each share that is not where the set puts it, taken from the first
// further folder that holds it.
ShareSet lookElsewhere(ShareSet set, const std::vector<std::string>& folders) {
    for (const auto kind : {share_set::Kind::Key, share_set::Kind::File}) {
        for (int n = 1; n <= set.shares(); ++n) {
            if (platform::identityOf(set.path(kind, n))) continue;
            for (const std::string& folder : folders) {
                if (!platform::identityOf(share_set::sharePath(folder, kind, n, set.name()))) continue;
                set = set.withShareIn(kind, n, folder);
                break;
            }
        }
    }
    return set;
}

}  // namespace

std::optional<ShareSet> setNamedBy(const std::string& FolderName, const std::vector<std::string>& furtherFolders) {
    auto& log = tlog::tool();
    const std::string_view word = share_set::kFolderWord;
    if (!FolderName.starts_with(word)) {
        log.printf("\tFolder Name should start with %s but it is: %s", {word, FolderName});
        return std::nullopt;
    }
    const std::optional<std::string> suffix = share_set::folderSuffixOf(FolderName);
    if (!suffix) {
        log.printf("\tFolder Name is not in expected format: %s", {FolderName});
        return std::nullopt;
    }
    const std::string& FolderSuffix = *suffix;
    const std::vector<std::string> elsewhere = foldersAmong(furtherFolders);
    const std::string FileName = share_set::fileNameSpelledBy(FolderSuffix);
    const ShareSet derived = lookElsewhere(ShareSet::inFolders(FolderSuffix, FileName), elsewhere);
    const bool plain = share_set::namesAFileHere(FileName);
    if (plain && shares::enoughSharesPresent(derived)) return derived;
    // Only the share folders of this set are looked into: a suffix with a
    // path in it names no share set.
    std::vector<std::string> names;
    if (FolderSuffix.find_first_of("/\\") == std::string::npos)
        names = shares::namesWithSharesIn(derived, FolderSuffix, elsewhere);
    const auto setOf = [&](const std::string& name) {
        return lookElsewhere(ShareSet::inFolders(FolderSuffix, name), elsewhere);
    };
    const auto refuse = [&](const std::vector<std::string>& several) {
        std::string list;
        for (const std::string& name : several) list += (list.empty() ? "" : ", ") + name;
        log.printf("\tThe share folders hold the shares of more than one file: %s", {list});
        return std::nullopt;
    };
    // A stray share under the name the folder spells must not hide a set
    // that can be restored: the names whose shares are enough come first.
    std::vector<std::string> enough;
    for (const std::string& name : names)
        if (shares::enoughSharesPresent(setOf(name))) enough.push_back(name);
    if (enough.size() == 1) return setOf(enough.front());
    if (enough.size() > 1) return refuse(enough);
    if (plain && shares::anySharePresent(derived)) return derived;
    if (names.size() == 1) return setOf(names.front());
    if (names.size() > 1) return refuse(names);
    if (!plain) {
        log.printf("\tFolder Name does not name a file in this folder: %s", {FolderName});
        return std::nullopt;
    }
    return derived;
}

namespace {

template <class Read, class Slots>
int readTelling(const ShareSet& set, share_set::Kind kind, platform::Source source, Read read, Slots& slots,
                std::vector<std::optional<Error>>& errors) {
    const char* word = messages::kKindWords[kind == share_set::Kind::Key ? 0 : 1];
    auto& log = tlog::tool();
    int count = 0;
    for (int n = 1; n <= set.shares(); ++n) {
        const std::string path = set.path(kind, n);
        auto share = read(path, source);
        if (!share) {
            errors[n - 1] = share.error();
            log.printf(messages::kShareNotRead, {word, n, path});
            continue;
        }
        slots[n - 1] = std::move(*share);
        ++count;
        log.printf(messages::kShareRead, {word, n, path});
    }
    return count;
}

}  // namespace

int readKeyShares(const ShareSet& set, shares::Found& found, platform::Source source) {
    return readTelling(set, share_set::Kind::Key, source, shares::readKeyShare, found.keys, found.keyErrors);
}

int readFileShares(const ShareSet& set, shares::Found& found, platform::Source source) {
    return readTelling(set, share_set::Kind::File, source, shares::openFileShare, found.files, found.fileErrors);
}

}  // namespace share_folders
