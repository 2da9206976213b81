#pragma once
// The shares of a set as the readers hold them: key shares read whole (they
// are small), file shares open for streaming. The groups are taken in the
// same order everywhere (ShareSet::groups).
#include "base/error.h"
#include "platform/files.h"
#include "crypto/secure_bytes.h"
#include "shareset/share_set.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shares {

struct FileShare {
    platform::File file;
    std::uint64_t size = 0;
    // Its x-coordinate (its last byte), read when it was opened, or why it
    // could not be read.
    Result<std::uint8_t> x = fail("the share file is empty");
};

struct KeyShare {
    SecureBytes bytes;
    unsigned permissions = 0;  // the file's permission bits
};

// Reads a key share; a file too large to be one is refused unread.
Result<KeyShare> readKeyShare(const std::string& path, platform::Source source = platform::Source::Cache);
// Opens a file share and reads its size and its x-coordinate. A share whose
// x-coordinate cannot be read is still opened: the groups that need it fail
// with the reason.
Result<FileShare> openFileShare(const std::string& path, platform::Source source = platform::Source::Cache);

// Whether any of the set's share files is there.
bool anySharePresent(const share_set::ShareSet& set);
// Whether at least as many key shares as restore the set, and as many file
// shares, are there: enough to try a restore.
bool enoughSharesPresent(const share_set::ShareSet& set);
// The names of the files whose share files are in the folders of `set`
// (share n in folder n) or in any of `elsewhere`, and whose names, with
// every "." turned into "_", are folderSuffix.
std::vector<std::string> namesWithSharesIn(const share_set::ShareSet& set, const std::string& folderSuffix,
                                           const std::vector<std::string>& elsewhere = {});

// What a reader found of a set: slot n - 1 for share n, empty when the share
// could not be read; one slot for each share of the set's shape.
struct Found {
    explicit Found(int shares)
        : keys(static_cast<std::size_t>(shares)), files(static_cast<std::size_t>(shares)),
          keyErrors(static_cast<std::size_t>(shares)), fileErrors(static_cast<std::size_t>(shares)) {}
    std::vector<std::optional<KeyShare>> keys;
    std::vector<std::optional<FileShare>> files;
    // Why a share could not be read, where a reader tried.
    std::vector<std::optional<Error>> keyErrors, fileErrors;
};

}  // namespace shares
