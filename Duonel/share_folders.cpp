/*
 * Works out which share set a folder name stands for, and reads that set's key and file shares
 * from disk. setNamedBy() first tries the file name derived from the folder name, then the names
 * found in the share folders. readKeyShares() and readFileShares() both go through one template
 * that tells the outcome of each of the three shares in the log. A missing share is no error here:
 * the count returned shows how many were read.
 */
#include "share_folders.h"
#include "log.h"

#include <vector>

using share_set::ShareSet;

namespace share_folders {

std::optional<ShareSet> setNamedBy(const std::string& FolderName) {
    auto& log = tlog::tool();
    const std::string_view word = share_set::kFolderWord;
    if (FolderName.compare(0, word.size(), word) != 0 || FolderName.size() < word.size()) {
        log.printf("\tFolder Name should start with %s but it is: %s", {word, FolderName});
        return std::nullopt;
    }
    const std::size_t underscore = FolderName.find('_');
    if (underscore == std::string::npos) {
        log.printf("\tFolder Name is not in expected format: %s", {FolderName});
        return std::nullopt;
    }
    // Only the first underscore separates, and later ones become dots in the file name. A suffix
    // "a_b_txt" keeps that form for the folders and gives "a.b.txt" for the file.
    const std::string FolderSuffix = FolderName.substr(underscore + 1);
    std::string FileName = FolderSuffix;
    for (char& c : FileName)
        if (c == '_') c = '.';
    const ShareSet derived = ShareSet::inFolders(FolderSuffix, FileName);
    const bool plain = share_set::namesAFileHere(FileName);
    // The derived name wins as soon as one of its shares is present, and the folders are not
    // searched.
    if (plain && shares::anySharePresent(derived)) return derived;
    // Only the share folders of this set are looked into: a suffix with a
    // path in it names no share set.
    std::vector<std::string> names;
    // Turning underscores into dots can miss the real name: "a_b_txt" may stand for "a_b.txt",
    // which the derived "a.b.txt" does not match. The names of the shares in the folders settle
    // it.
    if (FolderSuffix.find_first_of("/\\") == std::string::npos) names = shares::namesWithSharesIn(derived, FolderSuffix);
    // A single name leaves no doubt, so it replaces the derived one. With several, choosing would
    // be a guess, so they are listed and nothing is returned.
    if (names.size() == 1) return ShareSet::inFolders(FolderSuffix, names.front());
    if (names.size() > 1) {
        std::string list;
        for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
        log.printf("\tThe share folders hold the shares of more than one file: %s", {list});
        return std::nullopt;
    }
    if (!plain) {
        log.printf("\tFolder Name does not name a file in this folder: %s", {FolderName});
        return std::nullopt;
    }
    // No shares were found, but the name is usable. The set is returned all the same, and reading
    // it then logs each share that is missing.
    return derived;
}

namespace {

// Tries shares 1 to 3 in order and goes on after a failure. Share n goes into slot n - 1, so a gap
// stays visible: with share 2 missing the count is 2, slots 0 and 2 are filled and slot 1 is left
// as it was. Each message needs exactly one %s, for the path.
template <class Read, class Slots>
int readTelling(const ShareSet& set, share_set::Kind kind, Read read, Slots& slots, const char* const (&missing)[3],
                const char* const (&readOk)[3]) {
    auto& log = tlog::tool();
    int count = 0;
    for (int n = 1; n <= 3; ++n) {
        const std::string path = set.path(kind, n);
        auto share = read(path);
        if (!share) {
            log.printf(missing[n - 1], {path});
            continue;
        }
        slots[n - 1] = std::move(*share);
        ++count;
        log.printf(readOk[n - 1], {path});
    }
    return count;
}

}  // namespace

// Fills found.keys and leaves found.files alone, so both readers can work on the same object in
// either order.
int readKeyShares(const ShareSet& set, shares::Found& found) {
    static constexpr const char* missing[] = {"\tCould not read Key Share 1 from disk: %s",
                                              "\tCould not read Key Share 2 from disk: %s",
                                              "\tCould not read Key Share 3 from disk: %s"};
    static constexpr const char* read[] = {"\tRead Key Share 1 from disk successfully: %s",
                                           "\tRead Key Share 2 from disk successfully: %s",
                                           "\tRead Key Share 3 from disk successfully: %s"};
    return readTelling(set, share_set::Kind::Key, shares::readKeyShare, found.keys, missing, read);
}

int readFileShares(const ShareSet& set, shares::Found& found) {
    static constexpr const char* missing[] = {"\tCould not read File Share 1 from disk: %s",
                                              "\tCould not read File Share 2 from disk: %s",
                                              "\tCould not read File Share 3 from disk: %s"};
    static constexpr const char* read[] = {"\tRead File Share 1 from disk successfully: %s",
                                           "\tRead File Share 2 from disk successfully: %s",
                                           "\tRead File Share 3 from disk successfully: %s"};
    // The file shares are opened here, where the key shares are read, and the slots take over what
    // openFileShare gives back.
    return readTelling(set, share_set::Kind::File, shares::openFileShare, found.files, missing, read);
}

}  // namespace share_folders
