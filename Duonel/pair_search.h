#pragma once
// What the post-split verification and the restore share: the shares of a
// set, the pairs (1 and 2, 2 and 3, 3 and 1) and, for a key pair and a file
// pair, the steps "combine, hash, decrypt, hash" with their outcomes.
//
// The file shares stream. In the verification, the first time a combined
// file's hash is asked for, one pass combines every valid file pair, hashes
// each distinct combined stream once (the pairs of an intact set give
// byte-identical streams) and opens the pair being asked about with its key.
// A restore, which stops at the first pair that passes, hashes and opens the
// pair asked about alone. Later asks are served from what was found, and only
// a pair not yet hashed, or one that still needs opening under a key, costs
// another pass. Results depend only on the bytes combined, so this is the
// same work the readers describe, without doing any of it twice.
#include "crypto.h"
#include "platform.h"
#include "share_set.h"
#include "staged_file.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace pair_search {

inline constexpr std::array<std::array<int, 2>, 3> kPairs{{{0, 1}, {1, 2}, {2, 0}}};

// The share numbers of pair p as the log names them: 1 and 2, 2 and 3, 3 and 1.
inline int firstNumber(int p) { return kPairs[p][0] + 1; }
inline int secondNumber(int p) { return kPairs[p][1] + 1; }

struct ShareFile {
    platform::File file;
    std::uint64_t size = 0;
};

struct KeyPairInfo {
    Bytes SecretBytes;
    share_set::KeyRecordFields fields;  // views into SecretBytes
    int keyId = 0;                      // the first key pair with the same key and nonce
};

// The outcome of opening a combined file under a key.
struct Opened {
    std::optional<Error> blockError;    // GCM could not be set up
    std::optional<Error> decryptError;  // the tag did not verify
    crypto::Digest plainHash{};
    std::unique_ptr<StagedFile> output;  // the decrypted bytes, when the reader writes them
    std::optional<Error> writeError;     // the output could not even be created
};

class Search {
public:
    // outputPath: where a restore writes the decrypted file (empty: nothing
    // is written, as in the verification).
    Search(std::array<std::optional<Bytes>, 3> keyShares, std::array<std::optional<ShareFile>, 3> fileShares,
           std::string outputPath);
    ~Search();

    bool keyPairPresent(int kp) const;
    bool filePairPresent(int fp) const;

    // Combines key pair kp. Combine's error, or the record (which may be too
    // short to hold its fields: then fields is empty).
    Result<const KeyPairInfo*> combineKeyPair(int kp);
    bool recordTooShort(int kp) const;
    // Makes the block cipher from key pair kp's key.
    Status makeCipher(int kp);

    // Combine's checks for file pair fp.
    Status checkFilePair(int fp);
    // The SHA-256 of file pair fp's combined file; key pair kp is the one the
    // caller will open it with next. Fails only when a share cannot be read.
    Result<crypto::Digest> combinedHash(int fp, int kp);
    // File pair fp's combined file opened with key pair kp's key and nonce.
    Result<Opened*> open(int kp, int fp);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pair_search
