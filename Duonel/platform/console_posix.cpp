/*
 * Answers the console calls with direct POSIX calls that share no state; a failure comes back as
 * an empty string, as false with a reason, or not at all.
 */
#include "platform/console.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace platform {

std::vector<std::string> commandArguments(int argc, char** argv) {
    std::vector<std::string> out;
    for (int i = 1; i < argc; ++i) out.emplace_back(argv[i]);
    return out;
}

std::string currentFolder() {
    std::string buffer(4096, '\0');
    // ERANGE means the path and its terminating zero did not fit, so the buffer grows from 4096 to
    // 8192 bytes and on.
    while (!getcwd(buffer.data(), buffer.size())) {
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
        // EINTR means a signal came before anything was written, so the same bytes are tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace platform
