#pragma once
// What a share set still holds, share by share: the part that CHECK and
// REPAIR share. It reads every share of the set the folder name stands for,
// streams through the file shares once, tries every key group with every
// file group, and tells each share's state (share_states.h) in the check's
// words. It writes nothing.
#include "crypto/secure_bytes.h"
#include "passes/group_pass.h"
#include "shareset/share_reader.h"
#include "shareset/share_set.h"
#include "stages/share_states.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct Survey {
    share_set::ShareSet set;
    // [0] the key shares, [1] the file shares; slot n - 1 for share n.
    std::array<KindJudgements, 2> judged;
    // The first combination that passed every check of a restore: its key
    // group and file group (indices of set.groups()), if any did.
    std::optional<std::pair<int, int>> restoring;
    // Which groups of each kind passed in some combination, and each share's
    // x-coordinate where it was read ([0] keys, [1] files).
    std::array<std::vector<bool>, 2> groupPasses;
    std::array<std::vector<std::optional<std::uint8_t>>, 2> x;
    // Pairs of share numbers (n - 1) whose share folders are one folder.
    std::vector<std::pair<int, int>> foldersAsOne;
    // The key shares as read (a repair rebuilds from them).
    std::vector<std::optional<SecureBytes>> keyShares;
    std::vector<unsigned> keyPermissions;
    std::uint64_t fileShareSize = 0;  // of the file shares read
    // The survey's pass over the file group made the share its caller asked
    // for (RebuildPlanner).
    bool rebuiltOnTheWay = false;

    bool restorable() const { return restoring.has_value(); }
    bool intact() const { return allIntact(judged[0]) && allIntact(judged[1]); }
};

struct SurveyResult {
    enum class End { Done, NoSet, Stopped } end;
    std::optional<Survey> survey;  // Done
};

// A file share that the caller (a repair) would rebuild from a group of the
// file shares found, asked for once the shares are open and before anything
// is combined: made in the survey's own pass over that group, so that the
// group is read once for its verdict and for the rebuilding. Whether the
// share is used is the caller's to decide from the judgements.
using RebuildPlanner =
    std::function<std::optional<group_pass::RebuildJob>(const share_set::ShareSet&, const shares::Found&)>;

// The pairs of slots whose share folders are one folder on the disk (slot n
// - 1 for share folder n, the smaller first): the folders that hold their
// shares, wherever these were found.
std::vector<std::pair<int, int>> foldersAsOne(const share_set::ShareSet& set);

// passesAfter: how many more passes over one file share's worth of bytes
// the caller makes once the survey is done (a repair's rebuilding and
// verification), for the set found, announced with the survey's own so that
// the progress shown counts the whole run from the start.
using PassesAfter = std::function<unsigned(const share_set::ShareSet&)>;
SurveyResult SurveyShares(const std::string& FolderName, const std::vector<std::string>& furtherFolders,
                          const PassesAfter& passesAfter = {}, const RebuildPlanner& planner = {});

// "Key Share 1, File Share 3 and ..." for the shares of a survey that are not
// intact, with " is" or " are" after them.
std::string sharesNotIntact(const Survey& survey);
