#include "stages/survey.h"
#include "messages/messages.h"
#include "platform/files.h"
#include "platform/process.h"
#include "report/log.h"
#include "report/progress.h"
#include "shareset/set_finder.h"
#include "stages/narration.h"

#include <algorithm>

using namespace shares;
using share_set::Kind;
using share_set::kPairCount;
using share_set::kShares;
using share_set::ShareSet;

namespace {

// What reading found of the shares of one kind, before the combinations.
template <class Share, class XOf>
KindFindings readFindings(const ShareSet& set, Kind kind, const std::array<std::optional<Share>, kShares>& found,
                          const std::array<std::optional<Error>, kShares>& errors, XOf xOf) {
    KindFindings f;
    for (int i = 0; i < kShares; ++i) {
        f.read[i] = found[i].has_value();
        f.link[i] = platform::isLink(set.path(kind, i + 1));
        if (!f.read[i]) {
            f.there[i] = platform::exists(set.path(kind, i + 1));
            f.readError[i] = errors[i];
            continue;
        }
        const Result<std::uint8_t> x = xOf(*found[i]);
        if (x)
            f.x[i] = *x;
        else
            f.readError[i] = x.error();
    }
    return f;
}

Result<std::uint8_t> keyX(const KeyShare& s) {
    if (s.bytes.empty()) return fail("the share file is empty");
    return s.bytes.back();
}

Result<std::uint8_t> fileX(const FileShare& s) { return s.x; }

void tellState(int kind, int n, const ShareJudgement& j, const std::string& path) {
    auto& log = tlog::tool();
    const char* word = messages::kKindWords[kind];
    switch (j.state) {
    case ShareState::Intact: return log.printf(messages::kShareIntact, {word, n, path});
    case ShareState::Damaged: return log.printf(messages::kShareDamaged, {word, n, path});
    case ShareState::Missing: return log.printf(messages::kShareMissing, {word, n, path});
    case ShareState::Undecided: return log.printf(messages::kShareUndecided, {word, n, path});
    case ShareState::Unreadable:
        return log.printf(messages::kShareUnreadable, {word, n, j.reason ? j.reason->text : "", path});
    case ShareState::Duplicate:
        return log.printf(messages::kShareDuplicate, {word, n, word, j.duplicateOf + 1, path});
    }
}

}  // namespace

std::vector<std::pair<int, int>> foldersAsOne(const ShareSet& set) {
    std::array<std::vector<platform::FolderPlace>, kShares> places;
    for (int i = 0; i < kShares; ++i)
        for (Kind kind : {Kind::Key, Kind::File})
            if (auto p = platform::folderPlaceOf(share_set::folderOf(set.path(kind, i + 1))); p) places[i].push_back(*p);
    std::vector<std::pair<int, int>> one;
    for (const auto& [a, b] : share_set::kPairs) {
        const bool shared = std::ranges::any_of(places[a], [&](const platform::FolderPlace& p) {
            return std::ranges::find(places[b], p) != places[b].end();
        });
        if (shared) one.emplace_back(std::min(a, b), std::max(a, b));
    }
    return one;
}

SurveyResult SurveyShares(const std::string& FolderName, const std::vector<std::string>& furtherFolders,
                          unsigned passesAfter, const RebuildPlanner& planner) {
    using End = SurveyResult::End;
    if (platform::interrupted()) return tellStopped(), SurveyResult{End::Stopped, {}};
    const std::optional<ShareSet> set = share_folders::setNamedBy(FolderName, furtherFolders);
    if (!set) return {End::NoSet, {}};

    Found found;
    // What the disk holds is judged, not what the system keeps of it.
    share_folders::readKeyShares(*set, found, platform::Source::Device);
    share_folders::readFileShares(*set, found, platform::Source::Device);
    Survey s{*set, {}, std::nullopt, {}, {}, {}, {}, {}, 0, false};
    std::array<KindFindings, 2> findings{readFindings(*set, Kind::Key, found.keys, found.keyErrors, keyX),
                                         readFindings(*set, Kind::File, found.files, found.fileErrors, fileX)};
    std::uint64_t shareSize = 0;
    for (int i = 0; i < kShares; ++i) {
        if (found.files[i]) shareSize = found.files[i]->size;
        if (found.keys[i]) {
            s.keyShares[i] = found.keys[i]->bytes;
            s.keyPermissions[i] = found.keys[i]->permissions;
        }
    }

    s.fileShareSize = shareSize;
    // Every pair is hashed in one pass over the file shares.
    progress::tool().expect((kShares + passesAfter) * shareSize);
    const std::optional<pair_pass::RebuildJob> rebuild = planner ? planner(*set, found) : std::nullopt;
    PairEngine engine = PairEngine::forVerification(std::move(found));
    if (rebuild) engine.rebuildOnTheWay(*rebuild);
    auto& keyPairPasses = findings[0].pairPasses;
    auto& filePairPasses = findings[1].pairPasses;
    for (int kp = 0; kp < kPairCount; ++kp) {
        if (!engine.keyPairPresent(kp)) continue;
        const PairEngine::KeyPair key = engine.keyPair(kp);
        if (key.outcome == PairEngine::KeyPair::Outcome::CannotCombine) {
            tellKeyPairRefused(kp);
            continue;
        }
        if (!tellKeyPair(key, kp)) continue;
        for (int fp = 0; fp < kPairCount; ++fp) {
            if (!engine.filePairPresent(fp)) continue;
            const PairEngine::Combination c = engine.combination(kp, fp);
            if (c.outcome == PairEngine::Combination::Outcome::Stopped) return tellStopped(), SurveyResult{End::Stopped, {}};
            if (c.outcome == PairEngine::Combination::Outcome::CannotCombine) {
                tellFilePairRefused(fp);
                continue;
            }
            if (!tellCombination(c, fp, kRestoreWords)) continue;
            keyPairPasses[kp] = filePairPasses[fp] = true;
            if (!s.restoring) s.restoring = std::pair{kp, fp};
        }
    }
    // A file share that failed while a pass read it cannot be judged by its
    // pairs: its reason is told.
    for (int i = 0; i < kShares; ++i)
        if (const auto& e = engine.fileShareReadError(i); e && !findings[1].readError[i]) findings[1].readError[i] = e;
    s.rebuiltOnTheWay = engine.rebuiltOnTheWay();

    for (int kind = 0; kind < 2; ++kind) {
        s.judged[kind] = judgeShares(findings[kind]);
        s.pairPasses[kind] = findings[kind].pairPasses;
        s.x[kind] = findings[kind].x;
        for (int n = 1; n <= kShares; ++n)
            tellState(kind, n, s.judged[kind][n - 1], set->path(kind == 0 ? Kind::Key : Kind::File, n));
    }
    s.foldersAsOne = foldersAsOne(*set);
    for (const auto& [a, b] : s.foldersAsOne)
        tlog::tool().printf(messages::kFoldersAreOne,
                            {a + 1, b + 1, share_set::folderOf(set->filePath(a + 1)), share_set::folderOf(set->filePath(b + 1))});
    return {End::Done, std::move(s)};
}

std::string sharesNotIntact(const Survey& survey) {
    std::vector<std::string> names;
    for (int kind = 0; kind < 2; ++kind)
        for (int n = 1; n <= kShares; ++n)
            if (survey.judged[kind][n - 1].state != ShareState::Intact)
                names.push_back(std::string(messages::kKindWords[kind]) + " Share " + std::to_string(n));
    return listed(names) + (names.size() == 1 ? " is" : " are");
}
