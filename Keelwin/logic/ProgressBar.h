#pragma once
// The progress bar's rule, and the taskbar button that mirrors it. Until the
// tool reports how much of its work is done, the bar only shows that
// something happens (the marquee); from the first report on it shows the
// share done and never moves back. It keeps its normal colour until the
// outcome is known, then shows it: a failure red, a success that found a
// share folder damaged or missing yellow, a success in its normal colour.
namespace keelwin {

enum class BarMode {
    Idle,           // no run: an empty bar
    Indeterminate,  // a run with nothing reported yet: the marquee
    Position,       // the share done, in percent
};

enum class BarColour { Normal, Warning, Error };

struct BarState {
    BarMode mode = BarMode::Idle;
    int percent = 0;
    BarColour colour = BarColour::Normal;
    bool ended = false;  // the outcome is known
    bool paused = false;  // the run waits for the user (Pause, or the question whether to stop)
    bool operator==(const BarState&) const = default;
};

// How a run ended, as the bar shows it.
enum class Outcome { Success, Warning, Failure };

class BarRule {
public:
    // The tool starts: the marquee.
    const BarState& Start();
    // A report of the share done (0 to 1000): the bar moves forward to it,
    // never back.
    const BarState& Report(int permille);
    // The outcome: full for a success (with or without a warning); a failure
    // keeps the share it reached, in red, filling the bar when nothing was
    // reported so that the colour shows.
    const BarState& End(Outcome outcome);

    const BarState& State() const { return state_; }

private:
    BarState state_;
};

// The taskbar button's progress, as ITaskbarList3 takes it.
struct TaskbarState {
    enum Flag { NoProgress, Indeterminate, Normal, Error, Paused } flag = NoProgress;
    int percent = 0;  // for Normal, Error and Paused
    bool operator==(const TaskbarState&) const = default;
};

// The button shows the run while it goes on (in its paused state while the
// run waits for the user), and after it only what needs the user: a failure
// (its error state) or a warning (its paused state). A success clears it, as
// the work is done.
TaskbarState ForTaskbar(const BarState& bar);

}  // namespace keelwin
