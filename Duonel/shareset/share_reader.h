#pragma once
// The shares of a set as the readers hold them: key shares read whole (they
// are small), file shares open for streaming. The pairs are taken in the
// same order everywhere (share_set::kPairs).
#include "base/error.h"
#include "platform/files.h"
#include "crypto/secure_bytes.h"
#include "shareset/share_set.h"

#include <array>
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
// x-coordinate cannot be read is still opened: the pairs that need it fail
// with the reason.
Result<FileShare> openFileShare(const std::string& path, platform::Source source = platform::Source::Cache);

// Whether any of the set's share files is there.
bool anySharePresent(const share_set::ShareSet& set);
// Whether at least kThreshold key shares and as many file shares of the set
// are there: enough to try a restore.
bool enoughSharesPresent(const share_set::ShareSet& set);
// The names of the files whose share files are in the folders of `set`
// (share n in folder n) or in any of `elsewhere`, and whose names, with
// every "." turned into "_", are folderSuffix.
std::vector<std::string> namesWithSharesIn(const share_set::ShareSet& set, const std::string& folderSuffix,
                                           const std::vector<std::string>& elsewhere = {});

// What a reader found of a set: slot n - 1 for share n, empty when the share
// could not be read.
struct Found {
    std::array<std::optional<KeyShare>, share_set::kShares> keys;
    std::array<std::optional<FileShare>, share_set::kShares> files;
    // Why a share could not be read, where a reader tried.
    std::array<std::optional<Error>, share_set::kShares> keyErrors, fileErrors;
};

// The share numbers of pair p as the log names them: 1 and 2, 2 and 3, 3 and 1.
inline int firstNumber(int p) { return share_set::kPairs[static_cast<std::size_t>(p)][0] + 1; }
inline int secondNumber(int p) { return share_set::kPairs[static_cast<std::size_t>(p)][1] + 1; }

}  // namespace shares
