// The share tool run through the entry's own dispatch, with the same request,
// stages and exit codes as a run the variables start, but with the fixed
// pauses between the stages left out: the benchmark times the work, not the
// waiting.
#include "bench.h"
#include "crypto/crypto.h"
#include "entry/entry.h"
#include "messages/operations.h"
#include "report/log.h"
#include "stages/stages.h"

#include <sys/resource.h>

#include <cstdio>
#include <functional>

namespace bench {

namespace {

double cpuSeconds() {
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A stage that also notes its wall and processor time on standard error
// (the run's log file), for profiling.
template <class Result, class Target>
std::function<Result(const Target&)> timed(const char* name, Result (*stage)(const Target&)) {
    return [name, stage](const Target& target) {
        const double wall = seconds(), cpu = cpuSeconds();
        const Result r = stage(target);
        std::fprintf(stderr, "stage %s: %.3f s wall, %.3f s processor\n", name, seconds() - wall, cpuSeconds() - cpu);
        return r;
    };
}

}  // namespace

int runToolWithoutPauses(const std::string& operation, const std::string& target) {
    const messages::OperationRow* row = messages::findOperation(operation);
    if (!row) {
        std::fprintf(stderr, "no operation is called %s\n", operation.c_str());
        return entry::MissingInput;
    }
    entry::Request request;
    request.operation = row->operation;
    request.name = target;
    entry::RunContext ctx;
    ctx.stages = entry::toolStages();
    ctx.stages.CreateShareFolders = timed("CreateShareFolders", CreateShareFolders);
    ctx.stages.SplitFile = timed("SplitFile", SplitFile);
    ctx.stages.CombineAndVerifySplittedFiles = timed("CombineAndVerifySplittedFiles", CombineAndVerifySplittedFiles);
    ctx.pause = [](unsigned) {};
    ctx.prepare = [] {
        if (auto s = crypto::init(); !s) tlog::tool().fatal(s.error());
    };
    return entry::runRequest(ctx, request);
}

}  // namespace bench
