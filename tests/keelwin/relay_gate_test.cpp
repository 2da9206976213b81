// The gate that keeps the tool runner away from the dialog's controls once
// the dialog is going.
#include "RelayGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <semaphore>
#include <thread>

namespace {

using keelwin::RelayGate;

TEST(RelayGate, ClosingWhileTheRunnerIsOutsideNeedsNoWait) {
    int wakes = 0;
    RelayGate gate([&] { ++wakes; });
    ASSERT_TRUE(gate.Enter());
    gate.Leave();
    bool waited = false;
    gate.Close([&] { waited = true; });
    EXPECT_FALSE(waited);
    EXPECT_TRUE(gate.IsClosed());
    EXPECT_FALSE(gate.Enter());
    EXPECT_EQ(wakes, 0);
}

TEST(RelayGate, ClosingWhileTheRunnerIsInsideWaitsUntilItLeaves) {
    int wakes = 0;
    RelayGate gate([&] { ++wakes; });
    ASSERT_TRUE(gate.Enter());
    bool leftDuringWait = false;
    gate.Close([&] {
        // The runner, still inside, finishes its change and leaves; only
        // that releases the wait.
        EXPECT_EQ(wakes, 0);
        gate.Leave();
        leftDuringWait = wakes == 1;
    });
    EXPECT_TRUE(leftDuringWait);
    EXPECT_FALSE(gate.Enter());
}

TEST(RelayGate, ClosingTwiceIsHarmless) {
    RelayGate gate([] {});
    gate.Close([] { FAIL() << "nothing to wait for"; });
    gate.Close([] { FAIL() << "nothing to wait for"; });
    EXPECT_FALSE(gate.Enter());
}

// A runner thread passes the gate as fast as it can while the dialog thread
// closes it: after Close() returns the runner is never inside again.
TEST(RelayGate, NoPassageAfterCloseReturns) {
    for (int round = 0; round < 200; ++round) {
        std::binary_semaphore left(0);
        RelayGate gate([&] { left.release(); });
        std::atomic<bool> inside{false}, closed{false}, violated{false};
        std::atomic<int> passages{0};
        std::thread runner([&] {
            while (gate.Enter()) {
                inside = true;
                if (closed) violated = true;
                ++passages;
                inside = false;
                gate.Leave();
            }
        });
        while (passages.load() < round % 7) std::this_thread::yield();
        gate.Close([&] { left.acquire(); });
        closed = true;
        if (inside) violated = true;
        runner.join();
        ASSERT_FALSE(violated) << "round " << round;
    }
}

}  // namespace
