#pragma once
// The golden share sets: one a case, committed under tests/golden/sets/<id>,
// and the way today's tool makes them (README.md beside this file).
#include "base/bytes.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace golden {

namespace fs = std::filesystem;

struct Case {
    std::string id;        // its folder under tests/golden/sets
    std::string fileName;  // the file protected
    Bytes content;
    std::uint64_t drawSeed;  // the seed of every random draw of its split
};
const std::vector<Case>& cases();

// Writes the case's file in the current folder and splits it by the tool's
// whole SPLIT run, in this process: every draw from the random source gives
// the case's seeded bytes, and every worker runs its jobs on this thread, so
// that the draws come in one order. Fails the test if the run fails.
void remake(const Case& c);

// Where the case's set is read from: the committed one in the source tree,
// or, when TESSARON_GOLDEN_WRITE names a folder, the one written there.
fs::path committed(const Case& c);
// The folder named by TESSARON_GOLDEN_WRITE, or nothing.
std::string writeFolder();

}  // namespace golden
