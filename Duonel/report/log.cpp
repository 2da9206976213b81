/*
 * Builds log entries and hands each one to a sink. printf(), joined() and fatal() all end in
 * write(), which adds the header, completes the line and calls the sink under the lock. Values and
 * error texts pass through shown() on the way, while format strings and labels go out as they are.
 * The tool's logger is created at first use, with local time, standard output and process exit
 * behind it.
 */
#include "report/log.h"
#include "platform/process.h"

#include <cstdio>
#include <mutex>

namespace tlog {

std::string shown(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Compared as unsigned, so bytes from 0x80 up, such as those of UTF-8 letters, pass
        // unchanged. A line feed (0x0a) becomes the four characters \x0a.
        if (u >= 0x20 && u != 0x7f) {
            out += c;
            continue;
        }
        static constexpr char digits[] = "0123456789abcdef";
        out += "\\x";
        out += digits[u >> 4];
        out += digits[u & 15];
    }
    return out;
}

std::string format(std::string_view fmt, std::initializer_list<Arg> args) {
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        // A percent sign at the very end has no verb after it and is copied as it is.
        if (c != '%' || i + 1 == fmt.size()) {
            out += c;
            continue;
        }
        char verb = fmt[++i];
        if (verb == '%') {
            out += '%';
            continue;
        }
        if (next == args.end()) panic("tlog::format: more placeholders than values");
        const Arg& a = *next++;
        switch (verb) {
            case 's':
            case 'v':
                // The value must hold the type its verb asks for; std::get throws on any other.
                out += shown(std::get<std::string_view>(a.value));
                break;
            case 'd':
                out += std::to_string(std::get<long long>(a.value));
                break;
            case 'x':
                out += toHex(std::get<ConstByteSpan>(a.value));
                break;
            default:
                panic("tlog::format: unknown placeholder");
        }
    }
    if (next != args.end()) panic("tlog::format: more values than placeholders");
    return out;
}

std::string header(const CalendarStamp& t) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d ", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

Logger::Logger(Sink sink, Clock clock, Exit exit)
    : sink_(std::move(sink)), clock_(std::move(clock)), exit_(std::move(exit)), lock_(std::make_shared<std::mutex>()) {}

void Logger::write(std::string_view message) {
    CalendarStamp now = clock_();
    std::lock_guard guard(*lock_);
    std::string entry = header(now);
    entry.append(message);
    // The header is already in the entry, so back() is valid even for an empty message.
    if (entry.back() != '\n') entry += '\n';
    sink_(entry);
}

void Logger::printf(std::string_view fmt, std::initializer_list<Arg> args) { write(format(fmt, args)); }

void Logger::joined(std::string_view label, const Error& e) {
    std::string m(label);
    m += ' ';
    m += shown(e.text);
    m += '\n';
    write(m);
}

void Logger::fatal(const Error& e) {
    write(shown(e.text));
    exit_(1);
    // The function must not return, so an exit function that does, as a test's might, ends here.
    panic("tlog::Logger::fatal: the exit function returned");
}

namespace {

Logger makeDefault() {
    return Logger([](std::string_view entry) { platform::writeStdout(entry); },
                  [] {
                      auto t = platform::localTime();
                      return CalendarStamp{t.year, t.month, t.day, t.hour, t.minute, t.second};
                  },
                  [](int code) { platform::exitProcess(code); });
}

Logger& slot() {
    static Logger logger = makeDefault();
    return logger;
}

}  // namespace

Logger& tool() { return slot(); }

void setTool(Logger logger) { slot() = std::move(logger); }

}  // namespace tlog
