#include "shareset/folder_contents.h"
#include "platform/files.h"
#include "shareset/names.h"

#include <algorithm>
#include <string_view>

namespace share_set {

namespace {

// The share whose kept copy `entry` is, of those given, or nothing: the
// share's name, or as much of it as the limits on a name left room for (at
// least its "F110_" or "S110_"), then ".replaced" or ".replaced-N".
bool isKeptCopyOf(std::string_view entry, const std::string& share) {
    if (const std::size_t dash = entry.rfind('-'); dash != std::string_view::npos && dash + 1 < entry.size() &&
        std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(dash) + 1, entry.end(),
                    [](char c) { return c >= '0' && c <= '9'; }))
        entry = entry.substr(0, dash);
    const std::string kept = names::replacedEnding<char>(1);
    if (!entry.ends_with(kept)) return false;
    const std::string_view stem = entry.substr(0, entry.size() - kept.size());
    return stem.size() >= 5 && share.starts_with(stem);
}

}  // namespace

bool isOwnFile(const std::string& entry, const std::string& FileName, int n) {
    for (Kind kind : {Kind::Key, Kind::File}) {
        const std::string share = shareFileName(kind, n, FileName);
        if (entry == share || platform::isTemporaryNameFor(share, entry) || isKeptCopyOf(entry, share)) return true;
    }
    return false;
}

FolderContents contentsOf(const std::string& folder, const std::string& FileName, int n) {
    FolderContents c;
    auto names = platform::listFolder(folder);
    if (!names) return c;
    c.there = true;
    for (const std::string& entry : *names) {
        if (!isOwnFile(entry, FileName, n)) {
            c.foreign.push_back(entry);
            continue;
        }
        for (Kind kind : {Kind::Key, Kind::File}) {
            const std::string share = shareFileName(kind, n, FileName);
            if (entry == share || isKeptCopyOf(entry, share)) (kind == Kind::Key ? c.keyShare : c.fileShare) = true;
        }
    }
    std::ranges::sort(c.foreign);
    return c;
}

}  // namespace share_set
