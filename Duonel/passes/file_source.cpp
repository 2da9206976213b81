#include "passes/file_source.h"

FileSource::FileSource(platform::File& file, std::string name)
    : file_(file), name_(std::move(name)), before_(file.identity()) {
    if (auto size = file.size()) size_ = *size;
}

Status FileSource::finish() {
    const auto after = file_.identity();
    const auto named = platform::identityOf(name_);
    if (before_ && after && named && *before_ == *after && named->device == after->device &&
        named->inode == after->inode)
        return {};
    return fail("the file changed while it was read");
}
