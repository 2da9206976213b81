#pragma once
// Everything the progress dialog shows of one run of the share tool, decided
// from what the run has told so far: the title ("42% – Protecting
// report.pdf – Tessaron"), the status line (the share done and the step in
// plain words), the times (elapsed, left, rate), what Cancel would leave
// behind, the bar, and whether the button reads Cancel or Close. The runner
// hands in the tool's lines, its reports and the time; the dialog shows what
// comes out, changing only what changed.
#include "logic/ProgressBar.h"
#include "logic/RunClock.h"
#include "logic/RunnerTexts.h"
#include "logic/RunPhase.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace keelwin {

struct Shown {
    std::u16string title;
    std::u16string status;
    std::u16string times;
    std::u16string hint;
    BarState bar;
    bool running = false;  // the button reads Cancel; else Close
    bool paused = false;   // the run waits for the user: the Pause button reads Resume
    bool operator==(const Shown&) const = default;
};

// The longest title the dialog's title bar shows whole, in UTF-16 units.
inline constexpr std::size_t kLongestTitle = 64;

// The dialog's title for a run's text: "<text> – Tessaron"; a longer one
// than kLongestTitle is cut and ends with an ellipsis, so that it does not
// stop mid-word at the title bar's edge.
std::u16string TitleWith(std::u16string_view text);

class RunDisplay {
public:
    // A run of the operation on the named file; fileBytes as RunClock takes it.
    RunDisplay(messages::Operation operation, std::u16string fileName, std::uint64_t fileBytes);

    // The tool starts. (Times in milliseconds from any fixed point.)
    const Shown& Start(std::uint64_t now);
    // A message of the tool's (a line without its header).
    const Shown& Line(std::u16string_view message, std::uint64_t now);
    // A report of the share done, 0 to 1000; 1000 says that the tool's work
    // is done and that it only pauses before it ends.
    const Shown& Report(int permille, std::uint64_t now);
    // Time passes: the times move on.
    const Shown& Tick(std::uint64_t now);
    // The run waits for the user (paused, or asked whether to stop), or
    // goes on again: the status line, the times and the taskbar button say
    // so, and the estimate leaves the wait out.
    const Shown& Pause(bool paused, std::uint64_t now);
    // The run is over and waits for the user (the folder of another share):
    // the status line says what is asked; the bar keeps its state.
    const Shown& Waiting(std::u16string_view request, std::uint64_t now);
    // The outcome is known: words say it in the status line and the title.
    const Shown& End(Outcome outcome, std::u16string_view words, std::uint64_t now);

    const Shown& Now() const { return shown_; }
    StopLeaves Leaves() const { return phase_.Leaves(); }

private:
    void Update(std::uint64_t now);

    messages::Operation operation_;
    std::u16string fileName_;
    RunPhase phase_;
    RunClock clock_;
    BarRule bar_;
    int permille_ = -1;  // the latest report, -1 before the first
    bool started_ = false;
    bool ended_ = false;
    Shown shown_;
};

}  // namespace keelwin
