#include "stages/share_states.h"

#include <algorithm>

using share_set::kPairCount;
using share_set::kPairs;
using share_set::kShares;

namespace {

// The pair of two slots, whichever order they come in.
int pairOf(int a, int b) {
    for (int p = 0; p < kPairCount; ++p)
        if ((kPairs[p][0] == a && kPairs[p][1] == b) || (kPairs[p][0] == b && kPairs[p][1] == a)) return p;
    panic("judgeShares: no pair of a share with itself");
}

}  // namespace

KindJudgements judgeShares(const KindFindings& f) {
    KindJudgements out;
    // The shares still in the running: read whole, and not a second copy of
    // an x-coordinate (the higher-numbered of two is the duplicate).
    std::array<bool, kShares> candidate{};
    for (int i = 0; i < kShares; ++i) {
        ShareJudgement& j = out[i];
        if (!f.read[i]) {
            j.state = f.there[i] ? ShareState::Unreadable : ShareState::Missing;
            if (f.there[i]) j.reason = f.readError[i];
            continue;
        }
        if (f.readError[i]) {
            j.state = ShareState::Unreadable;
            j.reason = f.readError[i];
            continue;
        }
        for (int k = 0; k < i && f.x[i]; ++k) {
            if (f.read[k] && f.x[k] == f.x[i]) {
                j.state = ShareState::Duplicate;
                j.duplicateOf = k;
                break;
            }
        }
        candidate[i] = j.state != ShareState::Duplicate;
    }
    // Shares that some passing pair of candidates uses.
    std::array<bool, kShares> passing{};
    for (int p = 0; p < kPairCount; ++p) {
        const auto [a, b] = kPairs[p];
        if (f.pairPasses[p] && candidate[a] && candidate[b]) passing[a] = passing[b] = true;
    }
    const bool any = std::ranges::any_of(passing, [](bool b) { return b; });
    for (int i = 0; i < kShares; ++i) {
        if (!candidate[i]) continue;
        if (!any) {
            out[i].state = ShareState::Undecided;
        } else if (!passing[i]) {
            out[i].state = ShareState::Damaged;
        } else {
            bool withEveryOther = true;
            for (int k = 0; k < kShares; ++k)
                if (k != i && passing[k] && !f.pairPasses[pairOf(i, k)]) withEveryOther = false;
            // Passing with one good share but not with another: one of the
            // two is bad, and nothing tells which.
            out[i].state = withEveryOther ? ShareState::Intact : ShareState::Undecided;
        }
    }
    return out;
}

bool allIntact(const KindJudgements& judged) {
    return std::ranges::all_of(judged, [](const ShareJudgement& j) { return j.state == ShareState::Intact; });
}
