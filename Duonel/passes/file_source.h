#pragma once
// A file as the source of a split. A file that changes while it is read
// would be protected as a mix of its old and new bytes: what identifies its
// content is taken when the source is made and compared at its end (another
// program may write to it, or put another file under its name).
#include "passes/source.h"
#include "platform/files.h"

#include <string>

class FileSource : public Source {
public:
    // `file` is open for reading under `name`, and outlives the source.
    FileSource(platform::File& file, std::string name);

    Result<std::size_t> read(ByteSpan buf) override { return file_.read(buf); }
    std::optional<std::uint64_t> size() const override { return size_; }
    // Fails with "the file changed while it was read" when the file, or the
    // file its name now names, is not the one it was.
    Status finish() override;

private:
    platform::File& file_;
    std::string name_;
    Result<platform::File::Identity> before_;
    std::optional<std::uint64_t> size_;
};
