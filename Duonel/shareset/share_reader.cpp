#include "shareset/share_reader.h"
#include "shareset/key_record.h"
#include "shareset/share_set.h"
#include "platform/files.h"

#include <set>

namespace shares {

Result<KeyShare> readKeyShare(const std::string& path, platform::Source source) {
    auto file = platform::File::openRead(path, false, source);
    if (!file) return fail(file.error());
    auto size = file->size();
    if (!size) return fail(size.error());
    if (*size > share_set::kMaxKeyShareSize)
        return fail("the file is larger than expected (" + std::to_string(*size) + " bytes)");
    auto permissions = file->permissions();
    if (!permissions) return fail(permissions.error());
    KeyShare share{SecureBytes(static_cast<std::size_t>(*size)), *permissions};
    auto got = file->read(share.bytes);
    if (!got) return fail(got.error());
    share.bytes.resize(*got);
    return share;
}

Result<FileShare> openFileShare(const std::string& path, platform::Source source) {
    auto file = platform::File::openRead(path, false, source);
    if (!file) return fail(file.error());
    auto size = file->size();
    if (!size) return fail(size.error());
    FileShare share{std::move(*file), *size};
    if (share.size > 0) {
        std::uint8_t x = 0;
        auto got = share.file.readAt(share.size - 1, ByteSpan(&x, 1));
        if (!got)
            share.x = fail(got.error());
        else if (*got != 1)
            share.x = fail("the share file became shorter while it was read");
        else
            share.x = x;
    }
    return share;
}

bool anySharePresent(const share_set::ShareSet& set) {
    for (int n = 1; n <= set.shares(); ++n)
        for (auto kind : {share_set::Kind::Key, share_set::Kind::File})
            if (platform::identityOf(set.path(kind, n))) return true;
    return false;
}

bool enoughSharesPresent(const share_set::ShareSet& set) {
    for (auto kind : {share_set::Kind::Key, share_set::Kind::File}) {
        int there = 0;
        for (int n = 1; n <= set.shares(); ++n)
            if (platform::identityOf(set.path(kind, n))) ++there;
        if (there < set.shape().threshold) return false;
    }
    return true;
}

std::vector<std::string> namesWithSharesIn(const share_set::ShareSet& set, const std::string& folderSuffix,
                                           const std::vector<std::string>& elsewhere) {
    std::set<std::string> names;
    const auto collect = [&](const std::string& folder, int n) {
        auto entries = platform::listFolder(folder);
        if (!entries) return;
        for (const std::string& entry : *entries) {
            auto name = share_set::nameFittingSuffix(entry, n, folderSuffix);
            if (name && share_set::namesAFileHere(*name)) names.insert(*name);
        }
    };
    for (int n = 1; n <= set.shares(); ++n) {
        collect(set.folder(n), n);
        for (const std::string& folder : elsewhere) collect(folder, n);
    }
    return {names.begin(), names.end()};
}

}  // namespace shares
