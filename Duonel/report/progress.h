#pragma once
// How far the run has got, for the front-end's progress bar: the passes over
// the data count their bytes, and the meter turns them into the fraction of
// the whole run done, in per mille, never decreasing. Reports go to a sink
// (the progress channel) at most about ten times a second; when the run has
// no channel, nothing is measured or written.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>

namespace progress {

class Meter {
public:
    // Writes one report; false once it cannot (nothing more is written).
    using Sink = std::function<bool(std::string_view report)>;
    // Monotonic milliseconds.
    using Clock = std::function<std::uint64_t()>;

    Meter() = default;  // no sink: measures nothing
    Meter(Sink sink, Clock clock);

    // The run will do `units` more work than announced so far.
    void expect(std::uint64_t units);
    // `units` of the announced work are done.
    void advance(std::uint64_t units);
    // The run's work is done: reports 1000.
    void finish();

    // A display of its own beside the sink (the progress line on a
    // terminal), told the units done and announced at every advance; it
    // limits its own rate. A meter that only watches writes no reports.
    using Watch = std::function<void(std::uint64_t done, std::uint64_t total)>;
    void watch(Watch watch);

private:
    void report(unsigned perMille, bool always);
    Sink sink_;
    Watch watch_;
    Clock clock_;
    std::mutex lock_;
    std::uint64_t total_ = 0, done_ = 0;
    unsigned sent_ = 0;
    std::uint64_t sentAt_ = 0;
    bool any_ = false;
};

// The meter every pass reports to; the entry gives it the channel.
Meter& tool();
void setTool(Meter::Sink sink);

}  // namespace progress
