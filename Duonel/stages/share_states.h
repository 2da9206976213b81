#pragma once
// How each share of one kind stands, judged from what reading the shares and
// trying every combination found. A share in a passing pair is good; a share
// is called intact only if it also passes with every other good share at
// another x-coordinate: two shares that each pass with a third but not with
// each other are not both good, whatever a count of passing pairs would say.
// Of two shares with one x-coordinate, the one that passes is the good one:
// the other is the duplicate. When both pass (the same bytes twice), a link
// is the duplicate of the file it leads to (replacing the file would leave the
// link leading nowhere); of two files, the higher-numbered one.
#include "base/error.h"
#include "shareset/share_count.h"

#include <array>
#include <cstdint>
#include <optional>

enum class ShareState {
    Intact,      // passes with every other intact share of its kind
    Damaged,     // passes with none, while a pair without it passes
    Duplicate,   // holds a good share's x-coordinate and is not needed, or does not pass (a copy, a link, a
                 // damaged copy): counted as damaged
    Missing,     // nothing is there
    Unreadable,  // something is there that could not be read (reason says why)
    Undecided,   // the combinations cannot tell whether it is good
};

struct ShareJudgement {
    ShareState state = ShareState::Undecided;
    int duplicateOf = -1;         // Duplicate: the good share's slot (n - 1)
    std::optional<Error> reason;  // Unreadable
};

// What was found of the shares of one kind; slot n - 1 for share n.
struct KindFindings {
    std::array<bool, share_set::kShares> read{};                     // read (or opened) whole
    std::array<bool, share_set::kShares> there{};                    // not read, but something is at its path
    std::array<std::optional<Error>, share_set::kShares> readError;  // why it was not read, or failed while read
    std::array<std::optional<std::uint8_t>, share_set::kShares> x;   // its x-coordinate, where it was read
    std::array<bool, share_set::kShares> link{};                     // its name is a link to another file
    std::array<bool, share_set::kPairCount> pairPasses{};  // pair p (share_set::kPairs) passed in some combination
};

// The judgements of one kind's shares, slot n - 1 for share n.
using KindJudgements = std::array<ShareJudgement, share_set::kShares>;

KindJudgements judgeShares(const KindFindings& found);

// Whether every share of a kind is intact.
bool allIntact(const KindJudgements& judged);
