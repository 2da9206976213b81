#pragma once
// The progress line a person sees on a terminal: how much of the run's work
// is done, of how much, at what rate and how long the rest will take,
// redrawn in place on one line. The log's entries go to the same screen, so
// the line steps aside for each one (erased, the entry written, drawn again
// below it) and is erased at the end. Written with carriage returns and
// blanks only, which every terminal and console understands.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace progress {

// "  42%   120.5 of 290.1 MB   85.3 MB/s   0:02 left": the work in the
// meter's units (bytes read and written by the passes). The rate and the
// time left are told once a second of work has gone by; the percentage
// stays below 100 until the work is done, as the meter's does.
std::string lineText(std::uint64_t done, std::uint64_t total, std::uint64_t elapsedMs);

class Line {
public:
    using Write = std::function<void(std::string_view text)>;
    // Monotonic milliseconds.
    using Clock = std::function<std::uint64_t()>;

    Line(Write write, Clock clock);

    // The work has got this far: the first reading is drawn at once, later
    // ones at most about five times a second.
    void show(std::uint64_t done, std::uint64_t total);
    // Writes a log entry through `writeEntry` with the line out of its way,
    // and draws the latest reading below it.
    void around(const std::function<void()>& writeEntry);
    // Erases the line; it stays away until the next reading.
    void clear();

private:
    void draw(std::uint64_t now);
    void erase();
    Write write_;
    Clock clock_;
    std::mutex lock_;
    std::uint64_t start_ = 0, drawnAt_ = 0;
    std::uint64_t done_ = 0, total_ = 0;  // the latest reading
    bool read_ = false;                   // a reading came since the start or the last clear
    std::size_t shown_ = 0;               // the width on screen now (0: erased)
};

}  // namespace progress
