#pragma once
// The share tool's run: a request (entry/request.h), read from the
// variables or from the arguments; the field readied; the stages of its
// operation run in order with their pauses (one function per operation, in
// entry.cpp); a failed stage mapped to its exit code. The stages and the
// outside world come in through RunContext, so that the dispatch can be
// tested with stand-ins.
#include "entry/request.h"
#include "stages/stages.h"
#include "shareset/share_set.h"

#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace entry {

// The split's stages work on the share set of the file named; the restore
// gets the folder name as it was given.
using SplitStage = std::function<bool(const share_set::ShareSet& set)>;
// Where a split puts its share folders: the request's further folders,
// none for the working folder.
struct SplitTarget {
    std::string fileName;
    std::vector<std::string> places;
};
using PlacesStage = std::function<std::optional<share_set::ShareSet>(const SplitTarget& target)>;
// The restore's stages get the further folders to look for shares in (the
// request's).
struct RestoreTarget {
    std::string folderName;
    std::vector<std::string> furtherFolders;
    // The folder that receives a restored file (empty: the working folder).
    std::string restoreTo = {};
    // The folders that receive the share folders a repair makes again.
    std::vector<std::string> repairTo = {};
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
    // The variables that a run without arguments reads (run), and the
    // separator of the paths in VESKSHAREFOLDERS.
    std::function<std::string(const char* name)> getEnv;
    char pathListSeparator = ':';
    std::function<void(unsigned ms)> pause;
    // Readies whatever else the stages need, once the inputs are known to be
    // there (optional).
    std::function<void()> prepare;
    // Holds the share sets the request works on for the run (optional;
    // set_hold.h): false when another run holds one.
    std::function<bool(const Request& request)> holdSets;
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
    // CHECK: an update of the file did not finish; a repair, a restore or the
    // next update finishes it.
    UpdateInterrupted = 25,
    // Another run works on the share set: nothing was done.
    SetBusy = 26,
};

// The tool's own stages, for a run of the real tool (tests and benchmarks
// wrap some of them).
Stages toolStages();

// Why the variables give no request: VESKOPERATION or VESKFILELIST is empty,
// or VESKOPERATION's word names no operation (compared exactly).
enum class NoRequest { MissingInput, UnknownOperation };

// The request that VESKOPERATION, VESKFILELIST, VESKSHAREFOLDERS and
// VESKREPAIRTO (split at `separator`, empty entries dropped) and
// VESKRESTORETO give.
std::expected<Request, NoRequest> requestFromVariables(const std::function<std::string(const char* name)>& getEnv,
                                                       char separator);

// Readies the field and whatever ctx.prepare readies, runs the stages of the
// request's operation with their pauses, and gives the exit code.
int runRequest(const RunContext& ctx, const Request& request);

// A run without arguments: the request of ctx.getEnv's variables, run as
// runRequest runs it. Missing inputs end it with MissingInput before anything
// is readied; a word that names no operation readies, pauses and ends with
// Success, saying nothing.
int run(const RunContext& ctx);

}  // namespace entry
