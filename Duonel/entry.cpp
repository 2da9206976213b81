#include "entry.h"
#include "gf256.h"
#include "log.h"
#include "progress.h"

#include <exception>
#include <new>

namespace entry {

namespace {

// Runs a stage; a stage that cannot go on for want of memory or of another
// resource fails with an entry that says so, rather than end the tool
// without one (what it staged is dropped on the way out).
template <class Stage, class Arg>
bool runStage(const Stage& stage, const Arg& arg) {
    try {
        return stage(arg);
    } catch (const std::bad_alloc&) {
        tlog::tool().joined("\tThe run cannot go on:", Error{"not enough memory"});
    } catch (const std::exception& e) {
        tlog::tool().joined("\tThe run cannot go on:", Error{e.what()});
    }
    return false;
}

}  // namespace

int run(const RunContext& ctx) {
    const std::string Operation = ctx.getEnv("VESKOPERATION");
    const std::string FileName = ctx.getEnv("VESKFILELIST");
    if (Operation.empty() || FileName.empty()) return MissingInput;

    gf256::init();
    if (ctx.prepare) ctx.prepare();

    if (Operation == "SPLIT") {
        const auto set = share_set::ShareSet::ofFile(FileName);
        if (!runStage(ctx.stages.CreateShareFolders, set)) return FolderCreationFailed;
        ctx.pause(1000);
        if (!runStage(ctx.stages.SplitFile, set)) return SplitFailed;
        ctx.pause(1000);
        if (!runStage(ctx.stages.CombineAndVerifySplittedFiles, set)) return VerificationFailed;
    } else if (Operation == "COMBINE") {
        if (!runStage(ctx.stages.CombineFiles, FileName)) return CombineFailed;
    } else {
        ctx.pause(2000);
        return Success;
    }
    progress::tool().finish();
    ctx.pause(2000);
    return Success;
}

}  // namespace entry
