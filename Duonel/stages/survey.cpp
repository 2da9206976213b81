/*
 * Reads the shares of one set from the device, tries its key groups with its file groups, and
 * turns the outcomes into one judgement per share. SurveyShares drives the run: the readers fill a
 * Found, readFindings takes from it what the judging needs, and the Found then moves into the
 * GroupEngine. combineEveryGroup notes in the findings which groups passed, and judgeShares works
 * from those notes and the read errors together. In the paired arrays index 0 is the key shares
 * and 1 the file shares; slot n - 1 is share n. A stop drops the partial findings and returns no
 * survey.
 */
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
using share_set::ShareSet;

namespace {

// What reading found of the shares of one kind, before the combinations.
template <class Share, class XOf>
KindFindings readFindings(const ShareSet& set, Kind kind, const std::vector<std::optional<Share>>& found,
                          const std::vector<std::optional<Error>>& errors, XOf xOf) {
    KindFindings f(set.shape());
    for (std::size_t i = 0; i < found.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        f.read[i] = found[i].has_value();
        f.link[i] = platform::isLink(set.path(kind, n));
        // Whether the path exists is asked only for a share that could not be read; this keeps a
        // file that is there but unreadable apart from one that is gone.
        if (!f.read[i]) {
            f.there[i] = platform::exists(set.path(kind, n));
            f.readError[i] = errors[i];
            continue;
        }
        // A share can be read and still yield no x: read stays true, the x slot stays empty and
        // the reason goes into readError.
        const Result<std::uint8_t> x = xOf(*found[i]);
        if (x)
            f.x[i] = *x;
        else
            f.readError[i] = x.error();
    }
    return f;
}

// The x of a key share is its last byte: bytes 5, 9, 2 give x = 2. The empty case is refused first
// because back() on an empty buffer is undefined.
Result<std::uint8_t> keyX(const KeyShare& s) {
    if (s.bytes.empty()) return fail("the share file is empty");
    return s.bytes.back();
}

// Cannot fail; it returns a Result so that readFindings can call it the same way as keyX.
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
        // duplicateOf is a slot, counted from 0, while the entry names share numbers: slot 0 is
        // told as share 1.
        return log.printf(messages::kShareDuplicate, {word, n, word, j.duplicateOf + 1, path});
    }
}

// Every key group with every file group, in their order, as a restore would
// try them: each told, the groups that passed noted.
bool combineEveryGroup(const ShareSet& set, GroupEngine& engine, std::array<KindFindings, 2>& findings,
                       Survey& s) {
    const std::vector<share_set::Group>& groups = set.groups();
    for (int kg = 0; kg < engine.groupCount(); ++kg) {
        const share_set::Group& keyGroup = groups[static_cast<std::size_t>(kg)];
        // A group that is not present is passed over without an entry here; its missing shares are
        // told later, share by share.
        if (!engine.keyGroupPresent(kg)) continue;
        const GroupEngine::KeyGroup key = engine.keyGroup(kg);
        if (key.outcome == GroupEngine::KeyGroup::Outcome::CannotCombine) {
            tellKeyGroupRefused(keyGroup);
            continue;
        }
        // A key group that fails here is tried with no file group, so it never counts as passing
        // and marks no file group either.
        if (!tellKeyGroup(key, keyGroup)) continue;
        for (int fg = 0; fg < engine.groupCount(); ++fg) {
            const share_set::Group& fileGroup = groups[static_cast<std::size_t>(fg)];
            if (!engine.fileGroupPresent(fg)) continue;
            const GroupEngine::Combination c = engine.combination(kg, fg);
            // False means stopped, not that nothing restored: a set where every combination fails
            // still ends in true.
            if (c.outcome == GroupEngine::Combination::Outcome::Stopped) return false;
            if (c.outcome == GroupEngine::Combination::Outcome::CannotCombine) {
                tellFileGroupRefused(fileGroup);
                continue;
            }
            if (!tellCombination(c, fileGroup, kRestoreWords)) continue;
            // One passing combination is enough for both of its groups, and a later failure does
            // not clear the mark. If key group 1 passes with file group 0 and fails with file
            // group 2, key group 1 and file group 0 stay marked.
            findings[0].groupPasses[static_cast<std::size_t>(kg)] = true;
            findings[1].groupPasses[static_cast<std::size_t>(fg)] = true;
            // Only the first pass is kept, but the loops go on, since the judgements need the
            // outcome of the other groups too. Key groups are the outer loop, so {0, 2} comes
            // before {1, 0}.
            if (!s.restoring) s.restoring = std::pair{kg, fg};
        }
    }
    return true;
}

}  // namespace

