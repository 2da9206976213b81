#pragma once
// One pass over the file shares of a set: the groups asked for are combined
// chunk by chunk, each set of byte-identical combined streams is hashed
// once, and one group's stream may be opened (decrypted, its plaintext
// hashed and written to a sink) on the way.
//
// Threads share the pass: a reader a share reads a few blocks ahead while
// the calling thread combines, decrypts and writes; a worker compares and
// hashes the combined streams a few chunks behind (an intact set: one
// stream), and a hasher hashes the plaintext, so that each of the two hashes
// has a core. A read from the device waits for the disk (past the cache, no
// read-ahead of the system's does it for us), and this way the waiting
// overlaps the work, with a read of every share at the disk at once. Each
// share is read by its reader alone, one read after the other in the file's
// order, and the sinks are written by the calling thread alone.
#include "crypto/crypto.h"
#include "passes/sink.h"
#include "shareset/shape.h"
#include "shareset/share_reader.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace group_pass {

// A group's combined stream to open during the pass.
struct OpenJob {
    crypto::AesGcm* cipher;  // made from the key; started anew here
    ConstByteSpan nonce;
    int group;
    Sink* output;  // receives the plaintext; null when nobody keeps it
};

// A share to rebuild from one of the groups combined in the pass: the same
// polynomials evaluated at a new x-coordinate, which ends the new share, so
// that the group is read once for both.
struct RebuildJob {
    int group;
    std::uint8_t x;  // differs from the group's
    Sink* output;    // receives the share; its failures are its own
};

struct Opened {
    std::optional<Error> blockError;    // GCM could not be set up
    std::optional<Error> decryptError;  // the tag did not verify
    crypto::Digest plainHash{};
};

struct Outcome {
    explicit Outcome(std::size_t shares, std::size_t groups);

    // A share that failed while it was read (slot n - 1 for share n). When
    // any is set the pass was abandoned and nothing below holds.
    std::vector<std::optional<Error>> readErrors;
    // The run was asked to stop: the pass was abandoned.
    bool stopped = false;
    // The opening's sink was abandoned by whoever reads it (a pipe's
    // reader ended): the pass was given up.
    bool outputAbandoned = false;
    bool completed() const;
    // For each group that was hashed: the SHA-256 of its combined stream, and
    // its stream (groups of one stream gave byte-identical streams; the
    // stream is named by its first group).
    std::vector<crypto::Digest> hashes;
    std::vector<int> stream;
    Opened opened;  // when a job was given
};

// The set's file shares, slot n - 1 for share n (null where there is none),
// and the set's groups (ShareSet::groups).
struct Shares {
    std::vector<shares::FileShare*> files;
    std::span<const share_set::Group> groups;
};

// Every group in hashGroups, and the job's group, must have all of its
// shares, of equal length and with distinct x-coordinates that were read
// (Combine's checks passed). A rebuild's group must be one of hashGroups;
// its share is whole only when the pass completed.
Outcome run(const Shares& shares, std::span<const int> hashGroups, const OpenJob* job,
            const RebuildJob* rebuild = nullptr);

}  // namespace group_pass
