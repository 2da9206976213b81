// tessaron_bench: the share tool against the machine's own limits and against
// gfsplit and gfcombine on the same warm files, plus the field kernels and the
// crypto primitives. Run it through scripts/bench; it is not part of the tests.
//
//   tessaron_bench [--dir DIR] [--sizes 256,1024] [--runs N] [--out DIR] [--no-programs]
//                  [--wine-tool Duonel.exe --wine-run "COMMAND THAT STARTS IT"]
//
// SPLIT is the whole operation (share folders, split, verification of every
// pair), UPDATE the same file protected again in place of that set, and
// COMBINE the whole restore, all through the entry's dispatch with the fixed
// pauses left out. Every program runs as a child process of its own,
// so each peak resident memory is that program's alone. Figures are medians.
//
// The share tool flushes every output before it calls it written; the peers
// flush nothing. So each peer runs twice: alone, and followed by `sync` of
// its output files, which is the fair comparison. Each operation's time is
// also given as a multiple of its floor (floor.cpp): the least time its work
// can take on this machine, measured in the same folder in the same run.
#include "bench.h"
#include "crypto/crypto.h"
#include "field/gf256.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <tuple>

namespace bench {
namespace {

struct Options {
    fs::path dir = "bench-work";
    fs::path out;
    std::vector<std::uint64_t> sizesMiB{256, 1024};
    int runs = 3;
    bool programs = true;
    // The 64-bit Windows tool and the command that starts it under Wine (its
    // processor time beside the native tool's, on the same files).
    std::string wineTool, wineRun;
};

struct Series {
    std::vector<double> seconds, processor, rss;
    int failures = 0;
    double rateMBs(std::uint64_t bytes) const {
        const double s = median(seconds);
        return s > 0 ? static_cast<double>(bytes) / 1e6 / s : 0;
    }
};

[[noreturn]] void die(const std::string& what) {
    std::cerr << "tessaron_bench: " << what << "\n";
    std::exit(2);
}

std::string self() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) die("cannot find this program's own path");
    return std::string(buf, static_cast<std::size_t>(n));
}

// A file of pseudo-random bytes (incompressible; the content does not change
// the work), made once and reused while its size fits.
void makeInput(const fs::path& p, std::uint64_t size) {
    if (fs::exists(p) && fs::file_size(p) == size) return;
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    std::vector<std::uint64_t> block(1 << 17);
    std::uint64_t x = 0x9E3779B97F4A7C15ull ^ size;
    for (std::uint64_t done = 0; done < size;) {
        for (auto& w : block) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            w = x;
        }
        const std::uint64_t n = std::min<std::uint64_t>(size - done, block.size() * 8);
        f.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
        done += n;
    }
    if (!f) die("cannot write " + p.string());
}

// Reads a file through once so that every run finds it in the page cache.
void warm(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::vector<char> buf(1 << 20);
    while (f.read(buf.data(), static_cast<std::streamsize>(buf.size())) || f.gcount() > 0) {
    }
}

bool sameContent(const fs::path& a, const fs::path& b) {
    if (!fs::exists(a) || !fs::exists(b) || fs::file_size(a) != fs::file_size(b)) return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    std::vector<char> x(1 << 20), y(1 << 20);
    while (fa) {
        fa.read(x.data(), static_cast<std::streamsize>(x.size()));
        fb.read(y.data(), static_cast<std::streamsize>(y.size()));
        if (fa.gcount() != fb.gcount() || std::memcmp(x.data(), y.data(), static_cast<std::size_t>(fa.gcount())) != 0)
            return false;
    }
    return true;
}

void freshFolder(const fs::path& p) {
    fs::remove_all(p);
    fs::create_directories(p);
}

// Starts a run from the same state each time: nothing of earlier runs is
// left waiting to be written back.
void settle() { ::sync(); }

void record(Series& s, const ChildResult& r, const fs::path& log) {
    if (r.exitCode != 0) {
        ++s.failures;
        std::cerr << "  run failed with exit code " << r.exitCode << " (log: " << log.string() << ")\n";
        return;
    }
    s.seconds.push_back(r.seconds);
    s.processor.push_back(r.processorSeconds);
    s.rss.push_back(r.peakRssMiB);
}

