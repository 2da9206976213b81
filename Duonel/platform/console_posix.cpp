/*
 * Serves the terminal and the standard streams through POSIX calls on the fixed descriptors. Reads
 * and writes loop, since the system may take or give fewer bytes than asked, and one broken off by
 * a signal (EINTR) is repeated. writeStderr gives up silently, while writeWhole and readStdin
 * return the system's words for a failure.
 */
#include "platform/console.h"

#include "platform/system.h"

#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

std::vector<std::string> commandArguments(int argc, char** argv) {
    std::vector<std::string> out;
    for (int i = 1; i < argc; ++i) out.emplace_back(argv[i]);
    return out;
}

std::string currentFolder() {
    std::string buffer(4096, '\0');
    while (!getcwd(buffer.data(), buffer.size())) {
        // ERANGE means the path did not fit: the buffer doubles, 4096 to 8192 and on, until it
        // does. Another error gives the empty text.
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

bool changeFolder(const std::string& folder, std::string& reason) {
    if (chdir(folder.c_str()) == 0) return true;
    reason = std::strerror(errno);
    return false;
}

bool stderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void writeStderr(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(STDERR_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool stdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

int stderrColumns() {
    struct winsize size {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

Written writeWhole(Stream stream, std::string_view data) {
    const int fd = stream == Stream::Output ? STDOUT_FILENO : STDERR_FILENO;
    while (!data.empty()) {
        const ssize_t n = write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes nothing sets no errno, so it is reported as a full disk.
            const int e = n < 0 ? errno : ENOSPC;
            return {e == EPIPE ? Written::End::ReaderGone : Written::End::Failed, systemErrorText(static_cast<unsigned long>(e))};
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

Result<std::size_t> readStdin(ByteSpan buf) {
    std::size_t done = 0;
    while (done < buf.size()) {
        const ssize_t n = read(STDIN_FILENO, buf.data() + done, buf.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(systemErrorText(static_cast<unsigned long>(errno)));
        // Zero bytes is the end of input: a pipe that gives 3 bytes and closes yields 3, and the
        // next call 0.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace platform
