/*
 * Carries out file, folder, clock, signal and output work with POSIX and Linux calls, and turns a
 * failed call into the system's own text for errno. A File owns one descriptor, with -1 for none,
 * and hands it on when moved. Many operations first ask for an injected fault, so an armed one
 * returns before the real call; close() is the exception. Signals set a flag and write to a pipe,
 * which ends a pause early once watchInterruptions() has run. Progress reports go nowhere until
 * openProgressChannel() has accepted a descriptor.
 */
#include "platform.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string systemErrorText(unsigned long code) {
    return std::strerror(static_cast<int>(code));
}

namespace {

// Reads errno, so it has to come straight after the failed call, before anything else can change
// it.
std::unexpected<Error> lastError() { return fail(systemErrorText(static_cast<unsigned long>(errno))); }

#define TESSARON_FAULT(op, path)                                  \
    do {                                                          \
        if (auto injected = injectedFault(op, path)) return fail(*injected); \
    } while (0)

}  // namespace

File::File(File&& o) noexcept
    : path_(std::move(o.path_)), handle_(o.handle_), written_(o.written_), scheduled_(o.scheduled_) {
    // The source gives up the descriptor. Otherwise both destructors would close the same number,
    // and the second could hit a file opened since.
    o.handle_ = -1;
}

File& File::operator=(File&& o) noexcept {
    // Without this test, moving a File onto itself would close the descriptor it is meant to keep.
    if (this != &o) {
        if (handle_ >= 0) ::close(fd());
        path_ = std::move(o.path_);
        handle_ = o.handle_;
        written_ = o.written_;
        scheduled_ = o.scheduled_;
        o.handle_ = -1;
    }
    return *this;
}

File::~File() {
    if (handle_ >= 0) ::close(fd());
}

bool File::isOpen() const { return handle_ >= 0; }

// open() accepts a folder for reading, and the error would come only at the first read. The type
// is therefore checked here and a folder refused with the text for EISDIR.
Result<File> File::openRead(const std::string& path) {
    TESSARON_FAULT(Op::OpenRead, path);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return lastError();
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        // The error is taken before the descriptor is closed, because close() may overwrite errno.
        auto e = lastError();
        ::close(fd);
        return e;
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail(systemErrorText(EISDIR));
    }
    File f;
    f.path_ = path;
    f.handle_ = fd;
    return f;
}

Result<File> File::createNew(const std::string& path, unsigned perm) {
    TESSARON_FAULT(Op::CreateNew, path);
    // O_EXCL makes the call fail with EEXIST when the name is taken, even by a symbolic link, so
    // no existing file is opened or cut short. The process's umask still removes bits from perm.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(perm));
    if (fd < 0) return lastError();
    File f;
    f.path_ = path;
    f.handle_ = fd;
    return f;
}

Result<std::uint64_t> File::size() const {
    struct stat st;
    if (::fstat(fd(), &st) != 0) return lastError();
    return static_cast<std::uint64_t>(st.st_size);
}