std::vector<std::pair<int, int>> foldersAsOne(const ShareSet& set) {
    // Each slot collects up to two places, because the key share and the file share of one number
    // may have been found in different folders. A folder whose place cannot be told adds nothing
    // and so matches nothing.
    std::vector<std::vector<platform::FolderPlace>> places(static_cast<std::size_t>(set.shares()));
    for (int i = 0; i < set.shares(); ++i)
        for (Kind kind : {Kind::Key, Kind::File})
            if (auto p = platform::folderPlaceOf(share_set::folderOf(set.path(kind, i + 1))); p)
                places[static_cast<std::size_t>(i)].push_back(*p);
    std::vector<std::pair<int, int>> one;
    for (const share_set::Group& pair : share_set::slotPairsOf(set.shares())) {
        const auto& a = places[static_cast<std::size_t>(pair[0])];
        const auto& b = places[static_cast<std::size_t>(pair[1])];
        const bool shared = std::ranges::any_of(a, [&](const platform::FolderPlace& p) {
            return std::ranges::find(b, p) != b.end();
        });
        // Puts the smaller slot first whatever order the pair came in: {2, 0} is stored as {0, 2}.
        if (shared) one.emplace_back(std::min(pair[0], pair[1]), std::max(pair[0], pair[1]));
    }
    return one;
}

SurveyResult SurveyShares(const std::string& FolderName, const std::vector<std::string>& furtherFolders,
                          const PassesAfter& passesAfter, const RebuildPlanner& planner) {
    using End = SurveyResult::End;
    if (platform::interrupted()) return tellStopped(), SurveyResult{End::Stopped, {}};
    const std::optional<ShareSet> set = share_folders::setNamedBy(FolderName, furtherFolders);
    if (!set) return {End::NoSet, {}};

    const auto shares = static_cast<std::size_t>(set->shares());
    Found found(set->shares());
    // What the disk holds is judged, not what the system keeps of it.
    share_folders::readKeyShares(*set, found, platform::Source::Device);
    share_folders::readFileShares(*set, found, platform::Source::Device);
    // Filled by position, so the values must follow the order of the fields in Survey; a field
    // added in the middle there shifts those after it here.
    Survey s{*set, {}, std::nullopt, {}, {}, {}, std::vector<std::optional<SecureBytes>>(shares),
             std::vector<unsigned>(shares), 0, false};
    // Must be taken before found is moved into the engine below, as must the copies of the key
    // shares' bytes and permissions.
    std::array<KindFindings, 2> findings{readFindings(*set, Kind::Key, found.keys, found.keyErrors, keyX),
                                         readFindings(*set, Kind::File, found.files, found.fileErrors, fileX)};
    // Stays 0 when no file share was read, and the work announced is then 0 too. With three shares
    // of 1000 bytes and two passes after, it is (3 + 2) * 1000 = 5000.
    std::uint64_t shareSize = 0;
    for (std::size_t i = 0; i < shares; ++i) {
        if (found.files[i]) shareSize = found.files[i]->size;
        if (found.keys[i]) {
            s.keyShares[i] = found.keys[i]->bytes;
            s.keyPermissions[i] = found.keys[i]->permissions;
        }
    }

    s.fileShareSize = shareSize;
    // Every group is hashed in one pass over the file shares.
    progress::tool().expect((shares + (passesAfter ? passesAfter(*set) : 0)) * shareSize);
    // The planner has to see found while it is still whole, and the engine has to know the job
    // before the first combination, because the share is made during the pass over its group.
    const std::optional<group_pass::RebuildJob> rebuild = planner ? planner(*set, found) : std::nullopt;
    GroupEngine engine = GroupEngine::forVerification(std::move(found), set->groups());
    if (rebuild) engine.rebuildOnTheWay(*rebuild);
    if (!combineEveryGroup(*set, engine, findings, s)) return tellStopped(), SurveyResult{End::Stopped, {}};
    // A file share that failed while a pass read it cannot be judged by its
    // groups: its reason is told.
    for (std::size_t i = 0; i < shares; ++i)
        if (const auto& e = engine.fileShareReadError(static_cast<int>(i)); e && !findings[1].readError[i])
            findings[1].readError[i] = e;
    // Known only once the combinations have run, since they drive the pass that makes the share.
    s.rebuiltOnTheWay = engine.rebuiltOnTheWay();

    for (int kind = 0; kind < 2; ++kind) {
        // Judged only now, when the passing groups and the read errors met during the pass are
        // both in the findings.
        s.judged[kind] = judgeShares(findings[kind]);
        s.groupPasses[kind] = findings[kind].groupPasses;
        s.x[kind] = findings[kind].x;
        for (int n = 1; n <= set->shares(); ++n)
            tellState(kind, n, s.judged[kind][static_cast<std::size_t>(n - 1)],
                      set->path(kind == 0 ? Kind::Key : Kind::File, n));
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
        for (int n = 1; n <= survey.set.shares(); ++n)
            if (survey.judged[kind][static_cast<std::size_t>(n - 1)].state != ShareState::Intact)
                names.push_back(std::string(messages::kKindWords[kind]) + " Share " + std::to_string(n));
    // Meant for a survey with at least one share that is not intact: one name gives "Key Share 2
    // is", while an empty list would still be followed by " are".
    return listed(names) + (names.size() == 1 ? " is" : " are");
}
