#pragma once
// The shape of a share set: how many shares of each kind it has, how many of
// them restore it, and of which kind they are. A set carries its shape from
// the moment it is planned (a split) or found (a reader), and every loop,
// buffer, thread and sentence over shares takes its counts from there. The
// groups of shares that the readers combine follow from the shape.
// It includes only the standard library, so that the front-end reads it too.
#include <cstddef>
#include <vector>

namespace share_set {

// What a file share holds: all of the encrypted file, shared as the key
// record is (every share as long as the file).
enum class SetKind { Full };

struct Shape {
    // Shares of each kind (key shares, file shares), one of each per share
    // folder; share n lives in share folder n, n = 1 .. shares.
    int shares = 3;
    // Shares of a kind that restore what was split.
    int threshold = 2;
    SetKind kind = SetKind::Full;

    bool operator==(const Shape&) const = default;
    // Both kinds' shares of a set, as the checks and repairs count them.
    int setShares() const { return 2 * shares; }
};

// The set that every protection made so far has: two of three, full shares.
// Its names and bytes are fixed for good (the golden sets hold them).
inline constexpr Shape kDefaultShape{};

// The bounds of a shape: an x-coordinate is a nonzero byte, so a set has at
// most 255 shares of a kind; one share restoring a set would be a copy.
inline constexpr int kMaxShares = 255;
inline constexpr int kMinThreshold = 2;
constexpr bool isValid(const Shape& s) {
    return s.threshold >= kMinThreshold && s.threshold <= s.shares && s.shares <= kMaxShares;
}

// A group: the slots (share number - 1) of `threshold` shares of one kind,
// combined together.
using Group = std::vector<int>;

// The groups the readers try, always in this order: from each slot s in
// turn, the `threshold` slots s, s + 1, ... counted round the set. For two of
// three that is slots (0, 1), (1, 2), (2, 0): shares 1 and 2, 2 and 3, 3 and
// 1. Every share is in `threshold` groups; where every share is needed
// there is one group.
inline std::vector<Group> groupsOf(const Shape& shape) {
    std::vector<Group> groups;
    const int starts = shape.threshold == shape.shares ? 1 : shape.shares;
    for (int s = 0; s < starts; ++s) {
        Group g;
        for (int i = 0; i < shape.threshold; ++i) g.push_back((s + i) % shape.shares);
        groups.push_back(std::move(g));
    }
    return groups;
}

// Every two slots of a set once, nearest first round the set: (0, 1), (1,
// 2), ..., (n - 1, 0), then those two apart, and so on. For three shares
// these are the groups of two in their order; the checks that compare share
// folders with one another take them in this order.
inline std::vector<Group> slotPairsOf(int shares) {
    std::vector<Group> pairs;
    for (int apart = 1; 2 * apart <= shares; ++apart)
        for (int s = 0; s < shares; ++s) {
            // Half way round, (s, s + apart) and (s + apart, s) are one pair.
            if (2 * apart == shares && s >= apart) break;
            pairs.push_back({s, (s + apart) % shares});
        }
    return pairs;
}

// Whether a group holds a slot.
inline bool holds(const Group& group, int slot) {
    for (int s : group)
        if (s == slot) return true;
    return false;
}

}  // namespace share_set
