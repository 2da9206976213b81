#pragma once
// One pass that rebuilds a file share from two good ones: both are read once,
// chunk by chunk, and the same polynomials are evaluated at a new
// x-coordinate, which ends the new share. Nothing is decrypted: the share is
// made from shares, never from the file.
#include "passes/staged_file.h"
#include "shareset/share_reader.h"

#include <cstdint>
#include <optional>

namespace rebuild_pass {

struct Outcome {
    std::optional<Error> readError;  // a good share failed while it was read
    bool stopped = false;            // the run was asked to stop: the output is to be dropped
};

// a and b: two file shares of equal length whose x-coordinates were read and
// differ; `at` differs from both. Writes the new share into `output` (a
// failed write is the staged file's own to report) and counts the bytes it
// reads on the progress meter.
Outcome run(shares::FileShare& a, shares::FileShare& b, std::uint8_t at, StagedFile& output);

}  // namespace rebuild_pass
