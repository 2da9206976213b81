// Duonel: protects one file by splitting it into three encrypted shares, and
// restores it from any two. Driven by its arguments (`Duonel protect FILE`,
// ...) or, without any, by VESKOPERATION and VESKFILELIST; reports through
// its log on standard output and its exit code.
#include "crypto/crypto.h"
#include "entry/command_run.h"
#include "entry/entry.h"
#include "entry/set_hold.h"
#include "messages/variables.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "report/log.h"
#include "report/progress.h"

int main(int argc, char** argv) {
    // Started with arguments, the tool reads them instead of the variables.
    const std::vector<std::string> args = platform::commandArguments(argc, argv);
    entry::RunContext ctx;
    ctx.stages = entry::toolStages();
    ctx.pathListSeparator = platform::pathListSeparator();
    ctx.getEnv = [](const char* name) { return platform::getEnv(name); };
    ctx.pause = [](unsigned ms) { platform::pauseMilliseconds(ms); };
    // Two runs never work on one set, whichever way each was started.
    ctx.holdSets = entry::holdSetsOf;
    ctx.prepare = [command = !args.empty()] {
        // The front-end's channels: a stop it may ask for, a pause, and
        // where it reads how far the run has got. None changes what the log
        // says.
        platform::watchInterruptions(platform::getEnv(messages::kStopVariable.name), command);
        platform::watchPauses(platform::getEnv(messages::kPauseVariable.name));
        platform::openProgressChannel(platform::getEnv(messages::kProgressVariable.name));
        if (!platform::getEnv(messages::kProgressVariable.name).empty()) progress::setTool(platform::writeProgress);
        if (auto s = crypto::init(); !s) tlog::tool().fatal(s.error());
    };
    if (!args.empty()) platform::exitProcess(entry::runCommandLine(ctx, args));
    platform::exitProcess(entry::run(ctx));
}
