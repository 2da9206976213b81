/*
 * Draws one line of progress text and keeps it in step with log entries on the same screen. show()
 * stores each reading and redraws at intervals, around() clears the way for an entry, and clear()
 * removes the line. They share one lock, and the width last drawn tells how much has to be
 * covered.
 */
#include "report/progress_line.h"

#include <algorithm>
#include <cstdio>

namespace progress {

namespace {
constexpr std::uint64_t kRedrawInterval = 200;  // milliseconds
constexpr std::uint64_t kRateAfter = 1000;      // milliseconds of work before a rate is told
constexpr double kMB = 1e6;
}  // namespace

std::string lineText(std::uint64_t done, std::uint64_t total, std::uint64_t elapsedMs) {
    // More work may be done than was announced; taking the larger number keeps whole - done from
    // going below zero.
    const std::uint64_t whole = std::max(total, done);
    const unsigned percent =
        whole == 0 ? 0 : static_cast<unsigned>(std::min<std::uint64_t>(99, done * 100 / whole));
    const auto doneMB = static_cast<double>(done) / kMB, wholeMB = static_cast<double>(whole) / kMB;
    char text[160];
    int n = std::snprintf(text, sizeof text, "%3u%%  %8.1f of %.1f MB", percent, doneMB, wholeMB);
    if (elapsedMs >= kRateAfter && done > 0) {
        const double perSecond = static_cast<double>(done) * 1000.0 / static_cast<double>(elapsedMs);
        // With 50 of 200 MB done in 2000 ms the rate is 25 MB/s, so the 150 MB left take 6
        // seconds, shown as 0:06.
        const auto left = static_cast<std::uint64_t>(static_cast<double>(whole - done) / perSecond + 0.5);
        n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "  %7.1f MB/s  %llu:%02llu left", perSecond / kMB,
                           static_cast<unsigned long long>(left / 60), static_cast<unsigned long long>(left % 60));
    }
    return std::string(text, static_cast<std::size_t>(n));
}

Line::Line(Write write, Clock clock) : write_(std::move(write)), clock_(std::move(clock)), start_(clock_()) {}

void Line::show(std::uint64_t done, std::uint64_t total) {
    std::lock_guard g(lock_);
    done_ = done;
    total_ = total;
    const std::uint64_t now = clock_();
    // The reading is stored before this return, so around() can still draw it.
    if (read_ && now - drawnAt_ < kRedrawInterval) return;
    read_ = true;
    draw(now);
}

void Line::around(const std::function<void()>& writeEntry) {
    std::lock_guard g(lock_);
    erase();
    // Runs under the lock, so writeEntry must not call this object.
    writeEntry();
    if (read_) draw(clock_());
}

void Line::clear() {
    std::lock_guard g(lock_);
    erase();
    read_ = false;
}

// The latest reading over what the line showed, with blanks over whatever of
// that is longer.
void Line::draw(std::uint64_t now) {
    drawnAt_ = now;
    const std::string text = lineText(done_, total_, now - start_);
    std::string out(1, '\r');
    out += text;
    // A shorter text leaves old characters behind. From 50 to 46 characters, 4 blanks cover them,
    // and the text is written again so that the cursor ends right behind it.
    if (shown_ > text.size()) {
        out.append(shown_ - text.size(), ' ');
        out += '\r';
        out += text;
    }
    write_(out);
    shown_ = text.size();
}

void Line::erase() {
    if (shown_ == 0) return;
    // The two extra places become the carriage returns at either end, which leaves exactly shown_
    // blanks between them.
    std::string out(shown_ + 2, ' ');
    out.front() = out.back() = '\r';
    write_(out);
    shown_ = 0;
}

}  // namespace progress
