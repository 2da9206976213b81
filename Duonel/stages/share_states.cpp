#include "stages/share_states.h"

#include <algorithm>

KindJudgements judgeShares(const KindFindings& f) {
    const std::size_t count = f.read.size();
    KindJudgements out(count);
    // The shares that can be judged by their groups: read whole, with an
    // x-coordinate.
    std::vector<bool> candidate(count);
    for (std::size_t i = 0; i < count; ++i) {
        ShareJudgement& j = out[i];
        if (!f.read[i]) {
            j.state = f.there[i] ? ShareState::Unreadable : ShareState::Missing;
            if (f.there[i]) j.reason = f.readError[i];
            continue;
        }
        if (f.readError[i] || !f.x[i]) {
            j.state = ShareState::Unreadable;
            j.reason = f.readError[i];
            continue;
        }
        candidate[i] = true;
    }
    const auto all = [](const share_set::Group& g, const auto& test) {
        return std::ranges::all_of(g, [&](int slot) { return test(static_cast<std::size_t>(slot)); });
    };
    // A group passes only when all its shares are true shares of the set at
    // distinct x-coordinates: each share of a passing group is good.
    std::vector<bool> passing(count);
    for (std::size_t g = 0; g < f.groups.size(); ++g)
        if (f.groupPasses[g] && all(f.groups[g], [&](std::size_t s) { return candidate[s]; }))
            for (int slot : f.groups[g]) passing[static_cast<std::size_t>(slot)] = true;
    const bool any = std::ranges::any_of(passing, [](bool b) { return b; });
    // The good share that stands for share i's x-coordinate: of the shares
    // that pass with it, the first that is a file itself, else the first.
    const auto goodWithXOf = [&](std::size_t i) {
        int first = -1;
        for (std::size_t k = 0; k < count; ++k) {
            if (!passing[k] || f.x[k] != f.x[i]) continue;
            if (!f.link[k]) return static_cast<int>(k);
            if (first < 0) first = static_cast<int>(k);
        }
        return first;
    };
    // Whether the shares of a group stand at distinct x-coordinates.
    const auto distinctXs = [&](const share_set::Group& g) {
        for (std::size_t a = 0; a < g.size(); ++a)
            for (std::size_t b = a + 1; b < g.size(); ++b)
                if (f.x[static_cast<std::size_t>(g[a])] == f.x[static_cast<std::size_t>(g[b])]) return false;
        return true;
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (!candidate[i]) continue;
        ShareJudgement& j = out[i];
        if (!any) {
            j.state = ShareState::Undecided;
            continue;
        }
        const int holder = goodWithXOf(i);
        if (!passing[i]) {
            // A share that passes with nothing while a group passes is bad;
            // if it holds a good share's x-coordinate, it is that share's
            // copy gone wrong, or another's mistaken for it.
            j.state = holder >= 0 ? ShareState::Duplicate : ShareState::Damaged;
            j.duplicateOf = holder;
            continue;
        }
        if (holder != static_cast<int>(i)) {
            // Two good shares with one x-coordinate are one share twice.
            j.state = ShareState::Duplicate;
            j.duplicateOf = holder;
            continue;
        }
        // Good shares at distinct x-coordinates restore together. One that
        // passes in a group but not in another of good shares means a share
        // changed while it was read: which one is bad cannot be told.
        bool withEveryOther = true;
        for (std::size_t g = 0; g < f.groups.size(); ++g) {
            const share_set::Group& group = f.groups[g];
            if (share_set::holds(group, static_cast<int>(i)) && all(group, [&](std::size_t s) { return passing[s]; }) &&
                distinctXs(group) && !f.groupPasses[g])
                withEveryOther = false;
        }
        j.state = withEveryOther ? ShareState::Intact : ShareState::Undecided;
    }
    return out;
}

bool allIntact(const KindJudgements& judged) {
    return std::ranges::all_of(judged, [](const ShareJudgement& j) { return j.state == ShareState::Intact; });
}
