#include "entry/command_run.h"
#include "entry/command_checks.h"
#include "entry/command_failure.h"
#include "entry/command_line.h"
#include "entry/streams.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "report/log.h"
#include "report/progress.h"
#include "report/progress_line.h"

#include <chrono>
#include <memory>
#include <optional>

namespace entry {

namespace {

std::uint64_t steadyMilliseconds() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// What a check advises a command's user where a share is not intact: the
// command that mends it.
constexpr std::string_view kRepairIt = "repair it";

// A command's log: its entries on standard output (on standard error where
// the restored file takes standard output), or nowhere with --quiet; around
// the progress line where there is one. The last entry is kept as the reason
// of a failure, and a write that the system refused, since the log was asked
// for (a reader that went away asked for nothing more).
struct CommandLog {
    CommandLine line;
    platform::Stream stream = platform::Stream::Output;
    std::shared_ptr<progress::Line> progressLine;  // none: no terminal to draw it on
    std::string last;
    std::optional<std::string> refused;

    // Called under the logger's lock, one entry at a time.
    void write(std::string_view entry) {
        last = entry;
        if (line.quiet) return;
        const auto put = [&] {
            const platform::Written w = platform::writeWhole(stream, entry);
            if (w.end == platform::Written::End::Failed && !refused) refused = w.reason;
        };
        if (progressLine)
            progressLine->around(put);
        else
            put();
    }

