#pragma once
// SHA-256 of several streams that arrive in step, chunk by chunk, hashing
// each set of byte-identical streams once. The groups of an intact share
// set combine to the same encrypted file, so the verification hashes one
// stream where it would otherwise hash three.
//
// Streams start in one group. At each chunk a stream stays with the earliest
// stream of its group whose chunk equals its own; one that parts from its
// group takes a copy of the group's hash so far and goes on alone (or with
// the others that part the same way).
#include "base/bytes.h"
#include "crypto/crypto.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

class StreamGroups {
public:
    explicit StreamGroups(std::size_t streams);

    // The next chunk of every stream, in stream order; all of one length.
    void update(std::span<const ConstByteSpan> chunks);
    // Ends the hashing: the SHA-256 of every stream.
    std::vector<crypto::Digest> finish();
    // The group of a stream: the lowest index among the streams that were
    // byte-identical to it throughout.
    std::size_t group(std::size_t stream) const { return group_[stream]; }

private:
    std::vector<std::size_t> group_;
    std::vector<std::optional<crypto::Sha256>> hash_;  // held by each group's first stream
};