// Keeps reading until the buffer is full or the file ends, so a count below buf.size() means the
// end was reached, and 0 for a non-empty buffer means there was nothing left. After an error the
// bytes already read are not reported.
Result<std::size_t> File::read(ByteSpan buf) {
    TESSARON_FAULT(Op::Read, path_);
    std::size_t done = 0;
    while (done < buf.size()) {
        ssize_t n = ::read(fd(), buf.data() + done, buf.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

Result<std::size_t> File::readAt(std::uint64_t offset, ByteSpan buf) {
    TESSARON_FAULT(Op::Read, path_);
    std::size_t done = 0;
    while (done < buf.size()) {
        // pread() leaves the file position alone, so readAt() can be mixed with read() and seek()
        // without disturbing them.
        ssize_t n = ::pread(fd(), buf.data() + done, buf.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

Status File::seek(std::uint64_t offset) {
    if (::lseek(fd(), static_cast<off_t>(offset), SEEK_SET) < 0) return lastError();
    return {};
}

Status File::write(ConstByteSpan data) {
    TESSARON_FAULT(Op::Write, path_);
    std::size_t done = 0;
    // The system may take only part of the data, so the loop goes on from where it stopped. If it
    // fails midway, the part already taken stays in the file.
    while (done < data.size()) {
        ssize_t n = ::write(fd(), data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        done += static_cast<std::size_t>(n);
    }
    // Every file we write is flushed before it is put in place. Asking the
    // disk to start on what is written so far lets it work while the rest is
    // computed, instead of all at once in flush(). Only a hint: a failure here
    // shows up in flush() if it matters.
    written_ += data.size();
    constexpr std::uint64_t kWritebackStep = 8u << 20;
    // Scheduling starts from the last scheduled byte. With three writes of 3 MiB, the first two
    // reach 3 and 6 MiB and ask for nothing; the third reaches 9 MiB, so bytes 0 to 9 MiB are
    // scheduled and the count starts again from there.
    if (written_ - scheduled_ >= kWritebackStep) {
        (void)::sync_file_range(fd(), static_cast<off_t>(scheduled_), static_cast<off_t>(written_ - scheduled_),
                                SYNC_FILE_RANGE_WRITE);
        scheduled_ = written_;
    }
    return {};
}

Status File::flush() {
    TESSARON_FAULT(Op::Flush, path_);
    if (::fsync(fd()) != 0) return lastError();
    return {};
}

Status File::close() {
    if (handle_ < 0) return {};
    int fd = this->fd();
    // The handle is forgotten before the descriptor is closed, so neither a second close() nor the
    // destructor can close a number the system has since given to another file.
    handle_ = -1;
    // The descriptor is released even when close reports an error; an
    // injected failure releases it too.
    const int rc = ::close(fd);
    // Saved at once, since the fault check that follows may change errno.
    const int err = errno;
    TESSARON_FAULT(Op::Close, path_);
    if (rc != 0) return fail(systemErrorText(static_cast<unsigned long>(err)));
    return {};
}

Status createFolder(const std::string& path, unsigned perm) {
    TESSARON_FAULT(Op::CreateFolder, path);
    if (::mkdir(path.c_str(), static_cast<mode_t>(perm)) != 0) return lastError();
    return {};
}

Status removeEmptyFolder(const std::string& path) {
    if (::rmdir(path.c_str()) != 0) return lastError();
    return {};
}

Status moveIntoPlace(const std::string& from, const std::string& to) {
    TESSARON_FAULT(Op::Rename, to);
    struct stat st;
    // lstat() looks at the name itself, as rename() does: a symbolic link at the target is
    // replaced, not followed. If nothing is there, the checks are skipped.
    if (::lstat(to.c_str(), &st) == 0) {
        // rename() would replace a read-only file (and root may write to
        // anything), so the rule is checked on the permission bits.
        if (S_ISDIR(st.st_mode)) return fail(systemErrorText(EISDIR));
        // Refuses only when nobody may write: mode 0444 has no bit in common with 0222 and is
        // refused, while 0644 leaves 0200 and passes.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return fail(systemErrorText(EACCES));
    }
    if (::rename(from.c_str(), to.c_str()) != 0) return lastError();
    return {};
}

Status removeFile(const std::string& path) {
    TESSARON_FAULT(Op::Remove, path);
    if (::unlink(path.c_str()) != 0) return lastError();
    return {};
}

// A symbolic link counts as existing even when its target is gone. Any failure of lstat() gives
// false, also one for lack of permission on a folder in the path.
bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

Status systemRandom(ByteSpan buf) {
    TESSARON_FAULT(Op::Random, "");
    // One request returns at most 32 MiB; it is never short for less than that
    // once the pool is ready, but a signal may cut a large one short.
    constexpr std::size_t kMaxRequest = 32u << 20;
    std::size_t done = 0;
    while (done < buf.size()) {
        const std::size_t want = std::min(kMaxRequest, buf.size() - done);
        ssize_t n = ::getrandom(buf.data() + done, want, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("the system's random source failed: " + systemErrorText(static_cast<unsigned long>(errno)));
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

// Each attempt adds 12 hexadecimal digits from 6 random bytes to the base. A name already taken
// leads to a new draw, a hundred at most, and createNew() makes the check and the creation a
// single step.
Result<File> createTemporary(const std::string& base, unsigned perm) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint8_t r[6];
        if (::getrandom(r, sizeof r, 0) != static_cast<ssize_t>(sizeof r)) return lastError();
        auto f = File::createNew(base + toHex(r), perm);
        if (f || errno != EEXIST) return f;
    }
    return fail(systemErrorText(EEXIST));
}

// An unset variable and an empty one both give an empty string, so callers can't tell them apart.
std::string getEnv(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::uint64_t nowNanoseconds() {
    struct timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u + static_cast<std::uint64_t>(ts.tv_nsec);
}

CalendarTime localTime() {
    std::time_t t = std::time(nullptr);
    struct tm tm;
    ::localtime_r(&t, &tm);
    // The system counts years from 1900 and months from 0, so both are shifted to calendar
    // numbers.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

namespace {

std::atomic<bool> stopRequested{false};
// The signal handler writes a byte here, so that a pause waiting on the
// other end wakes at once, however the signal and the wait fall.
int wakePipe[2] = {-1, -1};
int progressFd = -1;

// Runs inside a signal, where locks and allocation are not allowed, so it only stores the flag and
// writes one byte. The pipe does not block: when it is full the write fails, and the bytes already
// in it are enough to wake the reader.
void onInterruption(int) {
    stopRequested.store(true);
    if (wakePipe[1] >= 0) {
        const char c = 1;
        const ssize_t ignored = ::write(wakePipe[1], &c, 1);
        (void)ignored;
    }
}

// A decimal number, or -1.
long long parseNumber(const std::string& text) {
    // Eighteen digits stay below the limit of long long (about 9.2e18), so the sum below can't
    // overflow.
    if (text.empty() || text.size() > 18) return -1;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

void watchInterruptions(const std::string&) {
    ::signal(SIGPIPE, SIG_IGN);
    // The pipe is made once, however often this is called, and before the handlers that write to
    // it. If it can't be made, both ends stay -1 and pauses wait on time alone.
    if (wakePipe[0] < 0 && ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    struct sigaction sa {};
    sa.sa_handler = onInterruption;
    sigemptyset(&sa.sa_mask);
    // Interrupted reads and writes are resumed where the system allows, so a stop is noticed
    // through interrupted(), not through failing calls.
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

bool interrupted() { return stopRequested.load(std::memory_order_relaxed); }

void setInterrupted(bool stop) { stopRequested.store(stop); }

void pauseMilliseconds(unsigned ms) {
    const std::uint64_t end = nowNanoseconds() + std::uint64_t{ms} * 1000000u;
    while (!interrupted()) {
        const std::uint64_t now = nowNanoseconds();
        if (now >= end) return;
        // Rounded up to whole milliseconds: 1500000 ns left gives 2. Rounding down would turn the
        // last fraction into a wait of 0 and make the loop spin.
        const int left = static_cast<int>((end - now + 999999u) / 1000000u);
        struct pollfd wake {wakePipe[0], POLLIN, 0};
        ::poll(wakePipe[0] >= 0 ? &wake : nullptr, wakePipe[0] >= 0 ? 1 : 0, left);
    }
}

void openProgressChannel(const std::string& channel) {
    const long long fd = parseNumber(channel);
    // Text that is not a number, a number out of range or a descriptor that is not open leaves the
    // channel off, without an error.
    if (fd < 0 || fd > 1 << 20 || ::fcntl(static_cast<int>(fd), F_GETFD) < 0) return;
    progressFd = static_cast<int>(fd);
    ::fcntl(progressFd, F_SETFD, FD_CLOEXEC);
    // A reader that falls behind must not hold up the work: a report that
    // does not fit is dropped, the next one says more.
    ::fcntl(progressFd, F_SETFL, ::fcntl(progressFd, F_GETFL) | O_NONBLOCK);
}

bool writeProgress(std::string_view report) {
    if (progressFd < 0) return false;
    std::size_t done = 0;
    while (done < report.size()) {
        const ssize_t n = ::write(progressFd, report.data() + done, report.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A report is dropped only while none of it has been written, and that still counts as
        // success, so the channel stays in use. Once part of it is out, stopping would leave a
        // torn line for the next report to run into, so the channel is closed instead.
        if (n < 0 && errno == EAGAIN && done == 0) return true;
        if (n <= 0) {
            ::close(progressFd);
            progressFd = -1;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void writeStdout(std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(STDOUT_FILENO, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // There is nowhere left to report a failure of standard output, so the rest of the data is
        // given up silently.
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// Ends at once, without destructors, exit handlers or a flush of stdio buffers. Output from
// writeStdout() is not held in such a buffer and is not lost.
void exitProcess(int code) { std::_Exit(code); }

}  // namespace platform
