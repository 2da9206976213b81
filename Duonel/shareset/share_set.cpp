#include "shareset/share_set.h"


namespace share_set {

std::string FileNameNoDots(const std::string& FileName) {
    std::string out = FileName;
    for (char& c : out)
        if (c == '.') c = '_';
    return out;
}

bool namesAFileHere(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

std::optional<std::string> fileNameOfShare(const std::string& shareFileName, int n) {
    for (Kind kind : {Kind::File, Kind::Key}) {
        std::string prefix(1, static_cast<char>(kind));
        prefix += std::to_string(n) + "10_";
        if (shareFileName.size() > prefix.size() && shareFileName.starts_with(prefix))
            return shareFileName.substr(prefix.size());
    }
    return std::nullopt;
}

std::string folderName(int n, const std::string& suffix) {
    return std::string(kFolderWord) + std::to_string(n) + "_" + suffix;
}

std::string shareFileName(Kind kind, int n, const std::string& FileName) {
    return static_cast<char>(kind) + std::to_string(n) + "1" + "0" + "_" + FileName;
}

std::string sharePath(const std::string& folder, Kind kind, int n, const std::string& FileName) {
    return folder + "/" + shareFileName(kind, n, FileName);
}

unsigned filePermissionsFor(unsigned source) {
    const unsigned readers = source & 0444;
    return kFilePermissions & (readers | readers >> 1);
}

unsigned folderPermissionsFor(unsigned source) {
    const unsigned readers = source & 0444;
    return kFolderPermissions & (readers | readers >> 1 | readers >> 2);
}

ShareSet ShareSet::ofFile(const std::string& FileName, const std::vector<std::string>& places) {
    ShareSet s = inFolders(FileNameNoDots(FileName), FileName);
    if (places.size() == static_cast<std::size_t>(kShares))
        for (int n = 1; n <= kShares; ++n) s.folders_[index(n)] = inFolder(places[index(n)], s.folders_[index(n)]);
    return s;
}

std::string inFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return folder + (last == '/' || last == '\\' ? "" : "/") + name;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? "." : slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

ShareSet ShareSet::inFolderPaths(const std::string& FileName, const std::array<std::string, kShares>& folders) {
    ShareSet s;
    s.name_ = FileName;
    s.folders_ = folders;
    s.marked_ = true;
    return s;
}

bool ShareSet::inPlaces() const {
    const std::string suffix = FileNameNoDots(name_);
    for (int n = 1; n <= kShares; ++n)
        if (folders_[index(n)] != folderName(n, suffix)) return true;
    return false;
}

ShareSet ShareSet::inFolders(const std::string& folderSuffix, const std::string& FileName) {
    ShareSet s;
    s.name_ = FileName;
    for (int n = 1; n <= kShares; ++n) s.folders_[index(n)] = folderName(n, folderSuffix);
    return s;
}

std::string ShareSet::path(Kind kind, int n) const {
    const auto& other = elsewhere_[slotOf(kind, n)];
    return sharePath(other ? *other : folder(n), kind, n, name_);
}

ShareSet ShareSet::withShareIn(Kind kind, int n, const std::string& folder) const {
    ShareSet s = *this;
    s.elsewhere_[slotOf(kind, n)] = folder;
    return s;
}

std::size_t ShareSet::index(int n) {
    if (n < 1 || n > kShares) panic("ShareSet: a share number is 1, 2 or 3");
    return static_cast<std::size_t>(n - 1);
}

std::size_t ShareSet::slotOf(Kind kind, int n) {
    return index(n) + (kind == Kind::File ? static_cast<std::size_t>(kShares) : 0);
}

}  // namespace share_set
