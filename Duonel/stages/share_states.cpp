#include "stages/share_states.h"

#include <algorithm>

using share_set::kPairCount;
using share_set::kPairs;
using share_set::kShares;

KindJudgements judgeShares(const KindFindings& f) {
    KindJudgements out;
    // The shares that can be judged by their pairs: read whole, with an
    // x-coordinate.
    std::array<bool, kShares> candidate{};
    for (int i = 0; i < kShares; ++i) {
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
    // A pair passes only when both its shares are true shares of the set at
    // two x-coordinates: each share of a passing pair is good.
    std::array<bool, kShares> passing{};
    for (int p = 0; p < kPairCount; ++p) {
        const auto [a, b] = kPairs[p];
        if (f.pairPasses[p] && candidate[a] && candidate[b]) passing[a] = passing[b] = true;
    }
    const bool any = std::ranges::any_of(passing, [](bool b) { return b; });
    // The good share that stands for share i's x-coordinate: of the shares
    // that pass with it, the first that is a file itself, else the first.
    const auto goodWithXOf = [&](int i) {
        int first = -1;
        for (int k = 0; k < kShares; ++k) {
            if (!passing[k] || f.x[k] != f.x[i]) continue;
            if (!f.link[k]) return k;
            if (first < 0) first = k;
        }
        return first;
    };
    for (int i = 0; i < kShares; ++i) {
        if (!candidate[i]) continue;
        ShareJudgement& j = out[i];
        if (!any) {
            j.state = ShareState::Undecided;
            continue;
        }
        const int holder = goodWithXOf(i);
        if (!passing[i]) {
            // A share that passes with nothing while a pair passes is bad;
            // if it holds a good share's x-coordinate, it is that share's
            // copy gone wrong, or another's mistaken for it.
            j.state = holder >= 0 ? ShareState::Duplicate : ShareState::Damaged;
            j.duplicateOf = holder;
            continue;
        }
        if (holder != i) {
            // Two good shares with one x-coordinate are one share twice.
            j.state = ShareState::Duplicate;
            j.duplicateOf = holder;
            continue;
        }
        // Good shares at two x-coordinates restore together. One that passes
        // with a good share but not with another means a share changed while
        // it was read: which one is bad cannot be told.
        bool withEveryOther = true;
        for (int k = 0; k < kShares; ++k)
            if (k != i && passing[k] && f.x[k] != f.x[i] && !f.pairPasses[share_set::pairOf(i, k)]) withEveryOther = false;
        j.state = withEveryOther ? ShareState::Intact : ShareState::Undecided;
    }
    return out;
}

bool allIntact(const KindJudgements& judged) {
    return std::ranges::all_of(judged, [](const ShareJudgement& j) { return j.state == ShareState::Intact; });
}
