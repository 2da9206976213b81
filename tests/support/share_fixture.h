#pragma once
// Real share sets on disk, made by the tool's own stages in a scratch folder,
// runs of the tool in-process through its entry, and independent ways to
// check what it wrote.
#include "crypto/crypto.h"
#include "shareset/share_set.h"
#include "test_support.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fixture {

namespace fs = std::filesystem;
using Messages = std::vector<std::string>;

// The set these tests make and read: the default shape, two of three, whose
// three groups are the pairs of shares 1 and 2, 2 and 3, 3 and 1.
inline constexpr int kShares = share_set::kDefaultShape.shares;
inline constexpr int kThreshold = share_set::kDefaultShape.threshold;
inline constexpr int kPairCount = 3;

inline std::string folder(int n, const std::string& fileName) {
    return share_set::ShareSet::ofFile(fileName).folder(n);
}
inline std::string keyPath(int n, const std::string& fileName) {
    return share_set::ShareSet::ofFile(fileName).keyPath(n);
}
inline std::string filePath(int n, const std::string& fileName) {
    return share_set::ShareSet::ofFile(fileName).filePath(n);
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

// One run of the tool in this process: its entry with the real stages, no
// pauses, the fatal exit caught. Messages are the entries without their
// header and without the line feed that ends them.
struct ToolRun {
    int exitCode = -1;
    Messages messages;
    // The entries whole, one after the other: what the tool writes to its
    // standard output.
    std::string output;
    std::size_t count(const std::string& message) const;
};
// extraEnv: further variables the tool reads (VESKSHAREFOLDERS).
ToolRun runTool(const std::string& operation, const std::string& target,
                std::function<void()> betweenSplitAndVerify = {},
                const std::map<std::string, std::string>& extraEnv = {});
// The run as text, for failure messages.
std::string dump(const ToolRun& r);
// Each expected message appears, in this order (others may stand between).
void expectInOrder(const ToolRun& r, const std::vector<std::string>& expected);
// Messages without the line feed that ends them, as ToolRun holds them.
Messages withoutLineFeeds(Messages m);
// The messages of a full split and verification, without line feeds.
Messages fullSplit(const std::string& fileName);
// The first `count` messages of `got` are those of `want`, each compared up
// to its value (the text after the first ": "), since hashes and system
// texts vary.
void expectSameStepsAs(const Messages& got, const Messages& want, std::size_t count);

// The share files of fileName's set that are present, as "F1".."F3" and
// "S1".."S3", sorted.
std::vector<std::string> sharesPresent(const std::string& fileName);

// Splits `content` as fileName again, in the folder "other", until share n of
// that split has x-coordinates that differ from those of the two other shares
// of the set here: two splits draw theirs independently, so they may meet,
// and a pair with one x-coordinate twice is refused instead of mismatched.
void splitAgainInOther(const std::string& fileName, const Bytes& content, int n);

// Key shares cut to 60 bytes but kept valid: 59 bytes of the record, then
// the x-coordinate. They combine to a record too short to read.
void shortenKeyRecords(const std::string& fileName);
// Share folder `to` becomes a copy of folder `from`, its files renamed.
void copyFolder(const std::string& fileName, int from, int to);

}  // namespace fixture
