#pragma once
// One pass over the file shares of a set: the pairs asked for are combined
// chunk by chunk, each group of byte-identical combined streams is hashed
// once, and one pair's stream may be opened (decrypted, its plaintext hashed
// and written) on the way.
//
// Threads share the pass: a reader a share reads a few blocks ahead while
// the calling thread combines, decrypts and writes; a worker compares and
// hashes the combined streams a few chunks behind (an intact set: one
// stream), and a hasher hashes the plaintext, so that each of the two hashes
// has a core. A read from the device waits for the disk (past the cache, no
// read-ahead of the system's does it for us), and this way the waiting
// overlaps the work, with a read of every share at the disk at once. Each
// share is read by its reader alone, one read after the other in the file's
// order, and files are written by the calling thread alone.
#include "crypto/crypto.h"
#include "shareset/share_count.h"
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

// A share to rebuild from one of the pairs combined in the pass: the same
// polynomials evaluated at a new x-coordinate, which ends the new share, so
// that the pair is read once for both.
struct RebuildJob {
    int pair;
    std::uint8_t x;      // differs from the pair's
    StagedFile* output;  // receives the share; its failures are its own
};

struct Opened {
    std::optional<Error> blockError;    // GCM could not be set up
    std::optional<Error> decryptError;  // the tag did not verify
    crypto::Digest plainHash{};
};

// Each pair in a group of its own.
constexpr std::array<int, share_set::kPairCount> ownGroups() {
    std::array<int, share_set::kPairCount> group{};
    for (int p = 0; p < share_set::kPairCount; ++p) group[p] = p;
    return group;
}

struct Outcome {
    // A share that failed while it was read (slot n - 1 for share n). When
    // any is set the pass was abandoned and nothing below holds.
    std::array<std::optional<Error>, share_set::kShares> readErrors;
    // The run was asked to stop: the pass was abandoned.
    bool stopped = false;
    bool completed() const {
        if (stopped) return false;
        for (const auto& e : readErrors)
            if (e) return false;
        return true;
    }
    // For each pair that was hashed: the SHA-256 of its combined stream, and
    // its group (pairs of one group gave byte-identical streams; the group is
    // named by its first pair).
    std::array<crypto::Digest, share_set::kPairCount> hashes{};
    std::array<int, share_set::kPairCount> group = ownGroups();
    Opened opened;  // when a job was given
};

// The set's file shares, slot n - 1 for share n (null where there is none).
using Files = std::array<shares::FileShare*, share_set::kShares>;

// Every pair in hashPairs, and the job's pair, must have both shares, of
// equal length and with distinct x-coordinates that were read (Combine's
// checks passed). A rebuild's pair must be one of hashPairs; its share is
// whole only when the pass completed.
Outcome run(const Files& files, std::span<const int> hashPairs, const OpenJob* job,
            const RebuildJob* rebuild = nullptr);

}  // namespace pair_pass
