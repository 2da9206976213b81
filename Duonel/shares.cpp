#include "shares.h"
#include "share_set.h"

namespace shares {

Result<SecureBytes> readKeyShare(const std::string& path) {
    auto file = platform::File::openRead(path);
    if (!file) return fail(file.error());
    auto size = file->size();
    if (!size) return fail(size.error());
    if (*size > share_set::kMaxKeyShareSize)
        return fail("the file is larger than expected (" + std::to_string(*size) + " bytes)");
    SecureBytes data(static_cast<std::size_t>(*size));
    auto got = file->read(data);
    if (!got) return fail(got.error());
    data.resize(*got);
    return data;
}

Result<FileShare> openFileShare(const std::string& path) {
    auto file = platform::File::openRead(path);
    if (!file) return fail(file.error());
    auto size = file->size();
    if (!size) return fail(size.error());
    return FileShare{std::move(*file), *size};
}

}  // namespace shares
