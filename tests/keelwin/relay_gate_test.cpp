// The gate that keeps the tool runner away from the dialog's controls once
// the dialog is going.
#include "logic/RelayGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using keelwin::RelayGate;

// A one-time signal that may be raised before anybody waits for it.
class Signal {
public:
    void raise() {
        {
            std::lock_guard lock(mutex_);
            raised_ = true;
        }
        changed_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return raised_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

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

// The runner's two threads (output and progress) may be inside at once:
// the dialog waits for the last of them.
TEST(RelayGate, ClosingWaitsForEveryThreadInside) {
    int wakes = 0;
    RelayGate gate([&] { ++wakes; });
    ASSERT_TRUE(gate.Enter());
    ASSERT_TRUE(gate.Enter());
    bool released = false;
    gate.Close([&] {
        EXPECT_FALSE(gate.Enter());
        gate.Leave();
        EXPECT_EQ(wakes, 0) << "woken while a thread is still inside";
        gate.Leave();
        released = wakes == 1;
    });
    EXPECT_TRUE(released);
    EXPECT_FALSE(gate.Enter());
}

// A runner thread passes the gate as fast as it can while the dialog thread
// closes it: after Close() returns the runner is never inside again.
TEST(RelayGate, NoPassageAfterCloseReturns) {
    for (int round = 0; round < 200; ++round) {
        Signal left;
        RelayGate gate([&] { left.raise(); });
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
        gate.Close([&] { left.wait(); });
        closed = true;
        if (inside) violated = true;
        runner.join();
        ASSERT_FALSE(violated) << "round " << round;
    }
}

// Two threads pass the gate at once, as the runner's two do.
TEST(RelayGate, NoPassageOfEitherThreadAfterCloseReturns) {
    for (int round = 0; round < 200; ++round) {
        Signal left;
        RelayGate gate([&] { left.raise(); });
        std::atomic<int> inside{0}, passages{0};
        std::atomic<bool> closed{false}, violated{false};
        auto pass = [&] {
            while (gate.Enter()) {
                ++inside;
                if (closed) violated = true;
                ++passages;
                --inside;
                gate.Leave();
            }
        };
        std::thread output(pass), progress(pass);
        while (passages.load() < round % 11) std::this_thread::yield();
        gate.Close([&] { left.wait(); });
        closed = true;
        if (inside != 0) violated = true;
        output.join();
        progress.join();
        ASSERT_FALSE(violated) << "round " << round;
    }
}

}  // namespace
