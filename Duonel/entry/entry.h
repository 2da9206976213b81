#pragma once
// The share tool's run: read the two environment variables, ready the field,
// find the operation's row by its word (messages/operations.h), run that
// operation's stages in order with their pauses (one function per operation,
// in entry.cpp), and map a failed stage to its exit code. The stages and the outside world come in through
// RunContext, so that the dispatch can be tested with stand-ins.
#include "stages/stages.h"
#include "shareset/share_set.h"

#include <functional>
#include <optional>
#include <string>

namespace entry {

// The split's stages work on the share set of the file named; the restore
// gets the folder name as it was given.
using SplitStage = std::function<bool(const share_set::ShareSet& set)>;
// Where a split puts its share folders: the places listed in
// VESKSHAREFOLDERS, none for the working folder.
struct SplitTarget {
    std::string fileName;
    std::vector<std::string> places;
};
using PlacesStage = std::function<std::optional<share_set::ShareSet>(const SplitTarget& target)>;
// The restore's stages get the further folders to look for shares in
// (VESKSHAREFOLDERS, split at the platform's separator of path lists).
struct RestoreTarget {
    std::string folderName;
    std::vector<std::string> furtherFolders;
    // VESKRESTORETO: the folder that receives a restored file (empty: the
    // working folder).
    std::string restoreTo = {};
};
using RestoreStage = std::function<bool(const RestoreTarget& target)>;
using CheckStage = std::function<CheckResult(const RestoreTarget& target)>;
using RepairStage = std::function<RepairResult(const RestoreTarget& target)>;
// An update's stages: its plan from what is on disk, and what follows the
// split of the new set.
using ReplacementStage = std::function<std::optional<Replacement>(const SplitTarget& target)>;
using ReplaceStage = std::function<bool(const Replacement& replacement)>;

struct Stages {
    PlacesStage ShareFoldersToMake;
    SplitStage CreateShareFolders;
    SplitStage SplitFile;
    SplitStage CombineAndVerifySplittedFiles;
    RestoreStage CombineFiles;
    CheckStage CheckShares;
    RepairStage RepairShares;
    ReplacementStage ReplacementToMake;
    ReplaceStage DiscardReplacement;
    ReplaceStage PutReplacementInPlace;
};

struct RunContext {
    Stages stages;
    std::function<std::string(const char* name)> getEnv;
    // The separator of the paths in VESKSHAREFOLDERS.
    char pathListSeparator = ':';
    std::function<void(unsigned ms)> pause;
    // Readies whatever else the stages need, once the inputs are known to be
    // there (optional).
    std::function<void()> prepare;
};

enum ExitCode : int {
    Success = 0,
    Fatal = 1,
    MissingInput = 2,
    FolderCreationFailed = 20,
    SplitFailed = 21,
    VerificationFailed = 22,
    CombineFailed = 23,
    // CHECK: the file can still be restored, but a share is damaged or
    // missing (a check that finds it cannot be restored ends with 23).
    ShareDamaged = 24,
};

// The tool's own stages, for a run of the real tool (tests and benchmarks
// wrap some of them).
Stages toolStages();

int run(const RunContext& ctx);

}  // namespace entry
