// The machine's own limits, measured in the same run as the programs, and
// the least time each operation's work can take on it.
//
// The work that computes, spread over the cores: a split of N bytes hashes
// the original and the encrypted file, seals and opens it again (the
// self-test); its verification hashes the combined file shares (one stream
// for an intact set) and the plaintext, and opens once more: four SHA-256
// passes and three GCM passes of N. A restore hashes twice and opens once; so
// does a check. A repair of one file share judges the set first (as a check)
// and verifies it after (as the split's verification): four SHA-256 passes
// and two GCM passes. However many the cores, one SHA-256 pass over N goes on
// one of them (a hash is a chain, each block after the one before), so no
// operation takes less than one pass of N on one core.
//
// The work on the disk: a split writes its three file shares durably and then
// reads them back from the device (3N each way, one after the other). A
// restore reads its two file shares from the device and writes N durably. A
// check reads the three shares from the device. A repair reads the two good
// shares from the device for its judgement (the lost share is made in the
// same pass), writes one durably and reads the three back from the device.
//
// Each floor is the larger of the two, as they can overlap. The device's read
// rate is the faster of a stream with the system's read-ahead and three
// streams at once past the cache as the tool reads: a floor is the least
// time, and the tool reads the second way.
//
// A virtual disk whose host keeps a cache of its own can give reads "from
// the device" that no device gives: where the device read measured more than
// twice the durable write rate, the floors take the slower of the two, the
// durable write rate, for the device's read rate, and the table says so.
#include "bench.h"
#include "base/bytes.h"
#include "crypto/crypto.h"
#include "passes/stream.h"
#include "platform/files.h"

#include <fstream>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace bench {

namespace {

// Writes `bytes` into a new file in dir and flushes it, through the cache or
// past it (in 512 KiB requests, as the tool writes a share where the file
// system allows); MB/s.
double durableWrite(const fs::path& dir, std::uint64_t bytes, bool direct) {
    const fs::path p = dir / "durable-write.bin";
    AlignedBytes block(direct ? 512 * 1024 : 1 << 20, 0x5A);
    const double start = seconds();
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (direct ? O_DIRECT : 0), 0644);
    if (fd < 0) return 0;
    std::uint64_t done = 0;
    while (done < bytes) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), bytes - done));
        if (::write(fd, block.data(), n) != static_cast<ssize_t>(n)) break;
        done += n;
    }
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    const double t = seconds() - start;
    fs::remove(p);
    return flushed && done == bytes ? static_cast<double>(bytes) / t / 1e6 : 0;
}

// Reads the file at p from the device in three streams at once, a third
// each, past the cache in the passes' requests (where the file system
// allows; else through it, its pages dropped); MB/s.
double deviceReadThree(const fs::path& p, std::uint64_t bytes) {
    constexpr int kStreams = 3;
    const std::uint64_t third = (bytes / kStreams) / kReadBlockSize * kReadBlockSize;
    std::vector<platform::File> files;
    for (int i = 0; i < kStreams; ++i) {
        auto f = platform::File::openRead(p.string(), false, platform::Source::Device);
        if (!f) return 0;
        files.push_back(std::move(*f));
    }
    std::vector<std::uint64_t> got(kStreams, 0);
    const double start = seconds();
    {
        std::vector<std::jthread> readers;
        for (int i = 0; i < kStreams; ++i)
            readers.emplace_back([&, i] {
                AlignedBytes block(kReadBlockSize);
                for (std::uint64_t at = i * third; at < (i + 1) * third; at += kReadBlockSize) {
                    auto n = files[i].readAt(at, block);
                    if (!n || *n == 0) return;
                    got[i] += *n;
                }
            });
    }
    const double t = seconds() - start;
    std::uint64_t total = 0;
    for (std::uint64_t g : got) total += g;
    return static_cast<double>(total) / t / 1e6;
}

// Reads a file from the device: one stream with its pages dropped from the
// cache first, and three streams past the cache; MB/s of each.
std::pair<double, double> deviceRead(const fs::path& dir, std::uint64_t bytes) {
    const fs::path p = dir / "device-read.bin";
    {
        std::vector<char> block(1 << 20, 0x5A);
        const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return {0, 0};
        for (std::uint64_t done = 0; done < bytes; done += block.size())
            if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) break;
        ::fsync(fd);
        ::close(fd);
    }
    std::vector<char> block(1 << 20);
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {0, 0};
    const double start = seconds();
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    std::uint64_t got = 0;
    for (ssize_t n; (n = ::read(fd, block.data(), block.size())) > 0;) got += static_cast<std::uint64_t>(n);
    const double t = seconds() - start;
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
    const double three = deviceReadThree(p, bytes);
    fs::remove(p);
    return {static_cast<double>(got) / t / 1e6, three};
}

