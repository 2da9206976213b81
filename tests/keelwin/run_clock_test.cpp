// Elapsed time, time left and rate, from the share done and the times of its
// reports; the times are handed in, so nothing here waits.
#include "logic/RunClock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(RunClock, ClockAndRateTexts) {
    const std::pair<std::uint64_t, const char*> clocks[] = {
        {0, "0:00"}, {5, "0:05"}, {59, "0:59"}, {60, "1:00"}, {760, "12:40"}, {3600, "1:00:00"}, {3723, "1:02:03"}};
    for (const auto& [seconds, text] : clocks) EXPECT_EQ(Narrow(keelwin::ClockText(seconds)), text) << seconds;
    const double mb = 1024.0 * 1024.0;
    const std::pair<double, const char*> rates[] = {
        {0.04 * mb, "0.0 MB/s"}, {0.4 * mb, "0.4 MB/s"}, {8.46 * mb, "8.5 MB/s"}, {9.94 * mb, "9.9 MB/s"},
        {9.96 * mb, "10 MB/s"}, {10 * mb, "10 MB/s"}, {47.6 * mb, "48 MB/s"}, {1234.4 * mb, "1234 MB/s"}};
    for (const auto& [rate, text] : rates) EXPECT_EQ(Narrow(keelwin::RateText(rate)), text) << rate;
}

// A run of a 100 MiB file that starts at t = 10 s, reports its first share
// done a second later and goes on at 100 per mille a second.
TEST(RunClock, EstimatesFromTheReportsOnceThereIsABasis) {
    keelwin::RunClock clock(100u << 20);
    clock.Start(10000);
    EXPECT_EQ(Narrow(clock.Running(10400)), "0:00 elapsed, calculating the time left");
    clock.Report(0, 11000);
    EXPECT_EQ(Narrow(clock.Running(11500)), "0:01 elapsed, calculating the time left, 0 MB of 100 MB");
    // Less than a second of reports is no basis yet.
    clock.Report(90, 11900);
    EXPECT_EQ(Narrow(clock.Running(11900)), "0:01 elapsed, calculating the time left, 9 MB of 100 MB");
    // 200 per mille in 2 s: 8 s left; the file's size over the 10 s the run
    // takes at that pace is 10 MiB/s.
    clock.Report(200, 13000);
    EXPECT_EQ(Narrow(clock.Running(13000)), "0:03 elapsed, about 0:08 left, 20 MB of 100 MB, 10 MB/s");
    // Between two reports the time left counts down.
    EXPECT_EQ(Narrow(clock.Running(14500)), "0:04 elapsed, about 0:07 left, 20 MB of 100 MB, 10 MB/s");
    // A tool that takes longer than its pace foretold (a pass its reports
    // did not count): how long is left nobody can tell, and 0:00 would be a
    // promise broken.
    EXPECT_EQ(Narrow(clock.Running(30000)), "0:20 elapsed, time left unknown, 20 MB of 100 MB, 10 MB/s");
    // The work is done: nothing is said to be left.
    clock.Report(1000, 21000);
    EXPECT_EQ(Narrow(clock.Running(21500)), "0:11 elapsed, 100 MB of 100 MB, 10 MB/s");
    // Once it has ended, the run took the time to its work done (the tool
    // only pauses after it), and the rate is the file's size over that
    // time: the two agree, whatever the pace of the reports was.
    EXPECT_EQ(Narrow(clock.Ended(23000)), "Took 0:11, 9.1 MB/s");
}

// The time left is rounded up, so that it does not promise too much: to the
// second up to a minute, then to five seconds, which keeps it calm.
TEST(RunClock, TheTimeLeftIsRoundedUp) {
    const struct {
        int permille;
        std::uint64_t at;
        const char* shown;
    } cases[] = {{100, 6100, "0:06 elapsed, about 0:55 left"},   // 54.9 s
                 {100, 6660, "0:06 elapsed, about 1:00 left"},   // 59.94 s
                 {100, 7000, "0:07 elapsed, about 1:05 left"},   // 63 s
                 {10, 1001, "0:01 elapsed, about 1:40 left"}};   // 99.1 s
    for (const auto& c : cases) {
        keelwin::RunClock clock(0);
        clock.Start(0);
        clock.Report(0, 0);
        clock.Report(c.permille, c.at);
        EXPECT_EQ(Narrow(clock.Running(c.at)), c.shown) << c.permille << " at " << c.at;
    }
}

