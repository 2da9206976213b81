#include "platform/process.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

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
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

namespace {

std::atomic<bool> stopRequested{false};
std::atomic<int> stopSignal{0};
// The signal handler writes a byte here, so that a pause waiting on the
// other end wakes at once, however the signal and the wait fall.
int wakePipe[2] = {-1, -1};
int progressFd = -1;

void onInterruption(int sig) {
    int none = 0;
    stopSignal.compare_exchange_strong(none, sig);
    stopRequested.store(true);
    if (wakePipe[1] >= 0) {
        const char c = 1;
        const ssize_t ignored = ::write(wakePipe[1], &c, 1);
        (void)ignored;
    }
}

// A decimal number, or -1.
long long parseNumber(const std::string& text) {
    if (text.empty() || text.size() > 18) return -1;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

void watchInterruptions(const std::string&, bool asCommand) {
    ::signal(SIGPIPE, SIG_IGN);
    if (wakePipe[0] < 0 && ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    struct sigaction sa {};
    sa.sa_handler = onInterruption;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        if (asCommand && ::sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &sa, nullptr);
    }
}

// Job control pauses the whole process here; there is no channel to read.
void watchPauses(const std::string&) {}

bool interrupted() { return stopRequested.load(std::memory_order_relaxed); }

void setInterrupted(bool stop) {
    stopRequested.store(stop);
    stopSignal.store(0);
}

int interruptionSignal() { return stopRequested.load() ? stopSignal.load() : 0; }

void endAsInterrupted(int sig) {
    ::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    // A signal whose default is not to end the process (none of ours).
    std::_Exit(128 + sig);
}

void pauseMilliseconds(unsigned ms) {
    const std::uint64_t end = nowNanoseconds() + std::uint64_t{ms} * 1000000u;
    while (!interrupted()) {
        const std::uint64_t now = nowNanoseconds();
        if (now >= end) return;
        const int left = static_cast<int>((end - now + 999999u) / 1000000u);
        struct pollfd wake {wakePipe[0], POLLIN, 0};
        ::poll(wakePipe[0] >= 0 ? &wake : nullptr, wakePipe[0] >= 0 ? 1 : 0, left);
    }
}

void openProgressChannel(const std::string& channel) {
    const long long number = parseNumber(channel);
    if (number < 0 || number > 1 << 20) return;
    const int fd = static_cast<int>(number);
    // Only a pipe the parent handed down for writing, and none of the
    // standard streams or the tool's own descriptors: anything else would
    // put reports into the log, into a file, or into the tool's own wake-up.
    if (fd <= STDERR_FILENO || fd == wakePipe[0] || fd == wakePipe[1]) return;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
    const int access = ::fcntl(fd, F_GETFL);
    if (access < 0 || ((access & O_ACCMODE) != O_WRONLY && (access & O_ACCMODE) != O_RDWR)) return;
    progressFd = fd;
    // A flag of the descriptor, not of the pipe the parent shares.
    ::fcntl(progressFd, F_SETFD, FD_CLOEXEC);
}

bool writeProgress(std::string_view report) {
    if (progressFd < 0) return false;
    // A reader that falls behind must not hold up the work: a report that
    // does not fit now is dropped, the next one says more. The pipe's own
    // flags are shared with the parent and stay as they are, so the tool asks
    // first whether there is room; a report is far shorter than PIPE_BUF, so
    // once there is room it goes in whole.
    struct pollfd room {progressFd, POLLOUT, 0};
    int ready = 0;
    do {
        ready = ::poll(&room, 1, 0);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return true;
    if (ready < 0 || (room.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
        ::close(progressFd);
        progressFd = -1;
        return false;
    }
    std::size_t done = 0;
    while (done < report.size()) {
        const ssize_t n = ::write(progressFd, report.data() + done, report.size() - done);
        if (n < 0 && errno == EINTR) continue;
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
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

void exitProcess(int code) { std::_Exit(code); }

}  // namespace platform
