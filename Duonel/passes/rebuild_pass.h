#pragma once
// One pass that rebuilds a file share from a group of good ones: each is
// read once, chunk by chunk, and the same polynomials are evaluated at a new
// x-coordinate, which ends the new share. Nothing is decrypted: the share is
// made from shares, never from the file.
#include "passes/sink.h"
#include "shareset/share_reader.h"

#include <cstdint>
#include <optional>
#include <span>

namespace rebuild_pass {

struct Outcome {
    std::optional<Error> readError;  // a good share failed while it was read
    bool stopped = false;            // the run was asked to stop: the output is to be dropped
};

// group: as many file shares as restore the set, of equal length, whose
// x-coordinates were read and differ; `at` differs from all of them. Writes
// the new share into `output` (a failed write is the sink's own to report)
// and counts the bytes it reads on the progress meter.
Outcome run(std::span<shares::FileShare* const> group, std::uint8_t at, Sink& output);

}  // namespace rebuild_pass
