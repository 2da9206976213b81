#include "entry/entry.h"
#include "field/gf256.h"
#include "report/log.h"
#include "report/progress.h"

#include <algorithm>
#include <exception>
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
            [](const RestoreTarget& t) { return CombineFiles(t.folderName, t.furtherFolders); },
            [](const RestoreTarget& t) { return CheckShares(t.folderName, t.furtherFolders); },
            [](const RestoreTarget& t) { return RepairShares(t.folderName, t.furtherFolders); }};
}

int run(const RunContext& ctx) {
    const std::string Operation = ctx.getEnv("VESKOPERATION");
    const std::string FileName = ctx.getEnv("VESKFILELIST");
    if (Operation.empty() || FileName.empty()) return MissingInput;

    gf256::init();
    if (ctx.prepare) ctx.prepare();

    if (Operation == "SPLIT") {
        const SplitTarget target{FileName, splitList(ctx.getEnv("VESKSHAREFOLDERS"), ctx.pathListSeparator)};
        const std::optional<share_set::ShareSet> placed =
            runStage(ctx.stages.ShareFoldersToMake, target, std::optional<share_set::ShareSet>());
        if (!placed) return FolderCreationFailed;
        const share_set::ShareSet& set = *placed;
        if (!runStage(ctx.stages.CreateShareFolders, set, false)) return FolderCreationFailed;
        ctx.pause(1000);
        if (!runStage(ctx.stages.SplitFile, set, false)) return SplitFailed;
        ctx.pause(1000);
        if (!runStage(ctx.stages.CombineAndVerifySplittedFiles, set, false)) return VerificationFailed;
    } else if (Operation == "COMBINE") {
        const RestoreTarget target{FileName, splitList(ctx.getEnv("VESKSHAREFOLDERS"), ctx.pathListSeparator)};
        if (!runStage(ctx.stages.CombineFiles, target, false)) return CombineFailed;
    } else if (Operation == "CHECK") {
        const RestoreTarget target{FileName, splitList(ctx.getEnv("VESKSHAREFOLDERS"), ctx.pathListSeparator)};
        const CheckResult found = runStage(ctx.stages.CheckShares, target, CheckResult::Lost);
        // A stopped check ends with the stage's code, as every stop does;
        // its last entry, not a verdict, tells a caller what happened.
        if (found == CheckResult::Lost || found == CheckResult::Stopped) return CombineFailed;
        if (found == CheckResult::Restorable) return ShareDamaged;
    } else if (Operation == "REPAIR") {
        const RestoreTarget target{FileName, splitList(ctx.getEnv("VESKSHAREFOLDERS"), ctx.pathListSeparator)};
        switch (runStage(ctx.stages.RepairShares, target, RepairResult::WriteFailed)) {
        case RepairResult::Repaired:
        case RepairResult::NothingToRepair: break;
        case RepairResult::Lost: return CombineFailed;
        case RepairResult::WriteFailed: return SplitFailed;
        case RepairResult::VerifyFailed: return VerificationFailed;
        }
    } else {
        ctx.pause(2000);
        return Success;
    }
    progress::tool().finish();
    ctx.pause(2000);
    return Success;
}

}  // namespace entry
