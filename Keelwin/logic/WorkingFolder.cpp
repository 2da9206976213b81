#include "logic/WorkingFolder.h"

#include <algorithm>

namespace keelwin {

namespace {

bool EndsWithBackslash(std::u16string_view path) { return !path.empty() && path.back() == u'\\'; }

bool IsFullPath(std::u16string_view path) {
    return (path.size() >= 2 && path[1] == u':') || path.starts_with(u"\\") || path.starts_with(u"/");
}

}  // namespace

bool FitsAsCurrentFolder(std::u16string_view folder) {
    if (folder.empty()) return false;
    return folder.size() + (EndsWithBackslash(folder) ? 0 : 1) <= kLongestCurrentFolder;
}

std::u16string PathInFolder(std::u16string_view folder, std::u16string_view name) {
    std::u16string path(folder);
    if (!EndsWithBackslash(path)) path += u'\\';
    path += name;
    return path;
}

std::u16string ShownPath(std::u16string_view workingFolder, std::u16string_view toolPath) {
    std::u16string path(toolPath);
    std::replace(path.begin(), path.end(), u'/', u'\\');
    return IsFullPath(path) ? path : PathInFolder(workingFolder, path);
}

std::u16string FolderPart(std::u16string_view path) {
    const std::size_t slash = path.find_last_of(u"/\\");
    std::u16string folder(slash == std::u16string_view::npos ? path : path.substr(0, slash));
    if (folder.size() == 2 && folder[1] == u':') folder += u'\\';
    return folder;
}

}  // namespace keelwin
