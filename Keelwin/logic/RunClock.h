#pragma once
// How long a run has taken, how long it has left and how fast it goes, from
// the tool's reports of the share done. Times are milliseconds from any
// fixed point, handed in by the caller: this only does the arithmetic. The
// estimate comes from the reports themselves (the share done since the first
// report, over the time since), so the tool's pauses and slower passes count
// as they come; the rate is the file's size over the time the whole run
// takes at that pace, so that size over rate is the run's length. The time a
// run waits for the user (paused, or asked whether to stop) counts nowhere.
#include <cstdint>
#include <string>

namespace keelwin {

class RunClock {
public:
    // The size of the file the run is about (for a restore or a check, of a
    // file share, which is as large); 0 when unknown: no rate is shown.
    explicit RunClock(std::uint64_t fileBytes) : fileBytes_(fileBytes) {}

    void Start(std::uint64_t now);
    // A report of the share done, 0 to 1000.
    void Report(int permille, std::uint64_t now);
    // The run waits for the user (paused, or asked whether to stop) or goes
    // on again: the time it waited counts neither in the elapsed time nor in
    // the pace.
    void Pause(bool paused, std::uint64_t now);
    bool Paused() const { return paused_; }

    // While the run goes on: "0:12 elapsed, about 0:20 left, 120 MB of
    // 300 MB, 48 MB/s", or "0:01 elapsed, calculating the time left" before
    // there is a basis for an estimate. Once the estimate has run out while
    // the run still goes on (a pass the reports did not foresee), the time
    // left is "unknown", never 0:00; while paused, "paused".
    std::u16string Running(std::uint64_t now) const;
    // Once it has ended: "Took 0:09, 0.5 MB/s", the time the run worked
    // (to the report of its work done, when there was one: the tool only
    // pauses after it), its waits for the user left out, and the file's size
    // over that time, so that the two agree; without the rate when the size
    // is not known, the work was not done, or it took less than half a
    // second ("Took 0:00").
    std::u16string Ended(std::uint64_t now) const;

private:
    // Per mille a millisecond since the first report, when enough has been
    // seen to judge; else 0.
    double Pace() const;

    std::uint64_t fileBytes_;
    std::uint64_t start_ = 0;
    bool reported_ = false;
    int firstPermille_ = 0, lastPermille_ = 0;
    std::uint64_t firstAt_ = 0, lastAt_ = 0;
    bool paused_ = false;
    std::uint64_t pausedAt_ = 0;
    std::uint64_t waited_ = 0;  // in waits for the user that are over
    std::uint64_t doneAt_ = 0;  // the report of the work done; 0 before it

    // The time worked from the start to `now`, waits for the user left out.
    std::uint64_t Worked(std::uint64_t now) const;
};

// A duration as a clock shows it: "0:05", "12:40", "1:02:03".
std::u16string ClockText(std::uint64_t seconds);
// An amount of data as the user reads it (2^10 steps, as Windows counts):
// "640 KB", "120 MB", "4.2 GB".
std::u16string SizeText(std::uint64_t bytes);
// How much of a total is done, both in the total's unit: "120 MB of 300 MB",
// "0 MB of 100 MB", "1.3 GB of 4.2 GB".
std::u16string DoneOfTotal(std::uint64_t done, std::uint64_t total);
// A rate in MB/s (2^20 bytes, as Windows counts them): "8.5 MB/s" below 10,
// "48 MB/s" from 10 on.
std::u16string RateText(double bytesPerSecond);

}  // namespace keelwin