std::vector<fs::path> gfShares(const fs::path& dir, const std::string& name) {
    std::vector<fs::path> v;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n.size() == name.size() + 4 && n.compare(0, name.size() + 1, name + ".") == 0) v.push_back(e.path());
    }
    std::sort(v.begin(), v.end());
    return v;
}

struct SizeResult {
    std::uint64_t sizeMiB = 0;
    Machine machine;
    Floors floors;
    Series split, update, combine, check, repair, gfsplit, gfcombine, gfsplitSynced, gfcombineSynced;
    // The Windows tool under Wine, with its pauses (processor time is the figure).
    Series splitWine, combineWine, checkWine, repairWine;
};

// A command followed by a flush of the files it wrote (coreutils' `sync
// FILE...` flushes just those files).
std::vector<std::string> thenSync(const std::string& command, const std::string& files) {
    return {"sh", "-c", command + " && sync " + files};
}

SizeResult benchSize(const Options& o, std::uint64_t sizeMiB, bool peers) {
    SizeResult res;
    res.sizeMiB = sizeMiB;
    const std::uint64_t bytes = sizeMiB << 20;
    const std::string name = "data" + std::to_string(sizeMiB) + ".bin";
    const std::string folder = "Vesk1_data" + std::to_string(sizeMiB) + "_bin";
    const fs::path in = o.dir / "input", splitDir = o.dir / ("split" + std::to_string(sizeMiB)),
                   combineDir = o.dir / ("combine" + std::to_string(sizeMiB)),
                   gfsplitDir = o.dir / ("gfsplit" + std::to_string(sizeMiB)),
                   gfcombineDir = o.dir / ("gfcombine" + std::to_string(sizeMiB)), logs = o.dir / "logs";
    fs::create_directories(in);
    fs::create_directories(logs);
    const fs::path original = in / name;
    makeInput(original, bytes);
    for (const fs::path& d : {splitDir, combineDir, gfsplitDir, gfcombineDir}) freshFolder(d);
    fs::create_hard_link(original, splitDir / name);
    fs::create_hard_link(original, gfsplitDir / name);
    warm(original);
    std::cerr << "  " << sizeMiB << " MiB: the machine's limits in " << o.dir.string() << "\n";
    res.machine = measureMachine(o.dir, original, bytes, o.runs);
    res.floors = floorsFor(res.machine, bytes);
    warm(original);

    const std::string me = self();
    const auto removeShareFolders = [&] {
        for (int n = 1; n <= 3; ++n) fs::remove_all(splitDir / ("Vesk" + std::to_string(n) + "_data" + std::to_string(sizeMiB) + "_bin"));
    };
    const auto removeGfShares = [&] {
        for (const auto& p : gfShares(gfsplitDir, name)) fs::remove(p);
    };

    // One share set of each kind to restore from, made before the timed runs.
    const fs::path setupLog = logs / ("setup" + std::to_string(sizeMiB) + ".log");
    if (runChild({me, "--run", "SPLIT", name}, splitDir, setupLog).exitCode != 0) die("the first split failed, see " + setupLog.string());
    for (int n = 1; n <= 3; ++n) {
        const std::string f = "Vesk" + std::to_string(n) + "_data" + std::to_string(sizeMiB) + "_bin";
        fs::rename(splitDir / f, combineDir / f);
    }
    if (peers) {
        if (runChild({"gfsplit", "-n", "2", "-m", "3", name}, gfsplitDir, setupLog).exitCode != 0) die("gfsplit failed");
        for (const auto& p : gfShares(gfsplitDir, name)) fs::rename(p, gfcombineDir / p.filename());
    }
    const auto gfInputs = gfShares(gfcombineDir, name);

    for (int run = 0; run < o.runs; ++run) {
        std::cerr << "  " << sizeMiB << " MiB, run " << run + 1 << " of " << o.runs << "\n";
        const fs::path log = logs / ("run" + std::to_string(sizeMiB) + ".log");

        removeShareFolders();
        settle();
        record(res.split, runChild({me, "--run", "SPLIT", name}, splitDir, log), log);

        // The same file protected again in place of that split's share set:
        // the new set written beside it, verified from the device, swapped
        // in, the earlier one removed.
        settle();
        record(res.update, runChild({me, "--run", "UPDATE", name}, splitDir, log), log);
        for (int n = 1; n <= 3; ++n) {
            const std::string f = "Vesk" + std::to_string(n) + "_data" + std::to_string(sizeMiB) + "_bin";
            if (!fs::is_directory(splitDir / f)) die("UPDATE left no " + f);
            for (const char* mark : {".new", ".ready", ".old"})
                if (fs::exists(splitDir / (f + mark))) die("UPDATE left " + f + mark);
        }

        fs::remove(combineDir / name);
        settle();
        record(res.combine, runChild({me, "--run", "COMBINE", folder}, combineDir, log), log);
        if (run == 0 && !sameContent(combineDir / name, original)) die("COMBINE did not restore the file");

        // A check of the intact set: one pass over the three file shares.
        settle();
        record(res.check, runChild({me, "--run", "CHECK", folder}, combineDir, log), log);

        // A repair of a lost file share: two shares read, one written, then
        // every pair verified.
        const fs::path lost = combineDir / ("Vesk3_data" + std::to_string(sizeMiB) + "_bin") /
                              ("F310_data" + std::to_string(sizeMiB) + ".bin");
        fs::remove(lost);
        settle();
        record(res.repair, runChild({me, "--run", "REPAIR", folder}, combineDir, log), log);
        if (!fs::exists(lost)) die("REPAIR did not rebuild the lost share");

        if (!o.wineTool.empty()) {
            // The same split and restore by the Windows tool under Wine. Its
            // own pauses are in its wall time; they take no processor time.
            const auto wine = [&](const std::string& operation, const std::string& target) {
                std::vector<std::string> argv{"env", "VESKOPERATION=" + operation, "VESKFILELIST=" + target};
                std::istringstream words(o.wineRun);
                for (std::string w; words >> w;) argv.push_back(w);
                argv.push_back(o.wineTool);
                return argv;
            };
            removeShareFolders();
            settle();
            record(res.splitWine, runChild(wine("SPLIT", name), splitDir, log), log);
            fs::remove(combineDir / name);
            settle();
            record(res.combineWine, runChild(wine("COMBINE", folder), combineDir, log), log);
            if (run == 0 && !sameContent(combineDir / name, original)) die("the Windows tool did not restore the file");
            settle();
            record(res.checkWine, runChild(wine("CHECK", folder), combineDir, log), log);
            fs::remove(lost);
            settle();
            record(res.repairWine, runChild(wine("REPAIR", folder), combineDir, log), log);
            if (!fs::exists(lost)) die("the Windows tool did not rebuild the lost share");
        }

        if (!peers) continue;
        removeGfShares();
        settle();
        record(res.gfsplit, runChild({"gfsplit", "-n", "2", "-m", "3", name}, gfsplitDir, log), log);

        fs::remove(gfcombineDir / "out.bin");
        settle();
        if (gfInputs.size() >= 2)
            record(res.gfcombine,
                   runChild({"gfcombine", "-o", "out.bin", gfInputs[0].string(), gfInputs[1].string()}, gfcombineDir, log), log);
        if (run == 0 && !sameContent(gfcombineDir / "out.bin", original)) die("gfcombine did not restore the file");

        removeGfShares();
        settle();
        record(res.gfsplitSynced, runChild(thenSync("gfsplit -n 2 -m 3 " + name, name + ".???"), gfsplitDir, log), log);

        fs::remove(gfcombineDir / "out.bin");
        settle();
        if (gfInputs.size() >= 2)
            record(res.gfcombineSynced,
                   runChild(thenSync("gfcombine -o out.bin '" + gfInputs[0].string() + "' '" + gfInputs[1].string() + "'",
                                     "out.bin"),
                            gfcombineDir, log),
                   log);
    }
    removeShareFolders();
    removeGfShares();
    for (const fs::path& d : {combineDir, gfcombineDir}) fs::remove_all(d);
    return res;
}

