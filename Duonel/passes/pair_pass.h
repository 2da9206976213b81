#pragma once
// One pass over the file shares of a set: the pairs asked for are combined
// chunk by chunk, each group of byte-identical combined streams is hashed
// once, and one pair's stream may be opened (decrypted, its plaintext hashed
// and written) on the way.
//
// Two threads share the pass: the calling thread reads, combines, decrypts,
// hashes the plaintext and writes; a worker compares and hashes the combined
// streams a few chunks behind (an intact set: one stream), so that each core
// has one of the two hashes. Files are read and written by the calling thread
// alone.
#include "crypto/crypto.h"
#include "shareset/share_reader.h"
#include "passes/staged_file.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace pair_pass {

// A pair's combined stream to open during the pass.
struct OpenJob {
    crypto::AesGcm* cipher;  // made from the key; started anew here
    ConstByteSpan nonce;
    int pair;
    StagedFile* output;  // receives the plaintext; null when nobody keeps it
};

struct Opened {
    std::optional<Error> blockError;    // GCM could not be set up
    std::optional<Error> decryptError;  // the tag did not verify
    crypto::Digest plainHash{};
};

struct Outcome {
    // A share that failed while it was read (slot n - 1 for share n). When
    // any is set the pass was abandoned and nothing below holds.
    std::array<std::optional<Error>, 3> readErrors;
    // The run was asked to stop: the pass was abandoned.
    bool stopped = false;
    bool completed() const { return !stopped && !readErrors[0] && !readErrors[1] && !readErrors[2]; }
    // For each pair that was hashed: the SHA-256 of its combined stream, and
    // its group (pairs of one group gave byte-identical streams; the group is
    // named by its first pair).
    std::array<crypto::Digest, 3> hashes{};
    std::array<int, 3> group{0, 1, 2};
    Opened opened;  // when a job was given
};

// files: the set's file shares (null where there is none). Every pair in
// hashPairs, and the job's pair, must have both shares, of equal length and
// with distinct x-coordinates that were read (Combine's checks passed).
Outcome run(const std::array<shares::FileShare*, 3>& files, std::span<const int> hashPairs, const OpenJob* job);

}  // namespace pair_pass
