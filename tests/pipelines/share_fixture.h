#pragma once
// A real share set on disk, made by the split stages in a scratch folder, and
// independent ways to check one.
#include "crypto.h"
#include "share_set.h"
#include "test_support.h"

#include <optional>
#include <string>
#include <vector>

namespace fixture {

namespace fs = std::filesystem;
using Messages = std::vector<std::string>;

inline std::string folder(int n, const std::string& fileName) {
    return share_set::folderName(n, share_set::FileNameNoDots(fileName));
}
inline std::string keyPath(int n, const std::string& fileName) {
    return share_set::sharePath(folder(n, fileName), share_set::Kind::Key, n, fileName);
}
inline std::string filePath(int n, const std::string& fileName) {
    return share_set::sharePath(folder(n, fileName), share_set::Kind::File, n, fileName);
}

// Writes `content` as fileName and runs CreateShareFolders and SplitFile on
// it; fails the test if they do not succeed. Returns their log messages.
Messages splitFile(const std::string& fileName, const Bytes& content);

// The messages a successful CreateShareFolders + SplitFile writes.
Messages expectedSplit(const std::string& fileName, const crypto::Digest& plainHash,
                       const crypto::Digest& encryptedHash);
// The messages a successful verification writes.
Messages expectedVerify(const std::string& fileName, const crypto::Digest& plainHash,
                        const crypto::Digest& encryptedHash);

// Restores the file from key shares a, b and file shares c, d by the core's
// Combine and the crypto layer alone, checking the record's hashes.
std::optional<Bytes> restoreIndependently(const std::string& fileName, int a, int b, int c, int d);

// The encrypted file's hash as the shares give it (file shares 1 and 2).
crypto::Digest encryptedHashOf(const std::string& fileName);

// Files whose names show they were left half-written.
std::vector<std::string> leftoverTemporaries(const fs::path& root = fs::current_path());

void flipByte(const fs::path& p, std::uint64_t at);

}  // namespace fixture