std::string fixed(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

std::string ratio(double a, double b) { return a > 0 && b > 0 ? fixed(a / b, 2) + "×" : ""; }

std::string machineTable(const std::vector<SizeResult>& results) {
    std::ostringstream t;
    t << "| file | durable write (MB/s) | device read, one stream (MB/s) | device read, three streams past the cache (MB/s) | "
         "device read in the floors (MB/s) | cached read (MB/s) | "
         "SHA-256 a core (MB/s) | AES-256-GCM a core (MB/s) | cores | floor SPLIT (s) | floor COMBINE (s) | "
         "floor CHECK (s) | floor REPAIR (s) |\n"
         "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    bool capped = false;
    for (const auto& r : results) {
        const Machine& m = r.machine;
        capped = capped || r.floors.deviceCapped;
        t << "| " << r.sizeMiB << " MiB | " << fixed(m.durableWriteMBs, 0) << " | " << fixed(m.deviceReadOneMBs, 0) << " | "
          << fixed(m.deviceReadThreeMBs, 0) << " | "
          << fixed(r.floors.deviceReadMBs, 0) << (r.floors.deviceCapped ? " †" : "") << " | "
          << fixed(m.cachedReadMBs, 0) << " | "
          << fixed(m.sha256MBs, 0) << " | " << fixed(m.gcmMBs, 0) << " | " << m.cores << " | " << fixed(r.floors.split, 2)
          << " | " << fixed(r.floors.combine, 2) << " | " << fixed(r.floors.check, 2) << " | "
          << fixed(r.floors.repair, 2) << " |\n";
    }
    if (capped)
        t << "\n† The device read measured more than twice the durable write rate, which no disk behind a virtual "
             "machine's own cache shows unless its host caches it: the floors take the durable write rate instead.\n";
    return t.str();
}

std::string programsTable(const std::vector<SizeResult>& results, bool peers) {
    std::ostringstream t;
    t << "| file | program | seconds | × floor | processor s | peak RSS (MiB) | MB/s | synced peer ÷ ours | peer ÷ ours |\n"
         "|---|---|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const auto& r : results) {
        const std::uint64_t bytes = r.sizeMiB << 20;
        const auto row = [&](const char* label, const Series& s, double floor, const Series* synced, const Series* bare) {
            const double secs = median(s.seconds);
            t << "| " << r.sizeMiB << " MiB | " << label << " | " << fixed(secs, 2) << " | " << ratio(secs, floor) << " | "
              << fixed(median(s.processor), 2) << " | " << fixed(median(s.rss), 1) << " | " << fixed(s.rateMBs(bytes), 0)
              << " | " << (synced ? ratio(median(synced->seconds), secs) : "") << " | "
              << (bare ? ratio(median(bare->seconds), secs) : "")
              << (s.failures ? " (" + std::to_string(s.failures) + " failed)" : "") << " |\n";
        };
        row("SPLIT (encrypt, split, verify all 9 pairs, flushed)", r.split, r.floors.split, peers ? &r.gfsplitSynced : nullptr,
            peers ? &r.gfsplit : nullptr);
        if (peers) {
            row("`gfsplit -n 2 -m 3` then `sync` of its shares", r.gfsplitSynced, r.floors.split, nullptr, nullptr);
            row("`gfsplit -n 2 -m 3` alone", r.gfsplit, r.floors.split, nullptr, nullptr);
        }
        // An update does a split's work; swapping the folders and removing
        // the earlier set's files are what it adds.
        row("UPDATE (a split in place of the earlier set, swapped in once verified)", r.update, r.floors.split, nullptr,
            nullptr);
        row("COMBINE (restore, hashes and tag checked, flushed)", r.combine, r.floors.combine,
            peers ? &r.gfcombineSynced : nullptr, peers ? &r.gfcombine : nullptr);
        if (peers) {
            row("`gfcombine` then `sync` of its output", r.gfcombineSynced, r.floors.combine, nullptr, nullptr);
            row("`gfcombine` alone", r.gfcombine, r.floors.combine, nullptr, nullptr);
        }
        row("CHECK (all 9 pairs of an intact set, nothing written)", r.check, r.floors.check, nullptr, nullptr);
        row("REPAIR of a lost file share (rebuilt, flushed, all 9 pairs verified)", r.repair, r.floors.repair, nullptr,
            nullptr);
    }
    return t.str();
}

