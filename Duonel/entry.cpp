#include "entry.h"
#include "gf256.h"
#include "progress.h"

namespace entry {

int run(const RunContext& ctx) {
    const std::string Operation = ctx.getEnv("VESKOPERATION");
    const std::string FileName = ctx.getEnv("VESKFILELIST");
    if (Operation.empty() || FileName.empty()) return MissingInput;

    gf256::init();
    if (ctx.prepare) ctx.prepare();

    if (Operation == "SPLIT") {
        const auto set = share_set::ShareSet::ofFile(FileName);
        if (!ctx.stages.CreateShareFolders(set)) return FolderCreationFailed;
        ctx.pause(1000);
        if (!ctx.stages.SplitFile(set)) return SplitFailed;
        ctx.pause(1000);
        if (!ctx.stages.CombineAndVerifySplittedFiles(set)) return VerificationFailed;
    } else if (Operation == "COMBINE") {
        if (!ctx.stages.CombineFiles(FileName)) return CombineFailed;
    } else {
        ctx.pause(2000);
        return Success;
    }
    progress::tool().finish();
    ctx.pause(2000);
    return Success;
}

}  // namespace entry
