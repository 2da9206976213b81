/*
 * Turns a run's report into the folders where its shares were found. FoundFolders and
 * FoldersNotFound put the same question to FoundAt for each number's key and file share, so a
 * number lands in exactly one of the two lists.
 */
#include "logic/SharePlaces.h"

#include "logic/AsciiCase.h"
#include "logic/WorkingFolder.h"

namespace keelwin {

namespace {

// Where share n of a kind was found, as the tool named it; empty when it
// was not.
const std::u16string& FoundAt(const ShareReport& report, int kind, int n) {
    if (!report.ReadPath(kind, n).empty()) return report.ReadPath(kind, n);
    const ShareVerdict& verdict = kind == 0 ? report.Key(n) : report.File(n);
    // Static, so that a reference to it outlives the call.
    static const std::u16string none;
    // A missing share's verdict carries a path too, but only the one where it was looked for.
    return verdict.state != ShareState::Unknown && verdict.state != ShareState::Missing ? verdict.path : none;
}

}  // namespace

std::vector<FoundFolder> FoundFolders(const ShareReport& report, std::u16string_view workingFolder) {
    std::vector<FoundFolder> found;
    for (int n = 1; n <= report.Shape().shares; ++n) {
        const std::u16string& key = FoundAt(report, 0, n);
        // The file share's path counts only when the key share was not found, which keeps it to
        // one entry per number.
        const std::u16string& path = key.empty() ? FoundAt(report, 1, n) : key;
        if (path.empty()) continue;
        const std::u16string folder = FolderPart(ShownPath(workingFolder, path));
        found.push_back({n, folder, FolderPart(folder)});
    }
    return found;
}

bool KeptApart(const std::vector<FoundFolder>& found) {
    for (const FoundFolder& f : found)
        if (!SameWithoutCase(f.place, found.front().place)) return true;
    return false;
}

std::vector<int> FoldersNotFound(const ShareReport& report) {
    std::vector<int> missing;
    for (int n = 1; n <= report.Shape().shares; ++n)
        if (FoundAt(report, 0, n).empty() && FoundAt(report, 1, n).empty()) missing.push_back(n);
    return missing;
}

}  // namespace keelwin