// Reads a file that is in the page cache; MB/s.
double cachedRead(const fs::path& file) {
    std::vector<char> block(1 << 20);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    std::uint64_t bytes = 0;
    const double start = seconds();
    for (ssize_t n; (n = ::read(fd, block.data(), block.size())) > 0;) bytes += static_cast<std::uint64_t>(n);
    const double t = seconds() - start;
    ::close(fd);
    return static_cast<double>(bytes) / t / 1e6;
}

}  // namespace

Machine measureMachine(const fs::path& dir, const fs::path& warmFile, std::uint64_t bytes, int runs) {
    std::vector<double> writes, deviceReadsOne, deviceReadsThree, reads, sha, gcm;
    std::vector<std::uint8_t> in(1 << 20, 0x5A), out(1 << 20);
    std::vector<std::uint8_t> key(crypto::kKeySize, 1), nonce(crypto::kNonceSize, 2);
    for (int i = 0; i < runs; ++i) {
        ::sync();
        // The faster of the two ways the tool writes: a floor is the least time.
        writes.push_back(std::max(durableWrite(dir, bytes, false), durableWrite(dir, bytes, true)));
        const auto [one, three] = deviceRead(dir, bytes);
        deviceReadsOne.push_back(one);
        deviceReadsThree.push_back(three);
        reads.push_back(cachedRead(warmFile));
        crypto::Sha256 hash;
        sha.push_back(mbPerSecond(in.size(), 0.5, [&] { hash.update(in); }));
        auto cipher = crypto::AesGcm::create(key);
        if (cipher && cipher->start(nonce))
            gcm.push_back(mbPerSecond(in.size(), 0.5, [&] { (void)cipher->encrypt(in, out); }));
    }
    Machine m;
    m.durableWriteMBs = median(writes);
    m.deviceReadOneMBs = median(deviceReadsOne);
    m.deviceReadThreeMBs = median(deviceReadsThree);
    m.deviceReadMBs = std::max(m.deviceReadOneMBs, m.deviceReadThreeMBs);
    m.cachedReadMBs = median(reads);
    m.sha256MBs = median(sha);
    m.gcmMBs = median(gcm);
    m.cores = std::max(1u, std::thread::hardware_concurrency());
    return m;
}

std::string deviceReadsIn(const fs::path& dir) {
    const fs::path p = dir / "direct-probe.bin";
    std::ofstream(p, std::ios::binary) << std::string(8192, 'x');
    auto file = platform::File::openRead(p.string(), false, platform::Source::Device);
    const std::string how = !file           ? "untested (" + file.error().text + ")"
                            : file->direct() ? "past the page cache (O_DIRECT)"
                                             : "through the page cache, its pages dropped first (the file system refuses O_DIRECT)";
    file = {};
    fs::remove(p);
    return how;
}

Floors floorsFor(const Machine& m, std::uint64_t bytes) {
    const double mb = static_cast<double>(bytes) / 1e6;
    const auto compute = [&](double shaPasses, double gcmPasses) {
        const double spread = (shaPasses * mb / m.sha256MBs + gcmPasses * mb / m.gcmMBs) / m.cores;
        return std::max(spread, mb / m.sha256MBs);
    };
    Floors f;
    f.deviceCapped = m.deviceReadMBs > 2 * m.durableWriteMBs;
    f.deviceReadMBs = f.deviceCapped ? m.durableWriteMBs : m.deviceReadMBs;
    const double write = mb / m.durableWriteMBs, device = mb / f.deviceReadMBs;
    f.split = std::max(3 * write + 3 * device, compute(4, 3));
    f.combine = std::max(write + 2 * device, compute(2, 1));
    f.check = std::max(3 * device, compute(2, 1));
    // The two good shares read for the judgement, then the three verified.
    f.repair = std::max(write + 5 * device, compute(4, 2));
    return f;
}

}  // namespace bench
