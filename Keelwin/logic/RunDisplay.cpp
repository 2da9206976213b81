#include "logic/RunDisplay.h"

#include "logic/RunnerLogic.h"

#include <optional>
#include <utility>

namespace keelwin {

namespace {

// The title's words for the run: "Protecting report.pdf".
std::u16string Doing(messages::Operation operation, std::u16string_view fileName) {
    return std::u16string(messages::rowOf(operation).doing) + std::u16string(fileName);
}

}  // namespace

std::u16string TitleWith(std::u16string_view text) {
    std::u16string title(text);
    title += u" \u2013 ";
    title += kProductName;
    if (title.size() <= kLongestTitle) return title;
    // Cut where the title bar would, but say so; never between the two
    // halves of a character outside the basic plane.
    std::size_t keep = kLongestTitle - 1;
    if (title[keep - 1] >= 0xD800 && title[keep - 1] <= 0xDBFF) --keep;
    title.resize(keep);
    title += u'\u2026';
    return title;
}

RunDisplay::RunDisplay(messages::Operation operation, std::u16string fileName, std::uint64_t fileBytes)
    : operation_(operation), fileName_(std::move(fileName)), phase_(operation_, fileName_), clock_(fileBytes) {
    // Until the tool starts, only the title says what the run is about;
    // Cancel then means that it never starts.
    shown_.title = TitleWith(Doing(operation_, fileName_));
    shown_.running = true;
}

const Shown& RunDisplay::Start(std::uint64_t now) {
    started_ = true;
    clock_.Start(now);
    shown_.bar = bar_.Start();
    Update(now);
    return shown_;
}

const Shown& RunDisplay::Line(std::u16string_view message, std::uint64_t now) {
    if (!ended_) {
        phase_.Take(message);
        Update(now);
    }
    return shown_;
}

const Shown& RunDisplay::Report(int permille, std::uint64_t now) {
    if (ended_ || permille <= permille_) return shown_;
    permille_ = permille;
    clock_.Report(permille, now);
    if (permille >= 1000) phase_.WorkDone();
    shown_.bar = bar_.Report(permille);
    Update(now);
    return shown_;
}

const Shown& RunDisplay::Tick(std::uint64_t now) {
    if (started_ && !ended_) shown_.times = clock_.Running(now);
    return shown_;
}

const Shown& RunDisplay::Pause(bool paused, std::uint64_t now) {
    // Only a run that works can wait; one that is over has nothing to hold.
    if (!started_ || ended_ || clock_.Paused() == paused) return shown_;
    clock_.Pause(paused, now);
    Update(now);
    return shown_;
}

const Shown& RunDisplay::Waiting(std::u16string_view request, std::uint64_t now) {
    ended_ = true;
    shown_.status = request;
    shown_.times = clock_.Ended(now);
    shown_.hint.clear();
    shown_.running = false;
    shown_.paused = false;
    shown_.bar.paused = false;
    return shown_;
}

const Shown& RunDisplay::End(Outcome outcome, std::u16string_view words, std::uint64_t now) {
    ended_ = true;
    shown_.bar = bar_.End(outcome);
    shown_.title = TitleWith(words);
    shown_.status = words;
    shown_.times = started_ ? clock_.Ended(now) : std::u16string();
    shown_.hint.clear();
    shown_.running = false;
    shown_.paused = false;
    return shown_;
}

void RunDisplay::Update(std::uint64_t now) {
    const std::optional<int> percent = permille_ < 0 ? std::nullopt : std::optional<int>(permille_ / 10);
    // The share done comes first, so that a taskbar button cut short
    // still shows it.
    const std::u16string doing = Doing(operation_, fileName_);
    shown_.title = TitleWith(percent ? StatusText(u"", percent) + u" \u2013 " + doing : doing);
    const bool paused = clock_.Paused();
    shown_.status = StatusText(paused ? std::u16string(phase_.Words()) + u" \u2013 paused" : phase_.Words(), percent);
    shown_.paused = paused;
    shown_.bar.paused = paused;
    shown_.times = clock_.Running(now);
    shown_.hint = CancelHint(phase_.Leaves(), fileName_);
    shown_.running = phase_.Leaves() != StopLeaves::WorkDone;
}

}  // namespace keelwin
