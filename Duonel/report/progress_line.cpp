#include "report/progress_line.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace progress {

namespace {
constexpr std::uint64_t kRedrawInterval = 200;  // milliseconds
constexpr std::uint64_t kRateAfter = 1000;      // milliseconds of a step before a rate is told
constexpr double kMB = 1e6;
// Where the terminal does not say how wide it is.
constexpr std::size_t kAssumedColumns = 80;

std::string printed(const char* format, auto... values) {
    char text[96];
    const int n = std::snprintf(text, sizeof text, format, values...);
    return std::string(text, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof text) - 1)));
}
}  // namespace

std::string lineText(const Reading& r, std::size_t width) {
    const bool sized = r.whole.has_value();
    const std::uint64_t whole = sized ? std::max(*r.whole, r.done) : 0;
    std::vector<std::string> parts;
    const bool labelled = !r.label.empty();
    if (labelled) parts.emplace_back(r.label);
    if (sized) {
        const unsigned percent = r.ended || whole == 0 ? 100u : static_cast<unsigned>(r.done * 100 / whole);
        parts.push_back(printed("%3u%%", percent));
    }
    const double doneMB = static_cast<double>(r.ended && sized ? whole : r.done) / kMB;
    parts.push_back(sized ? printed("%.1f of %.1f MB", doneMB, static_cast<double>(whole) / kMB) : printed("%.1f MB", doneMB));
    if (r.elapsedMs >= kRateAfter && r.done > 0 && !r.ended) {
        const double perSecond = static_cast<double>(r.done) * 1000.0 / static_cast<double>(r.elapsedMs);
        parts.push_back(printed("%.1f MB/s", perSecond / kMB));
        if (sized) {
            const auto left = static_cast<unsigned long long>(static_cast<double>(whole - r.done) / perSecond + 0.5);
            parts.push_back(printed("%llu:%02llu left", left / 60, left % 60));
        }
    }
    const auto joined = [&] {
        std::string out;
        for (const std::string& part : parts) out += (out.empty() ? "" : "  ") + part;
        return out;
    };
    // What does not fit goes from the end, the label just before the last
    // part standing.
    std::string out = joined();
    while (width != 0 && out.size() > width && parts.size() > 1) {
        if (labelled && parts.size() == 2)
            parts.erase(parts.begin());
        else
            parts.pop_back();
        out = joined();
    }
    if (width != 0 && out.size() > width) out.resize(width);
    return out;
}

Line::Line(Write write, Clock clock, Columns columns)
    : write_(std::move(write)), clock_(std::move(clock)), columns_(std::move(columns)), stepStart_(clock_()) {}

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

void Line::step(std::string label, std::uint64_t units, std::uint64_t fileBytes) {
    std::lock_guard g(lock_);
    label_ = std::move(label);
    stepFrom_ = done_;
    stepStart_ = clock_();
    stepUnits_ = units;
    fileBytes_ = fileBytes;
    ended_ = false;
    read_ = false;
}

void Line::stepDone() {
    std::lock_guard g(lock_);
    ended_ = true;
    read_ = true;
    draw(clock_());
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

// The step as far as the meter's latest reading: the share of the step's
// units done, carried onto the file's size. Without a size, the units
// themselves.
Reading Line::reading(std::uint64_t now) const {
    Reading r;
    r.label = label_;
    r.ended = ended_;
    r.elapsedMs = now - stepStart_;
    const std::uint64_t done = done_ - std::min(stepFrom_, done_);
    const std::uint64_t units = stepUnits_ != 0 ? stepUnits_ : total_ - std::min(stepFrom_, total_);
    if (fileBytes_ == 0 || units == 0) {
        r.done = done;
        if (units != 0) r.whole = units;
        return r;
    }
    const double share = std::min(1.0, static_cast<double>(done) / static_cast<double>(units));
    r.done = static_cast<std::uint64_t>(share * static_cast<double>(fileBytes_));
    r.whole = fileBytes_;
    return r;
}

// The latest reading over what the line showed, with blanks over whatever of
// that is longer; one column short of the terminal's width, since a
// character in the last column may move the cursor to the next row.
void Line::draw(std::uint64_t now) {
    drawnAt_ = now;
    const int columns = columns_ ? columns_() : 0;
    const std::size_t width = (columns > 1 ? static_cast<std::size_t>(columns) : kAssumedColumns) - 1;
    const std::string text = lineText(reading(now), width);
    std::string out(1, '\r');
    out += text;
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
