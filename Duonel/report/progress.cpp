/*
 * Adds up announced and finished units, and sends their ratio to a sink as a number and a line
 * feed. Passes call expect() and advance() under one lock, and report() decides whether a value is
 * worth sending. finish() sends the closing 1000.
 */
#include "report/progress.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace progress {

namespace {
constexpr std::uint64_t kMinInterval = 100;  // milliseconds between reports
}  // namespace

Meter::Meter(Sink sink, Clock clock) : sink_(std::move(sink)), clock_(std::move(clock)) {}

void Meter::expect(std::uint64_t units) {
    if (!sink_ && !watch_) return;
    std::lock_guard g(lock_);
    total_ += units;
}

void Meter::advance(std::uint64_t units) {
    if (!sink_ && !watch_) return;
    std::lock_guard g(lock_);
    done_ += units;
    // Called with the lock held, so a watcher must not call back into the meter.
    if (watch_) watch_(done_, total_);
    if (!sink_) return;
    // Until the run says it is done, the bar stops short of full: a pass
    // made again (a damaged share) does more work than was announced.
    const std::uint64_t total = std::max<std::uint64_t>(total_, 1);
    // With 500 of 2000 units done this gives 250; with 2500 of 2000 it would be 1250 and is held
    // at 999.
    const auto perMille = static_cast<unsigned>(std::min<std::uint64_t>(999, done_ * 1000 / total));
    report(perMille, false);
}

void Meter::finish() {
    if (!sink_) return;
    std::lock_guard g(lock_);
    report(1000, true);
}

void Meter::watch(Watch watch) {
    std::lock_guard g(lock_);
    watch_ = std::move(watch);
}

void Meter::report(unsigned perMille, bool always) {
    // Values that don't rise are dropped, so the bar never moves back, and a second finish() sends
    // nothing.
    if (any_ && perMille <= sent_) return;
    const std::uint64_t now = clock_();
    if (!always && any_ && now - sentAt_ < kMinInterval) return;
    if (!sink_(std::to_string(perMille) + "\n")) {
        sink_ = nullptr;
        return;
    }
    sent_ = perMille;
    sentAt_ = now;
    any_ = true;
}

namespace {
std::unique_ptr<Meter>& slot() {
    static std::unique_ptr<Meter> meter = std::make_unique<Meter>();
    return meter;
}
}  // namespace

Meter& tool() { return *slot(); }

void setTool(Meter::Sink sink) {
    // The new meter starts from zero without a watcher, and references taken from tool() earlier
    // are no longer valid.
    slot() = std::make_unique<Meter>(std::move(sink), [] {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    });
}

}  // namespace progress
