#include "logic/WorkingFolder.h"

namespace keelwin {

namespace {

bool EndsWithBackslash(std::u16string_view path) { return !path.empty() && path.back() == u'\\'; }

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

}  // namespace keelwin
