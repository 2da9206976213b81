#pragma once
// How each share of one kind stands, judged from what reading the shares and
// trying every combination found. A share in a passing group is good; a
// share is called intact only if it also passes in every group it forms with
// other good shares at other x-coordinates: two shares that each pass with a
// third but not with each other are not both good, whatever a count of
// passing groups would say.
// Of two shares with one x-coordinate, the one that passes is the good one:
// the other is the duplicate. When both pass (the same bytes twice), a link
// is the duplicate of the file it leads to (replacing the file would leave the
// link leading nowhere); of two files, the higher-numbered one.
#include "base/error.h"
#include "shareset/shape.h"

#include <cstdint>
#include <optional>
#include <vector>

enum class ShareState {
    Intact,      // passes with every other intact share of its kind
    Damaged,     // passes in no group, while a group without it passes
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

// What was found of the shares of one kind; slot n - 1 for share n, one
// for each share of the set's shape.
struct KindFindings {
    explicit KindFindings(const share_set::Shape& shape)
        : groups(share_set::groupsOf(shape)), read(slots(shape)), there(slots(shape)), readError(slots(shape)),
          x(slots(shape)), link(slots(shape)), groupPasses(groups.size()) {}

    std::vector<share_set::Group> groups;           // the set's groups, in their order
    std::vector<bool> read;                         // read (or opened) whole
    std::vector<bool> there;                        // not read, but something is at its path
    std::vector<std::optional<Error>> readError;    // why it was not read, or failed while read
    std::vector<std::optional<std::uint8_t>> x;     // its x-coordinate, where it was read
    std::vector<bool> link;                         // its name is a link to another file
    std::vector<bool> groupPasses;                  // group g (groups[g]) passed in some combination

private:
    static std::size_t slots(const share_set::Shape& shape) { return static_cast<std::size_t>(shape.shares); }
};

// The judgements of one kind's shares, slot n - 1 for share n.
using KindJudgements = std::vector<ShareJudgement>;

KindJudgements judgeShares(const KindFindings& found);

// Whether every share of a kind is intact.
bool allIntact(const KindJudgements& judged);