// The Windows tool's processor time under Wine beside the native tool's.
std::string wineTable(const std::vector<SizeResult>& results) {
    std::ostringstream t;
    t << "| file | operation | native processor s | 64-bit Windows tool under Wine, processor s | Wine ÷ native |\n"
         "|---|---|---:|---:|---:|\n";
    for (const auto& r : results) {
        for (const auto& [label, native, wine] :
             {std::tuple{"SPLIT", &r.split, &r.splitWine}, std::tuple{"COMBINE", &r.combine, &r.combineWine},
              std::tuple{"CHECK", &r.check, &r.checkWine}, std::tuple{"REPAIR", &r.repair, &r.repairWine}}) {
            const double n = median(native->processor), w = median(wine->processor);
            t << "| " << r.sizeMiB << " MiB | " << label << " | " << fixed(n, 2) << " | " << fixed(w, 2) << " | "
              << ratio(w, n) << (wine->failures ? " (" + std::to_string(wine->failures) + " failed)" : "") << " |\n";
        }
    }
    return t.str();
}

std::string kernelTable(const std::vector<KernelFigure>& ks) {
    std::ostringstream t;
    double base = 0;
    for (const auto& k : ks)
        if (k.name == "base") base = k.inCacheGBs;
    t << "| kernel | in cache (GB/s) | streaming (GB/s) | vs base (in cache) |\n|---|---:|---:|---:|\n";
    for (const auto& k : ks)
        t << "| " << k.name << " | " << fixed(k.inCacheGBs, 1) << " | " << fixed(k.streamingGBs, 1) << " | "
          << (base > 0 ? fixed(k.inCacheGBs / base, 1) + "×" : "") << " |\n";
    return t.str();
}

