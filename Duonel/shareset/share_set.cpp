#include "shareset/share_set.h"

namespace share_set {

bool namesAFileHere(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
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

ShareSet::ShareSet(const Shape& shape)
    : shape_(shape), groups_(groupsOf(shape)), folders_(static_cast<std::size_t>(shape.shares)),
      elsewhere_(static_cast<std::size_t>(shape.setShares())) {
    if (!isValid(shape)) panic("ShareSet: a shape outside the bounds of a set");
}

ShareSet ShareSet::ofFile(const std::string& FileName, const std::vector<std::string>& places, const Shape& shape) {
    ShareSet s = inFolders(FileNameNoDots(FileName), FileName, shape);
    if (places.size() == static_cast<std::size_t>(s.shares()))
        for (int n = 1; n <= s.shares(); ++n) s.folders_[s.index(n)] = inFolder(places[s.index(n)], s.folders_[s.index(n)]);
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

ShareSet ShareSet::inFolderPaths(const std::string& FileName, const std::vector<std::string>& folders,
                                 const Shape& shape) {
    ShareSet s(shape);
    if (folders.size() != s.folders_.size()) panic("ShareSet::inFolderPaths: one folder for each share");
    s.name_ = FileName;
    s.folders_ = folders;
    s.marked_ = true;
    return s;
}

bool ShareSet::inPlaces() const {
    const std::string suffix = FileNameNoDots(name_);
    for (int n = 1; n <= shares(); ++n)
        if (folders_[index(n)] != folderName(n, suffix)) return true;
    return false;
}

ShareSet ShareSet::inFolders(const std::string& folderSuffix, const std::string& FileName, const Shape& shape) {
    ShareSet s(shape);
    s.name_ = FileName;
    for (int n = 1; n <= s.shares(); ++n) s.folders_[s.index(n)] = folderName(n, folderSuffix);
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

std::size_t ShareSet::index(int n) const {
    if (n < 1 || n > shares()) panic("ShareSet: a share number is 1 to the set's count of shares");
    return static_cast<std::size_t>(n - 1);
}

std::size_t ShareSet::slotOf(Kind kind, int n) const {
    return index(n) + (kind == Kind::File ? static_cast<std::size_t>(shares()) : 0);
}

}  // namespace share_set