TEST(RunClock, SizesAsTheUserReadsThem) {
    const std::pair<std::uint64_t, const char*> sizes[] = {
        {0, "0 KB"}, {1, "1 KB"}, {640u << 10, "640 KB"}, {(1u << 20) - 1, "1024 KB"}, {1u << 20, "1 MB"},
        {300u << 20, "300 MB"}, {(1ull << 30) - 1, "1024 MB"}, {1ull << 30, "1.0 GB"}, {4509715660ull, "4.2 GB"}};
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(Narrow(keelwin::SizeText(bytes)), text) << bytes;
    // The part done in the whole's unit, so that the two read together.
    const struct {
        std::uint64_t done, total;
        const char* text;
    } parts[] = {{0, 100u << 20, "0 MB of 100 MB"},
                 {120u << 20, 300u << 20, "120 MB of 300 MB"},
                 {1400ull << 20, 4509715660ull, "1.4 GB of 4.2 GB"},
                 {10u << 10, 640u << 10, "10 KB of 640 KB"}};
    for (const auto& p : parts) EXPECT_EQ(Narrow(keelwin::DoneOfTotal(p.done, p.total)), p.text) << p.done;
}

// A pause (the Pause button, or the question whether to stop) holds the
// estimate: the time line says so while it lasts, and the time it lasted
// slows neither the pace nor the rate afterwards.
TEST(RunClock, APauseIsSaidAndLeavesThePaceAsItWas) {
    keelwin::RunClock clock(300u << 20);
    clock.Start(0);
    clock.Report(0, 0);
    clock.Report(400, 4000);
    EXPECT_EQ(Narrow(clock.Running(4000)), "0:04 elapsed, about 0:06 left, 120 MB of 300 MB, 30 MB/s");
    clock.Pause(true, 5000);
    EXPECT_TRUE(clock.Paused());
    // The elapsed time stands still while the run waits.
    EXPECT_EQ(Narrow(clock.Running(65000)), "0:05 elapsed, paused, 120 MB of 300 MB");
    clock.Pause(false, 65000);
    // A minute paused: the second worked before it still counts, the
    // minute does not.
    EXPECT_EQ(Narrow(clock.Running(65000)), "0:05 elapsed, about 0:05 left, 120 MB of 300 MB, 30 MB/s");
    clock.Report(500, 66000);
    EXPECT_EQ(Narrow(clock.Running(66000)), "0:06 elapsed, about 0:06 left, 150 MB of 300 MB, 25 MB/s");
    // Nor does it count in the time the run took, or in its rate.
    clock.Report(1000, 70000);
    EXPECT_EQ(Narrow(clock.Ended(72000)), "Took 0:10, 30 MB/s");
}

TEST(RunClock, WithoutReportsOrSizeThereIsNoRate) {
    keelwin::RunClock clock(1 << 20);
    clock.Start(0);
    EXPECT_EQ(Narrow(clock.Ended(65000)), "Took 1:05");
    // A run that did not do its work (it failed, say) has no rate either,
    // nor one too short to show a time.
    keelwin::RunClock failed(1 << 20);
    failed.Start(0);
    failed.Report(0, 100);
    failed.Report(400, 3000);
    EXPECT_EQ(Narrow(failed.Ended(4000)), "Took 0:04");
    keelwin::RunClock quick(1 << 20);
    quick.Start(0);
    quick.Report(1000, 300);
    EXPECT_EQ(Narrow(quick.Ended(2300)), "Took 0:00");
    keelwin::RunClock sizeless(0);
    sizeless.Start(0);
    sizeless.Report(0, 0);
    sizeless.Report(500, 5000);
    EXPECT_EQ(Narrow(sizeless.Running(5000)), "0:05 elapsed, about 0:05 left");
    EXPECT_EQ(Narrow(sizeless.Ended(9000)), "Took 0:09");
}

}  // namespace
