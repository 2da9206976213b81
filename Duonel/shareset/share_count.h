#pragma once
// How many shares a set has and how many restore it: the one place these
// numbers are written. Every loop, table and text over shares, in the share
// tool and in the front-end, takes them from here, so that a set of another
// size changes this header and the set's format, not the code above them.
// It includes nothing, so that the front-end can read it too.
#include <array>

namespace share_set {

// Shares of each kind (key shares, file shares), one of each per share
// folder; share n lives in share folder n, n = 1 .. kShares.
inline constexpr int kShares = 3;
// Shares of a kind that restore what was split.
inline constexpr int kThreshold = 2;

// The pairs of shares that the readers try, always in this order: slots
// (0, 1), (1, 2), (2, 0), that is shares 1 and 2, 2 and 3, 3 and 1. Pair p
// names slots kPairs[p][0] and kPairs[p][1] (share number = slot + 1).
inline constexpr std::array<std::array<int, 2>, 3> kPairs{{{0, 1}, {1, 2}, {2, 0}}};
inline constexpr int kPairCount = static_cast<int>(kPairs.size());
// The pair of two different slots, whichever order they come in; -1 for a
// slot with itself.
constexpr int pairOf(int a, int b) {
    for (int p = 0; p < kPairCount; ++p)
        if ((kPairs[p][0] == a && kPairs[p][1] == b) || (kPairs[p][0] == b && kPairs[p][1] == a)) return p;
    return -1;
}

static_assert(kThreshold == 2, "the readers combine pairs: a threshold above two needs larger groups");
static_assert(kPairCount == kShares * (kShares - 1) / 2, "every pair of shares is tried once");

// Both kinds' shares of a set, as the checks and repairs count them.
inline constexpr int kSetShares = 2 * kShares;

}  // namespace share_set