std::string primitiveTable(const std::vector<PrimitiveFigure>& ps) {
    std::ostringstream t;
    t << "| primitive | MB/s |\n|---|---:|\n";
    for (const auto& p : ps) t << "| " << p.name << " | " << fixed(p.rateMBs, 0) << " |\n";
    return t.str();
}

// The one-minute load average: the figures mean little on a busy machine.
std::string loadAverage() {
    std::ifstream f("/proc/loadavg");
    std::string one;
    f >> one;
    return one.empty() ? "?" : one;
}

// The machine the figures were taken on, in words a reader of the results
// can compare with their own: the processor, how many cores, and the file
// system the work folder is on (never the folder's path, which says nothing
// to another machine).
std::string machineDescription(const fs::path& dir) {
    std::string model = "an unknown processor";
    std::string flags;
    std::ifstream cpu("/proc/cpuinfo");
    for (std::string line; std::getline(cpu, line);) {
        const auto value = [&line] {
            const std::size_t colon = line.find(':');
            return colon == std::string::npos ? std::string() : line.substr(std::min(colon + 2, line.size()));
        };
        if (line.rfind("model name", 0) == 0 && model == "an unknown processor") model = value();
        if (line.rfind("flags", 0) == 0 && flags.empty()) flags = " " + value() + " ";
    }
    if (flags.find(" sha_ni ") != std::string::npos) model += " with SHA extensions";
    // The longest mount point that holds the folder names its file system.
    std::string fsType = "an unknown file system";
    std::size_t longest = 0;
    std::error_code ec;
    const std::string where = fs::weakly_canonical(fs::absolute(dir), ec).string();
    std::ifstream mounts("/proc/self/mounts");
    for (std::string device, point, type, rest; mounts >> device >> point >> type && std::getline(mounts, rest);) {
        const bool holds = where == point || where.rfind(point == "/" ? point : point + "/", 0) == 0;
        if (holds && point.size() >= longest) {
            longest = point.size();
            fsType = type;
        }
    }
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    return std::to_string(cores) + (cores == 1 ? " core" : " cores") + " of " + model + "; work folder on " + fsType;
}

