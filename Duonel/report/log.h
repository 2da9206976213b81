#pragma once
// The tool-wide logger. Every line the tool shows goes through it, as one
// entry: a 20-character local date and time header, the message, and a line
// feed unless the message already ends with one. Each entry is handed to its
// sink whole, in a single write, under a lock.
#include "base/bytes.h"
#include "base/error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tlog {

// One value for a placeholder: %s takes text (or an Error's text), %d an
// integer, %x bytes as lower-case hexadecimal.
struct Arg {
    std::variant<std::string_view, long long, ConstByteSpan> value;
    Arg(std::string_view s) : value(s) {}
    Arg(const std::string& s) : value(std::string_view(s)) {}
    Arg(const char* s) : value(std::string_view(s)) {}
    Arg(const Error& e) : value(std::string_view(e.text)) {}
    Arg(int v) : value(static_cast<long long>(v)) {}
    Arg(long long v) : value(v) {}
    Arg(std::uint64_t v) : value(static_cast<long long>(v)) {}
    Arg(ConstByteSpan b) : value(b) {}
};

// A text as an entry shows it: every control character (C0 and DEL) as
// "\x" and two hexadecimal digits, so that no name or error text can end an
// entry's line early or start a line of its own without a header. Texts
// without control characters are shown as they are.
std::string shown(std::string_view text);

// Fills %s, %d, %x and %v (an error's text) in order; %% is a percent sign.
// The texts are shown as by shown(); the format's own characters as they are.
std::string format(std::string_view fmt, std::initializer_list<Arg> args);

struct CalendarStamp {
    int year, month, day, hour, minute, second;
};
// "YYYY/MM/DD hh:mm:ss " (20 characters)
std::string header(const CalendarStamp& t);

class Logger {
public:
    using Sink = std::function<void(std::string_view entry)>;
    using Clock = std::function<CalendarStamp()>;
    using Exit = std::function<void(int code)>;

    Logger(Sink sink, Clock clock, Exit exit);

    // A formatted message.
    void printf(std::string_view fmt, std::initializer_list<Arg> args = {});
    // A label, one blank, the error's text, a line feed.
    void joined(std::string_view label, const Error& e);
    // The error's text alone; then the tool ends with exit code 1.
    [[noreturn]] void fatal(const Error& e);

private:
    void write(std::string_view message);
    Sink sink_;
    Clock clock_;
    Exit exit_;
    std::shared_ptr<std::mutex> lock_;
};

// The logger every stage writes to. Tests may swap it for one of their own.
Logger& tool();
void setTool(Logger logger);

}  // namespace tlog
