// Duonel: protects one file by splitting it into three encrypted shares, and
// restores it from any two. Driven by VESKOPERATION and VESKFILELIST; reports
// through its log on standard output and its exit code.
#include "crypto.h"
#include "entry.h"
#include "log.h"
#include "pipelines.h"
#include "platform.h"

int main() {
    entry::RunContext ctx;
    ctx.stages = {CreateShareFolders, SplitFile, CombineAndVerifySplittedFiles, CombineFiles};
    ctx.getEnv = [](const char* name) { return platform::getEnv(name); };
    ctx.pause = [](unsigned ms) { platform::pauseMilliseconds(ms); };
    ctx.prepare = [] {
        if (auto s = crypto::init(); !s) tlog::tool().fatal(s.error());
    };
    platform::exitProcess(entry::run(ctx));
}
