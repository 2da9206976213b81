#include "entry/entry.h"
#include "field/gf256.h"
#include "messages/messages.h"
#include "messages/operations.h"
#include "messages/variables.h"
#include "report/log.h"
#include "report/progress.h"
#include "shareset/names.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <new>

namespace entry {

namespace {

// Runs a stage; a stage that cannot go on for want of memory or of another
// resource fails with an entry that says so, rather than end the tool
// without one (what it staged is dropped on the way out).
template <class Stage, class Arg, class Result>
Result runStage(const Stage& stage, const Arg& arg, Result failed) {
    try {
        return stage(arg);
    } catch (const std::bad_alloc&) {
        tlog::tool().joined("\tThe run cannot go on:", Error{"not enough memory"});
    } catch (const std::exception& e) {
        tlog::tool().joined("\tThe run cannot go on:", Error{e.what()});
    }
    return failed;
}

std::vector<std::string> splitList(const std::string& list, char separator) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(separator, start), list.size());
        if (end > start) out.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

Stages toolStages() {
    return {[](const SplitTarget& t) { return ShareFoldersToMake(t.fileName, t.places); },
            CreateShareFolders,
            SplitFile,
            CombineAndVerifySplittedFiles,
            [](const RestoreTarget& t) { return CombineFiles(t.folderName, t.furtherFolders, t.restoreTo); },
            [](const RestoreTarget& t) { return CheckShares(t.folderName, t.furtherFolders); },
            [](const RestoreTarget& t) { return RepairShares(t.folderName, t.furtherFolders, t.repairTo); },
            [](const SplitTarget& t) { return ReplacementToMake(t.fileName, t.places); },
            [](const Replacement& r) { return DiscardReplacement(r), true; },
            PutReplacementInPlace};
}

namespace {

// Each operation runs its stages in order with their pauses, and ends with
// the code of the first stage that failed, or Success.

int runSplit(const RunContext& ctx, const Request& request) {
    const SplitTarget target{request.name, request.furtherFolders};
    const std::optional<share_set::ShareSet> placed =
        runStage(ctx.stages.ShareFoldersToMake, target, std::optional<share_set::ShareSet>());
    if (!placed) return FolderCreationFailed;
    const share_set::ShareSet& set = *placed;
    if (!runStage(ctx.stages.CreateShareFolders, set, false)) return FolderCreationFailed;
    ctx.pause(1000);
    if (!runStage(ctx.stages.SplitFile, set, false)) return SplitFailed;
    ctx.pause(1000);
    if (!runStage(ctx.stages.CombineAndVerifySplittedFiles, set, false)) return VerificationFailed;
    return Success;
}

int runCombine(const RunContext& ctx, const Request& request) {
    const RestoreTarget target{request.name, request.furtherFolders, request.restoreTo};
    if (!runStage(ctx.stages.CombineFiles, target, false)) return CombineFailed;
    return Success;
}

int runCheck(const RunContext& ctx, const Request& request) {
    const RestoreTarget target{request.name, request.furtherFolders};
    switch (runStage(ctx.stages.CheckShares, target, CheckResult::Lost)) {
    case CheckResult::Intact: return Success;
    case CheckResult::Restorable: return ShareDamaged;
    case CheckResult::Interrupted: return UpdateInterrupted;
    // A stopped check ends with the stage's code, as every stop does; its
    // last entry, not a verdict, tells a caller what happened.
    case CheckResult::Lost:
    case CheckResult::Stopped: return CombineFailed;
    }
    return CombineFailed;
}

int runRepair(const RunContext& ctx, const Request& request) {
    const RestoreTarget target{request.name, request.furtherFolders, {}, request.repairTo};
    switch (runStage(ctx.stages.RepairShares, target, RepairResult::WriteFailed)) {
    case RepairResult::Repaired:
    case RepairResult::NothingToRepair: return Success;
    case RepairResult::Lost: return CombineFailed;
    case RepairResult::WriteFailed: return SplitFailed;
    case RepairResult::VerifyFailed: return VerificationFailed;
    }
    return SplitFailed;
}

// UPDATE: with no earlier share folder, a split; else the new set is made
// and verified under marked names, then put in place of the earlier one. A
// failure before that removes the new set; the earlier one is as it was.
int runUpdate(const RunContext& ctx, const Request& request) {
    const SplitTarget target{request.name, request.furtherFolders};
    const std::optional<Replacement> plan = runStage(ctx.stages.ReplacementToMake, target, std::optional<Replacement>());
    if (!plan) return FolderCreationFailed;
    if (plan->split) return runSplit(ctx, request);
    const share_set::ShareSet& set = plan->marked;
    const auto discarded = [&](int code) {
        runStage(ctx.stages.DiscardReplacement, *plan, false);
        return code;
    };
    if (!runStage(ctx.stages.CreateShareFolders, set, false)) return discarded(FolderCreationFailed);
    ctx.pause(1000);
    if (!runStage(ctx.stages.SplitFile, set, false)) return discarded(SplitFailed);
    ctx.pause(1000);
    if (!runStage(ctx.stages.CombineAndVerifySplittedFiles, set, false)) return discarded(VerificationFailed);
    if (!runStage(ctx.stages.PutReplacementInPlace, *plan, false)) return SplitFailed;
    return Success;
}

// The stages of each operation, one row per row of messages::kOperations
// and in its order, so that a row's operation indexes this table.
struct OperationStages {
    messages::Operation operation;
    int (*run)(const RunContext& ctx, const Request& request);
};

constexpr OperationStages kOperationStages[] = {
    {messages::Operation::Split, runSplit},
    {messages::Operation::Combine, runCombine},
    {messages::Operation::Check, runCheck},
    {messages::Operation::Repair, runRepair},
    {messages::Operation::Update, runUpdate},
};

static_assert(std::size(kOperationStages) == messages::kOperations.size(), "every operation has its stages");

constexpr bool stagesInOrder() {
    for (std::size_t i = 0; i < std::size(kOperationStages); ++i)
        if (kOperationStages[i].operation != messages::kOperations[i].operation) return false;
    return true;
}
static_assert(stagesInOrder(), "the stages stand in the order of the operations");

const OperationStages& stagesOf(messages::Operation operation) {
    return kOperationStages[static_cast<std::size_t>(operation)];
}

// Another run holds a set of the request's: nothing is done, and the entry
// says so, naming the file (for a share folder, the one its name spells).
int refusedAsBusy(const Request& request) {
    const bool split = request.operation == messages::Operation::Split || request.operation == messages::Operation::Update;
    const std::optional<std::string> suffix = share_set::folderSuffixOf(request.name);
    tlog::tool().printf(messages::kSetBusy,
                        {split || !suffix ? request.name : share_set::fileNameSpelledBy(*suffix)});
    return SetBusy;
}

// The field, and whatever else the stages need, once there is something to
// run.
void ready(const RunContext& ctx) {
    gf256::init();
    if (ctx.prepare) ctx.prepare();
}

}  // namespace

std::expected<Request, NoRequest> requestFromVariables(const std::function<std::string(const char* name)>& getEnv,
                                                       char separator) {
    const std::string word = getEnv(messages::kOperationVariable.name);
    Request request;
    request.name = getEnv(messages::kFileListVariable.name);
    if (word.empty() || request.name.empty()) return std::unexpected(NoRequest::MissingInput);
    const messages::OperationRow* row = messages::findOperation(word);
    if (!row) return std::unexpected(NoRequest::UnknownOperation);
    request.operation = row->operation;
    request.furtherFolders = splitList(getEnv(messages::kShareFoldersVariable.name), separator);
    request.restoreTo = getEnv(messages::kRestoreToVariable.name);
    request.repairTo = splitList(getEnv(messages::kRepairToVariable.name), separator);
    return request;
}

int runRequest(const RunContext& ctx, const Request& request) {
    ready(ctx);
    if (ctx.holdSets && !ctx.holdSets(request)) return refusedAsBusy(request);
    if (const int code = stagesOf(request.operation).run(ctx, request); code != Success) return code;
    progress::tool().finish();
    ctx.pause(2000);
    return Success;
}

int run(const RunContext& ctx) {
    const std::expected<Request, NoRequest> request = requestFromVariables(ctx.getEnv, ctx.pathListSeparator);
    if (request) return runRequest(ctx, *request);
    if (request.error() == NoRequest::MissingInput) return MissingInput;
    // A word that names no operation does nothing, and says nothing.
    ready(ctx);
    ctx.pause(2000);
    return Success;
}

}  // namespace entry