    // The fatal entry ends the tool at once: its line first.
    [[noreturn]] void end(int code) {
        if (progressLine) progressLine->clear();
        platform::writeWhole(platform::Stream::Error, failureLine(line, entryReason(last)));
        platform::exitProcess(code);
    }
};

void installLog(const std::shared_ptr<CommandLog>& log) {
    tlog::setTool(tlog::Logger([log](std::string_view entry) { log->write(entry); },
                               [] {
                                   const auto t = platform::localTime();
                                   return tlog::CalendarStamp{t.year, t.month, t.day, t.hour, t.minute, t.second};
                               },
                               [log](int code) { log->end(code); }));
}

// A stage told on the progress line as a step of its own: its label, the
// size of the file it passes along (asked when it starts), its end. It takes
// `units` of the progress meter's (0: all the work announced and not done).
template <class Stage>
Stage asStep(const std::shared_ptr<progress::Line>& line, std::string label, std::uint64_t units,
             std::function<std::uint64_t()> fileBytes, Stage stage) {
    return [line, label, units, fileBytes, stage](const auto& target) {
        line->step(label, units, fileBytes());
        auto result = stage(target);
        line->stepDone();
        return result;
    };
}

// The stages a command runs: the tool's, reading the file from standard
// input or writing it to standard output where asked, with the command's
// words, and each told as a step on the progress line.
void commandStages(Stages& stages, const CommandLine& line, const Checked& checked, StandardInput& input,
                   StandardOutput& output, const std::shared_ptr<progress::Line>& progressLine) {
    if (line.fromStdin) stages.SplitFile = [&input](const share_set::ShareSet& set) { return SplitStream(set, input); };
    if (line.toStdout)
        stages.CombineFiles = [&output](const RestoreTarget& t) {
            return RestoreToStream(t.folderName, t.furtherFolders, output);
        };
    stages.CheckShares = [](const RestoreTarget& t) { return CheckShares(t.folderName, t.furtherFolders, kRepairIt); };
    if (!progressLine) return;
    const std::uint64_t known = checked.fileBytes;
    const std::function<std::uint64_t()> size = [known] { return known; };
    const std::function<std::uint64_t()> read = [&input, fromStdin = line.fromStdin, known] {
        return fromStdin ? input.count() : known;
    };
    // The split's pass counts the file's bytes; the verification reads every
    // file share, the rest of the work announced.
    stages.SplitFile = asStep(progressLine, line.fromStdin ? "reading" : "protecting", known, size, stages.SplitFile);
    stages.CombineAndVerifySplittedFiles = asStep(progressLine, "verifying", 0, read, stages.CombineAndVerifySplittedFiles);
    stages.CombineFiles = asStep(progressLine, line.toStdout ? "verifying" : "restoring", 0, size, stages.CombineFiles);
    stages.CheckShares = asStep(progressLine, "checking", 0, size, stages.CheckShares);
    stages.RepairShares = asStep(progressLine, "repairing", 0, size, stages.RepairShares);
}

// Help and the version on standard output; a full disk is told.
int answered(const std::string& text) {
    const platform::Written w = platform::writeWhole(platform::Stream::Output, text);
    if (w.end != platform::Written::End::Failed) return Success;
    platform::writeWhole(platform::Stream::Error, std::string(kCommandName) + ": cannot write to standard output: " + w.reason + "\n");
    return Fatal;
}

// The end of a run: a failure's line, or the end a signal would have given
// once the run cleaned up after itself; a log that could not be written
// fails a run that did not.
int ended(const CommandLine& line, int code, const CommandLog& log) {
    const auto tell = [&](const std::string& why) { platform::writeWhole(platform::Stream::Error, failureLine(line, why)); };
    if (code != Success) {
        if (const int signal = platform::interruptionSignal()) {
            tell("stopped by " + signalName(signal));
            platform::endAsInterrupted(signal);
        }
        std::string why = code == FolderCreationFailed ? whyFoldersStandInTheWay(line) : "";
        if (why.empty()) why = entryReason(log.last);
        if (why.empty()) why = "ended with exit code " + std::to_string(code);
        tell(why);
        return code;
    }
    if (log.refused) {
        tell("the log could not be written: " + *log.refused);
        return Fatal;
    }
    return Success;
}

}  // namespace

int runCommandLine(RunContext ctx, const std::vector<std::string>& args) {
    // On Windows a backslash ends a folder's name too.
    const std::string separators = platform::pathListSeparator() == ';' ? "/\\" : "/";
    const CommandLine line = parseCommandLine(args, platform::currentFolder(), separators, TESSARON_VERSION);
    switch (line.kind) {
    case CommandLine::Kind::Help:
    case CommandLine::Kind::Version: return answered(line.text);
    case CommandLine::Kind::UsageError: platform::writeWhole(platform::Stream::Error, line.text); return MissingInput;
    case CommandLine::Kind::Run: break;
    }
    if (!line.workingFolder.empty()) {
        std::string reason;
        if (!platform::changeFolder(line.workingFolder, reason)) {
            platform::writeWhole(platform::Stream::Error, failureLine(line, reason));
            return MissingInput;
        }
    }
    const Checked checked = checkCommand(line);
    if (checked.refusal) {
        platform::writeWhole(platform::Stream::Error, failureLine(line, *checked.refusal));
        return MissingInput;
    }
    if (!line.quiet)
        for (const std::string& warning : checked.warnings) platform::writeWhole(platform::Stream::Error, warningLine(warning));

    auto log = std::make_shared<CommandLog>();
    log->line = line;
    log->stream = line.toStdout ? platform::Stream::Error : platform::Stream::Output;
    if (!line.quiet && platform::stderrIsTerminal())
        log->progressLine = std::make_shared<progress::Line>(platform::writeStderr, steadyMilliseconds, platform::stderrColumns);
    installLog(log);

    // The pauses are there for the dialog's eyes; a command asks for them.
    if (!line.pause) ctx.pause = [](unsigned) {};
    StandardInput input;
    StandardOutput output([line = log->progressLine, fileBytes = checked.fileBytes] {
        if (line) line->stepDone(), line->step("writing", 0, fileBytes);
    });
    commandStages(ctx.stages, line, checked, input, output, log->progressLine);
    if (const std::shared_ptr<progress::Line> progressLine = log->progressLine) {
        ctx.prepare = [prepare = ctx.prepare, progressLine] {
            if (prepare) prepare();
            progress::tool().watch(
                [progressLine](std::uint64_t done, std::uint64_t total) { progressLine->show(done, total); });
        };
    }
    const int code = runRequest(ctx, line.request);
    if (log->progressLine) log->progressLine->clear();
    return ended(line, code, *log);
}

}  // namespace entry
