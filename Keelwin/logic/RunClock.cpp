#include "logic/RunClock.h"

#include <cmath>
#include <string>

namespace keelwin {

namespace {

// Below this much of the run, or this little time, since the first report an
// estimate would swing too much to help.
constexpr int kLeastPermille = 10;
constexpr std::uint64_t kLeastMilliseconds = 1000;

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string TwoDigits(std::uint64_t n) { return Ascii((n < 10 ? "0" : "") + std::to_string(n)); }

// The time left shown steady: whole seconds up to a minute, then steps of
// five seconds, rounded up so that it does not promise too much.
std::uint64_t ShownSecondsLeft(double milliseconds) {
    const auto seconds = static_cast<std::uint64_t>(std::ceil(milliseconds / 1000.0));
    return seconds <= 60 ? seconds : (seconds + 4) / 5 * 5;
}

}  // namespace

std::u16string ClockText(std::uint64_t seconds) {
    const std::uint64_t hours = seconds / 3600, minutes = seconds / 60 % 60;
    if (hours == 0) return Ascii(std::to_string(minutes)) + u":" + TwoDigits(seconds % 60);
    return Ascii(std::to_string(hours)) + u":" + TwoDigits(minutes) + u":" + TwoDigits(seconds % 60);
}

std::u16string RateText(double bytesPerSecond) {
    const double mb = bytesPerSecond / (1024.0 * 1024.0);
    const long long tenths = std::lround(mb * 10);
    if (tenths >= 100) return Ascii(std::to_string(std::llround(mb))) + u" MB/s";
    return Ascii(std::to_string(tenths / 10) + "." + std::to_string(tenths % 10)) + u" MB/s";
}

namespace {

constexpr double kKiB = 1024.0, kMiB = kKiB * 1024, kGiB = kMiB * 1024;

// An amount in the unit a total of `scale` bytes is read in.
std::u16string InUnitOf(std::uint64_t bytes, std::uint64_t scale) {
    const auto value = static_cast<double>(bytes);
    const auto by = static_cast<double>(scale);
    if (by < kMiB) return Ascii(std::to_string(std::llround(std::ceil(value / kKiB)))) + u" KB";
    if (by < kGiB) return Ascii(std::to_string(std::llround(value / kMiB))) + u" MB";
    const long long tenths = std::llround(value / kGiB * 10);
    return Ascii(std::to_string(tenths / 10) + "." + std::to_string(tenths % 10)) + u" GB";
}

}  // namespace

std::u16string SizeText(std::uint64_t bytes) { return InUnitOf(bytes, bytes); }

std::u16string DoneOfTotal(std::uint64_t done, std::uint64_t total) {
    return InUnitOf(done, total) + u" of " + InUnitOf(total, total);
}

void RunClock::Start(std::uint64_t now) {
    start_ = now;
    reported_ = false;
    paused_ = false;
    waited_ = 0;
    doneAt_ = 0;
}

std::uint64_t RunClock::Worked(std::uint64_t now) const {
    const std::uint64_t waiting = paused_ && now > pausedAt_ ? now - pausedAt_ : 0;
    const std::uint64_t span = now > start_ ? now - start_ : 0;
    return span > waited_ + waiting ? span - waited_ - waiting : 0;
}

void RunClock::Pause(bool paused, std::uint64_t now) {
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) {
        pausedAt_ = now;
        return;
    }
    // The reports' times move on by the wait, so that the pace and the
    // estimate see only the time the tool worked.
    const std::uint64_t waited = now - pausedAt_;
    waited_ += waited;
    if (reported_) {
        firstAt_ += waited;
        lastAt_ += waited;
    }
}

void RunClock::Report(int permille, std::uint64_t now) {
    if (!reported_) {
        reported_ = true;
        firstPermille_ = permille;
        firstAt_ = now;
    }
    lastPermille_ = permille;
    lastAt_ = now;
    if (permille >= 1000 && doneAt_ == 0) doneAt_ = now;
}

double RunClock::Pace() const {
    if (!reported_ || lastPermille_ - firstPermille_ < kLeastPermille || lastAt_ - firstAt_ < kLeastMilliseconds)
        return 0;
    return static_cast<double>(lastPermille_ - firstPermille_) / static_cast<double>(lastAt_ - firstAt_);
}

std::u16string RunClock::Running(std::uint64_t now) const {
    std::u16string text = ClockText(Worked(now) / 1000) + u" elapsed";
    const double pace = Pace();
    if (paused_) text += u", paused";
    else if (pace <= 0) text += u", calculating the time left";
    else if (lastPermille_ < 1000) {
        // The estimate runs on from the latest report, so that it falls
        // while the tool works between two reports; once it has run out,
        // the run takes longer than its reports foretold, and how much
        // longer nobody can tell.
        // In whole milliseconds: a ratio of integers rounds alike in every
        // build (the 32-bit build's x87 arithmetic put a forecast of exactly
        // six seconds a hair above, and showed seven).
        const auto worked = lastAt_ - firstAt_;
        const auto moved = static_cast<std::uint64_t>(lastPermille_ - firstPermille_);
        const std::uint64_t forecast = static_cast<std::uint64_t>(1000 - lastPermille_) * worked / moved;
        const std::uint64_t since = now - lastAt_;
        const std::uint64_t seconds = forecast > since ? ShownSecondsLeft(static_cast<double>(forecast - since)) : 0;
        text += seconds == 0 ? u", time left unknown" : u", about " + ClockText(seconds) + u" left";
    }
    if (fileBytes_ != 0 && reported_)
        text += u", " + DoneOfTotal(fileBytes_ * static_cast<std::uint64_t>(lastPermille_) / 1000, fileBytes_);
    if (fileBytes_ != 0 && pace > 0 && !paused_) text += u", " + RateText(static_cast<double>(fileBytes_) * pace);
    return text;
}

std::u16string RunClock::Ended(std::uint64_t now) const {
    const std::uint64_t worked = Worked(doneAt_ != 0 ? doneAt_ : now);
    // To the nearest second, as the rate is from the same time; a rate
    // beside "0:00", or of a run that did not do its work, would tell
    // nothing true.
    const std::uint64_t seconds = (worked + 500) / 1000;
    std::u16string text = u"Took " + ClockText(seconds);
    if (fileBytes_ != 0 && doneAt_ != 0 && seconds != 0)
        text += u", " + RateText(static_cast<double>(fileBytes_) * 1000.0 / static_cast<double>(worked));
    return text;
}

}  // namespace keelwin
