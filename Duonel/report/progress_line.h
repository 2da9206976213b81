#pragma once
// The progress line a person sees on a terminal: the step the run is in (a
// pass along the file: protecting, verifying, restoring), how much of the
// file that step has got through, of how much, at what rate and how long
// the rest of the step will take, redrawn in place on one line. The log's
// entries go to the same screen, so the line steps aside for each one
// (erased, the entry written, drawn again below it) and is erased at the
// end. Written with carriage returns and blanks only, which every terminal
// and console understands, and never wider than the terminal: a line that
// wrapped could not be drawn over in place.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace progress {

// One step as the line tells it.
struct Reading {
    std::string_view label;              // the step; may be empty
    std::uint64_t done = 0;              // bytes of the file the step has got through
    std::optional<std::uint64_t> whole;  // the file's size, where it is known
    bool ended = false;                  // the step is over
    std::uint64_t elapsedMs = 0;         // since the step began
};

// "verifying  42%  120.5 of 290.1 MB  85.3 MB/s  0:02 left", in at most
// `width` columns (0: as wide as it comes): the time left goes first, then
// the rate, the sizes and the label, the percentage last. The rate and the
// time left are told once a second of the step has gone by. Without the
// file's size, the bytes got through alone ("12.3 MB").
std::string lineText(const Reading& r, std::size_t width);

class Line {
public:
    using Write = std::function<void(std::string_view text)>;
    // Monotonic milliseconds.
    using Clock = std::function<std::uint64_t()>;
    // The terminal's width in columns; 0 when it does not say.
    using Columns = std::function<int()>;

    Line(Write write, Clock clock, Columns columns = {});

    // The meter's reading, in its units (the bytes the passes read and
    // write, over the whole run): the first reading of a step is drawn at
    // once, later ones at most about five times a second.
    void show(std::uint64_t done, std::uint64_t total);
    // A step of the run begins: its label, how many of the meter's units it
    // takes (0: all the work announced and not yet done), and the size of
    // the file it passes along (0: not known). Without a step, the line
    // tells the meter's units as they are.
    void step(std::string label, std::uint64_t units, std::uint64_t fileBytes);
    // The step is over: drawn at its end, 100%, at once.
    void stepDone();
    // Writes a log entry through `writeEntry` with the line out of its way,
    // and draws the latest reading below it.
    void around(const std::function<void()>& writeEntry);
    // Erases the line; it stays away until the next reading.
    void clear();

private:
    Reading reading(std::uint64_t now) const;
    void draw(std::uint64_t now);
    void erase();
    Write write_;
    Clock clock_;
    Columns columns_;
    std::mutex lock_;
    std::uint64_t drawnAt_ = 0;
    std::uint64_t done_ = 0, total_ = 0;  // the meter's latest reading
    // The step: its label, where it began (the meter's units and the
    // clock), the units it takes (0: the rest of the total) and the file's size.
    std::string label_;
    std::uint64_t stepFrom_ = 0, stepStart_ = 0, stepUnits_ = 0, fileBytes_ = 0;
    bool ended_ = false;
    bool read_ = false;     // a reading came since the step began, or since the last clear
    std::size_t shown_ = 0;  // the width on screen now (0: erased)
};

}  // namespace progress