std::vector<std::uint64_t> parseSizes(const std::string& s) {
    std::vector<std::uint64_t> v;
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, ',')) v.push_back(std::stoull(item));
    if (v.empty()) die("--sizes needs a list such as 256,1024");
    return v;
}

int benchMain(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) die(a + " needs a value");
            return argv[++i];
        };
        if (a == "--run") {
            const std::string op = next();
            return runToolWithoutPauses(op, next());
        } else if (a == "--dir")
            o.dir = next();
        else if (a == "--out")
            o.out = next();
        else if (a == "--sizes")
            o.sizesMiB = parseSizes(next());
        else if (a == "--runs")
            o.runs = std::max(1, std::stoi(next()));
        else if (a == "--no-programs")
            o.programs = false;
        else if (a == "--wine-tool")
            o.wineTool = fs::absolute(next()).string();
        else if (a == "--wine-run")
            o.wineRun = next();
        else
            die("unknown argument " + a);
    }
    gf256::init();
    if (auto s = crypto::init(); !s) die(s.error().text);
    o.dir = fs::absolute(o.dir);
    if (o.out.empty()) o.out = o.dir;
    fs::create_directories(o.dir);
    fs::create_directories(o.out);

    const std::string loadBefore = loadAverage();
    std::cerr << "field kernels...\n";
    const auto kernels = measureKernels();
    std::cerr << "crypto primitives and random sources...\n";
    const auto primitives = measurePrimitives();

    std::vector<SizeResult> results;
    const bool peers = onPath("gfsplit") && onPath("gfcombine");
    if (o.programs) {
        if (!peers) std::cerr << "gfsplit/gfcombine not found (Debian package libgfshare-bin): measuring ours alone\n";
        for (auto sizeMiB : o.sizesMiB) results.push_back(benchSize(o, sizeMiB, peers));
    }

    std::ostringstream report;
    report << "Kernel in use: " << gf256::kernelName() << "; " << o.runs << " runs each, medians; "
           << machineDescription(o.dir) << "; reads from the device " << deviceReadsIn(o.dir)
           << "; load average before/after: " << loadBefore << " / " << loadAverage() << "\n\n";
    if (o.programs) {
        report << "The machine, measured in the work folder (medians), and the floor of each operation:\n\n"
               << machineTable(results) << "\n" << programsTable(results, peers) << "\n";
        if (!o.wineTool.empty()) report << wineTable(results) << "\n";
    }
    report << kernelTable(kernels) << "\n" << primitiveTable(primitives);
    std::cout << report.str();
    std::ofstream(o.out / "results.md") << report.str();

    if (o.programs) {
        std::ofstream dat(o.out / "throughput.dat");
        dat << "# MiB  SPLIT  gfsplit+sync  COMBINE  gfcombine+sync  SPLIT-floor  COMBINE-floor   (MB/s)\n";
        for (const auto& r : results) {
            const std::uint64_t bytes = r.sizeMiB << 20;
            const double mb = static_cast<double>(bytes) / 1e6;
            dat << r.sizeMiB << " " << fixed(r.split.rateMBs(bytes), 1) << " " << fixed(r.gfsplitSynced.rateMBs(bytes), 1) << " "
                << fixed(r.combine.rateMBs(bytes), 1) << " " << fixed(r.gfcombineSynced.rateMBs(bytes), 1) << " "
                << fixed(r.floors.split > 0 ? mb / r.floors.split : 0, 1) << " "
                << fixed(r.floors.combine > 0 ? mb / r.floors.combine : 0, 1) << "\n";
        }
    }
    int failures = 0;
    for (const auto& r : results) failures += r.split.failures + r.combine.failures + r.check.failures;
    return failures ? 1 : 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) { return bench::benchMain(argc, argv); }
