#include "entry/command_run.h"
#include "entry/command_line.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "report/log.h"
#include "report/progress.h"
#include "report/progress_line.h"

#include <chrono>
#include <memory>

namespace entry {

namespace {

std::uint64_t steadyMilliseconds() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The log as before, with the progress line stepping aside for each entry
// and erased before a fatal entry ends the tool.
void logAroundLine(const std::shared_ptr<progress::Line>& line) {
    tlog::setTool(tlog::Logger(
        [line](std::string_view entry) { line->around([entry] { platform::writeStdout(entry); }); },
        [] {
            const auto t = platform::localTime();
            return tlog::CalendarStamp{t.year, t.month, t.day, t.hour, t.minute, t.second};
        },
        [line](int code) {
            line->clear();
            platform::exitProcess(code);
        }));
}

}  // namespace

int runCommandLine(RunContext ctx, const std::vector<std::string>& args) {
    // On Windows a backslash ends a folder's name too.
    const std::string separators = platform::pathListSeparator() == ';' ? "/\\" : "/";
    const CommandLine line = parseCommandLine(args, platform::currentFolder(), separators, TESSARON_VERSION);
    switch (line.kind) {
    case CommandLine::Kind::Help:
    case CommandLine::Kind::Version: platform::writeStdout(line.text); return Success;
    case CommandLine::Kind::UsageError: platform::writeStderr(line.text); return MissingInput;
    case CommandLine::Kind::Run: break;
    }
    if (!line.workingFolder.empty()) {
        std::string reason;
        if (!platform::changeFolder(line.workingFolder, reason)) {
            platform::writeStderr("Duonel: cannot work in the folder '" + line.workingFolder + "': " + reason + "\n");
            return MissingInput;
        }
    }

    const bool watched = platform::stderrIsTerminal();
    if (line.noPause || watched) ctx.pause = [](unsigned) {};
    if (!watched) return runRequest(ctx, line.request);

    auto progressLine = std::make_shared<progress::Line>(platform::writeStderr, steadyMilliseconds);
    logAroundLine(progressLine);
    ctx.prepare = [prepare = ctx.prepare, progressLine] {
        if (prepare) prepare();
        progress::tool().watch([progressLine](std::uint64_t done, std::uint64_t total) { progressLine->show(done, total); });
    };
    const int code = runRequest(ctx, line.request);
    progressLine->clear();
    return code;
}

}  // namespace entry
