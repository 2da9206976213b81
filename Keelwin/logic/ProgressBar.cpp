/*
 * Start resets one BarState, Report advances it and End settles it, each returning a reference to
 * that same object, so a caller comparing before and after needs a copy. ForTaskbar derives the
 * button from such a state and stores nothing. A further run needs Start first, which clears the
 * last run's percent, colour and ended flag.
 */
#include "logic/ProgressBar.h"

namespace keelwin {

const BarState& BarRule::Start() {
    state_ = BarState{BarMode::Indeterminate, 0, BarColour::Normal, false};
    return state_;
}

const BarState& BarRule::Report(int permille) {
    // Division drops the tenths: 999 gives 99, and 100 needs the full 1000.
    const int percent = permille / 10;
    if (state_.mode != BarMode::Position) {
        state_.mode = BarMode::Position;
        state_.percent = percent;
    } else if (percent > state_.percent) {
        state_.percent = percent;
    }
    return state_;
}

const BarState& BarRule::End(Outcome outcome) {
    state_.ended = true;
    switch (outcome) {
    case Outcome::Success:
    case Outcome::Warning:
        state_.mode = BarMode::Position;
        state_.percent = 100;
        state_.colour = outcome == Outcome::Success ? BarColour::Normal : BarColour::Warning;
        break;
    case Outcome::Failure:
        // Tests the old mode, so it must precede the assignment below.
        if (state_.mode != BarMode::Position) state_.percent = 100;
        state_.mode = BarMode::Position;
        state_.colour = BarColour::Error;
        break;
    }
    return state_;
}

TaskbarState ForTaskbar(const BarState& bar) {
    switch (bar.mode) {
    case BarMode::Idle: return {};
    case BarMode::Indeterminate:
        if (bar.paused && !bar.ended) return {TaskbarState::Paused, 0};
        return {TaskbarState::Indeterminate, 0};
    case BarMode::Position: break;
    }
    // End leaves paused as it was, so ended has to override it here.
    if (bar.paused && !bar.ended) return {TaskbarState::Paused, bar.percent};
    switch (bar.colour) {
    case BarColour::Error: return {TaskbarState::Error, bar.percent};
    case BarColour::Warning: return {TaskbarState::Paused, bar.percent};
    case BarColour::Normal: break;
    }
    if (bar.ended) return {};
    return {TaskbarState::Normal, bar.percent};
}

}  // namespace keelwin
