// What closing the progress dialog means before, during and after the share
// tool's run, and the races between the dialog and the runner.
#include "logic/RunControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using keelwin::RunControl;
using Closing = RunControl::Closing;

keelwin::Box Asking(std::u16string heading) { return keelwin::Box{keelwin::Severity::Warning, std::move(heading), {}, {}}; }

TEST(RunControl, ClosingBeforeTheToolStartsMeansItNeverStarts) {
    RunControl control;
    EXPECT_EQ(control.Close(), Closing::Now);
    EXPECT_FALSE(control.BeginRun(Asking(u"Stop?")));
    // The runner ends a run it did not begin all the same; nobody waits.
    EXPECT_FALSE(control.EndRun());
    EXPECT_EQ(control.Close(), Closing::Now);
}

TEST(RunControl, DuringTheRunClosingAsksAndTheRunEndsNormallyWithoutAStop) {
    RunControl control;
    ASSERT_TRUE(control.BeginRun(Asking(u"Tessaron is still protecting a.pdf. Stop it?")));
    EXPECT_EQ(control.Close(), Closing::Ask);
    EXPECT_EQ(control.Question().heading, u"Tessaron is still protecting a.pdf. Stop it?");
    // Asking changes nothing: the user may answer No.
    EXPECT_EQ(control.Close(), Closing::Ask);
    EXPECT_FALSE(control.EndRun());
    EXPECT_EQ(control.Close(), Closing::Now);
    EXPECT_FALSE(control.RequestStop());
}

TEST(RunControl, AStopWaitsForTheToolToEnd) {
    RunControl control;
    ASSERT_TRUE(control.BeginRun(Asking(u"q")));
    EXPECT_TRUE(control.RequestStop());
    // Further requests to close wait for the runner's word.
    EXPECT_EQ(control.Close(), Closing::Wait);
    EXPECT_FALSE(control.RequestStop());
    EXPECT_TRUE(control.EndRun());
    EXPECT_EQ(control.Close(), Closing::Now);
}

TEST(RunControl, AYesAfterTheRunEndedClosesAtOnce) {
    RunControl control;
    ASSERT_TRUE(control.BeginRun(Asking(u"q")));
    EXPECT_EQ(control.Close(), Closing::Ask);
    EXPECT_FALSE(control.EndRun());  // the tool ended while the question was open
    EXPECT_FALSE(control.RequestStop());
    EXPECT_EQ(control.Close(), Closing::Now);
}

// Once the tool reports its work done it only pauses before it ends: closing
// then stops nothing and asks nothing, and no run follows.
TEST(RunControl, OnceTheWorkIsDoneClosingAsksNothing) {
    RunControl control;
    ASSERT_TRUE(control.BeginRun(Asking(u"q")));
    control.WorkDone();
    EXPECT_FALSE(control.RequestStop());
    EXPECT_EQ(control.Close(), Closing::Now);
    // The tool ends after the dialog closed: that is no stop, and the
    // closed dialog stays closed.
    EXPECT_FALSE(control.EndRun());
    EXPECT_FALSE(control.BeginRun(Asking(u"again")));
    EXPECT_EQ(control.Close(), Closing::Now);

    // A stop asked for before the work was done stays a stop.
    RunControl stopping;
    ASSERT_TRUE(stopping.BeginRun(Asking(u"q")));
    ASSERT_TRUE(stopping.RequestStop());
    stopping.WorkDone();
    EXPECT_EQ(stopping.Close(), Closing::Wait);
    EXPECT_TRUE(stopping.EndRun());
}

// What closing asks follows the run: the runner changes it while the dialog
// may read it.
TEST(RunControl, TheQuestionFollowsTheRun) {
    RunControl control;
    ASSERT_TRUE(control.BeginRun(Asking(u"first words")));
    EXPECT_EQ(control.Question().heading, u"first words");
    std::thread runner([&] {
        for (int i = 0; i < 1000; ++i) control.SetQuestion(Asking(i % 2 ? u"odd words" : u"even words, somewhat longer"));
    });
    for (int i = 0; i < 1000; ++i) {
        const std::u16string q = control.Question().heading;
        ASSERT_TRUE(q == u"first words" || q == u"odd words" || q == u"even words, somewhat longer");
    }
    runner.join();
    EXPECT_EQ(control.Question().heading, u"odd words");
}

// A restore that found too few shares runs again with another folder: the
// second run asks on closing like the first; closing between the two means
// the second never starts.
TEST(RunControl, AnotherRunMayFollowUnlessTheDialogClosedBetween) {
    RunControl control;
    ASSERT_TRUE(control.BeginRun(Asking(u"first")));
    EXPECT_FALSE(control.EndRun());
    ASSERT_TRUE(control.BeginRun(Asking(u"second")));
    EXPECT_EQ(control.Close(), Closing::Ask);
    EXPECT_EQ(control.Question().heading, u"second");
    EXPECT_FALSE(control.EndRun());

    RunControl closed;
    ASSERT_TRUE(closed.BeginRun(Asking(u"first")));
    EXPECT_FALSE(closed.EndRun());
    EXPECT_EQ(closed.Close(), Closing::Now);
    EXPECT_FALSE(closed.BeginRun(Asking(u"second")));
    EXPECT_EQ(closed.Close(), Closing::Now);
}

// The dialog closes while the runner starts the tool, or asks for a stop
// while the tool ends: exactly one side wins, and neither is left waiting.
TEST(RunControl, RacesEndOneWayOrTheOther) {
    for (int round = 0; round < 500; ++round) {
        {
            RunControl control;
            std::atomic<bool> began{false};
            std::thread runner([&] { began = control.BeginRun(Asking(u"q")); });
            const Closing closing = control.Close();
            runner.join();
            // Closed at once exactly when the tool was not started.
            ASSERT_EQ(closing == Closing::Now, !began.load()) << "round " << round;
        }
        {
            RunControl control;
            ASSERT_TRUE(control.BeginRun(Asking(u"q")));
            std::atomic<bool> runnerSawStop{false};
            std::thread runner([&] { runnerSawStop = control.EndRun(); });
            const bool stopping = control.RequestStop();
            runner.join();
            // The dialog waits for the runner's word exactly when the runner
            // gives it.
            ASSERT_EQ(stopping, runnerSawStop.load()) << "round " << round;
            ASSERT_EQ(control.Close(), Closing::Now);
        }
    }
}

}  // namespace
