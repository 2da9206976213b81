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

// MB/s of f, which handles `chunk` bytes a call, called for at least
// minSeconds.
template <class F>
double mbPerSecond(std::size_t chunk, double minSeconds, F&& f) {
    std::uint64_t bytes = 0;
    const double start = seconds();
    double now = start;
    do {
        f();
        bytes += chunk;
        now = seconds();
    } while (now - start < minSeconds);
    return static_cast<double>(bytes) / (now - start) / 1e6;
}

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

// The machine's limits, measured in the run's own folder: a durable write
// (write and flush, the faster of through the cache and past it), a read
// from the device (the faster of one stream with the file's pages dropped
// from the cache first and the system's read-ahead, and three streams at
// once past the cache in the passes' requests, as the tool reads three
// shares), a read from the page cache, SHA-256 and AES-256-GCM on one core,
// in MB/s; and how many cores share the work.
struct Machine {
    double durableWriteMBs = 0, deviceReadMBs = 0, cachedReadMBs = 0, sha256MBs = 0, gcmMBs = 0;
    double deviceReadOneMBs = 0, deviceReadThreeMBs = 0;  // the two device reads
    unsigned cores = 1;
};
// warmFile: a file of `bytes` in the page cache; medians of `runs`.
Machine measureMachine(const fs::path& dir, const fs::path& warmFile, std::uint64_t bytes, int runs);

// The least time, in seconds, that each operation's work on `bytes` can take
// on that machine (floor.cpp says what the work is).
struct Floors {
    double split = 0, combine = 0, check = 0, repair = 0;
    double deviceReadMBs = 0;   // the device's read rate the floors use
    bool deviceCapped = false;  // the measured one was implausibly fast (floor.cpp)
};
Floors floorsFor(const Machine& m, std::uint64_t bytes);
// How the share tool reads from the device in folder dir: past the cache, or
// through it where the file system refuses.
std::string deviceReadsIn(const fs::path& dir);

// The share tool's stages, called the way the entry calls them but without
// its fixed pauses (child mode of the benchmark program).
int runToolWithoutPauses(const std::string& operation, const std::string& target);

}  // namespace bench
