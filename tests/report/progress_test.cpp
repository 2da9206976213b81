// The progress meter: what the front-end's bar is fed.
#include "report/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Channel {
    std::vector<std::string> reports;
    std::uint64_t now = 0;
    bool broken = false;
    progress::Meter meter() {
        return progress::Meter(
            [this](std::string_view r) {
                if (broken) return false;
                reports.emplace_back(r);
                return true;
            },
            [this] { return now; });
    }
};

TEST(Progress, ReportsThePerMilleDoneAtMostTenTimesASecondAndNeverBackwards) {
    Channel c;
    progress::Meter m = c.meter();
    m.expect(1000);
    m.advance(100);  // 100
    c.now += 50;
    m.advance(100);  // 200, too soon after the last report
    c.now += 60;
    m.advance(50);  // 250
    m.expect(1000);  // more work announced: 250 of 2000 is less than was shown
    c.now += 200;
    m.advance(0);
    c.now += 200;
    m.advance(1750);  // all of it done, but the run has not said so
    c.now += 200;
    m.advance(5000);  // a pass made again: more than announced
    m.finish();
    EXPECT_EQ(c.reports, (std::vector<std::string>{"100\n", "250\n", "999\n", "1000\n"}));
}

TEST(Progress, AChannelThatFailsIsLeftAlone) {
    Channel c;
    progress::Meter m = c.meter();
    m.expect(10);
    m.advance(1);
    c.broken = true;
    c.now += 1000;
    m.advance(1);
    c.broken = false;
    c.now += 1000;
    m.advance(1);
    m.finish();
    EXPECT_EQ(c.reports, (std::vector<std::string>{"100\n"}));
}

// A run without a channel keeps the default meter, which has no clock: were
// it to measure, its first reading would throw std::bad_function_call. A
// meter handed a clock but no sink must not read the clock at all.
TEST(Progress, WithoutAChannelNothingIsMeasured) {
    progress::Meter none;
    EXPECT_NO_THROW({
        none.expect(10);
        none.advance(4);
        none.advance(6);
        none.finish();
    });

    int readings = 0;
    progress::Meter noSink(progress::Meter::Sink{}, [&readings] {
        ++readings;
        return std::uint64_t{0};
    });
    noSink.expect(10);
    noSink.advance(4);
    noSink.advance(6);
    noSink.finish();
    EXPECT_EQ(readings, 0);
}

}  // namespace
