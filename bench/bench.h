#pragma once
// The benchmark's parts: the field kernels and the crypto primitives measured
// in process, and whole programs (ours and the peers) measured as child
// processes for their time and peak resident memory.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

double seconds();  // a monotonic clock

double median(std::vector<double> v);

// Runs a child process in dir with its standard output to logFile.
struct ChildResult {
    int exitCode = -1;
    double seconds = 0;
    double processorSeconds = 0;  // user and system time, all threads
    double peakRssMiB = 0;
};
ChildResult runChild(const std::vector<std::string>& argv, const fs::path& dir, const fs::path& logFile);
bool onPath(const std::string& program);

// Field kernels: GB/s of mulAdd per kernel, in cache and streaming.
struct KernelFigure {
    std::string name;
    double inCacheGBs = 0, streamingGBs = 0;
};
std::vector<KernelFigure> measureKernels();

// SHA-256, AES-256-GCM and the random sources, in MB/s.
struct PrimitiveFigure {
    std::string name;
    double rateMBs = 0;
};
std::vector<PrimitiveFigure> measurePrimitives();

// The share tool's stages, called the way the entry calls them but without
// its fixed pauses (child mode of the benchmark program).
int runToolWithoutPauses(const std::string& operation, const std::string& target);

}  // namespace bench
