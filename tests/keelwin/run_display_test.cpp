// What the progress dialog shows through a run: the title, the status line,
// the times, the hint beside Cancel, the bar and the button, from the tool's
// lines, its reports and the time, handed in.
#include "logic/RunDisplay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using keelwin::BarMode;
using messages::Operation;
using keelwin::Outcome;

std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += c == u'\u2013' ? std::string("--") : std::string(1, static_cast<char>(c));
    return out;
}

TEST(RunDisplay, AProtectionFromStartToEnd) {
    keelwin::RunDisplay display(Operation::Split, u"report.pdf", 100u << 20);
    // Before the tool starts, the dialog already says what it is about, and
    // Cancel means that it never starts.
    EXPECT_EQ(Narrow(display.Now().title), "Protecting report.pdf -- Tessaron");
    EXPECT_EQ(Narrow(display.Now().status), "");
    EXPECT_EQ(display.Now().bar.mode, BarMode::Idle);
    EXPECT_TRUE(display.Now().running);

    const keelwin::Shown& started = display.Start(0);
    EXPECT_EQ(Narrow(started.title), "Protecting report.pdf -- Tessaron");
    EXPECT_EQ(Narrow(started.status), "Step 1 of 3: making the share folders");
    EXPECT_EQ(Narrow(started.times), "0:00 elapsed, calculating the time left");
    EXPECT_EQ(Narrow(started.hint), "Cancel stops and removes the share folders made so far.");
    EXPECT_EQ(started.bar.mode, BarMode::Indeterminate);
    EXPECT_TRUE(started.running);

    display.Line(u"Created Share Folder 1 successfully: Vesk1_report_pdf", 100);
    display.Line(u"Reading the original file report.pdf", 1100);
    const keelwin::Shown& first = display.Report(0, 1100);
    EXPECT_EQ(Narrow(first.title), "0% -- Protecting report.pdf -- Tessaron");
    EXPECT_EQ(Narrow(first.status), "0%  Step 2 of 3: writing the shares");
    EXPECT_EQ(first.bar.mode, BarMode::Position);

    const keelwin::Shown& later = display.Report(200, 3100);
    EXPECT_EQ(Narrow(later.title), "20% -- Protecting report.pdf -- Tessaron");
    EXPECT_EQ(Narrow(later.times), "0:03 elapsed, about 0:08 left, 20 MB of 100 MB, 10 MB/s");
    EXPECT_EQ(later.bar.percent, 20);
    // Time passes between reports: only the times move.
    const keelwin::Shown& ticked = display.Tick(4100);
    EXPECT_EQ(Narrow(ticked.times), "0:04 elapsed, about 0:07 left, 20 MB of 100 MB, 10 MB/s");
    EXPECT_EQ(Narrow(ticked.status), "20%  Step 2 of 3: writing the shares");

    display.Line(u"The original file's hash is: 0a1b", 4200);
    EXPECT_EQ(Narrow(display.Now().hint), "Cancel stops; the share folders stay, with not every pair checked.");
    display.Line(u"Read Key Share 1 from disk successfully", 5200);
    EXPECT_EQ(Narrow(display.Now().status), "20%  Step 3 of 3: checking every pair of shares");

    // The work is done; the tool only pauses before it ends: nothing is left
    // to stop, the button reads Close.
    const keelwin::Shown& done = display.Report(1000, 11100);
    EXPECT_EQ(Narrow(done.title), "100% -- Protecting report.pdf -- Tessaron");
    EXPECT_EQ(Narrow(done.status), "100%  Finishing");
    EXPECT_EQ(Narrow(done.hint), "");
    EXPECT_FALSE(done.running);

    const keelwin::Shown& ended = display.End(Outcome::Success, u"report.pdf is protected", 13100);
    EXPECT_EQ(Narrow(ended.title), "report.pdf is protected -- Tessaron");
    EXPECT_EQ(Narrow(ended.status), "report.pdf is protected");
    // The time to the work done, and the file's size over it.
    EXPECT_EQ(Narrow(ended.times), "Took 0:11, 9.0 MB/s");
    EXPECT_TRUE(ended.bar.ended);
    EXPECT_EQ(ended.bar.percent, 100);
    EXPECT_FALSE(ended.running);
    // Nothing after the end changes what it says.
    display.Line(u"Great!", 13200);
    display.Tick(20000);
    EXPECT_EQ(display.Now(), ended);
}

// Every operation's title, before the tool starts and with a report, and
// what Cancel says at its start: the words of the operation's own row.
TEST(RunDisplay, EachOperationTitlesItsRunInItsOwnWords) {
    struct Case {
        Operation operation;
        const char* title;
        const char* reported;
        const char* hint;
    };
    const Case cases[] = {
        {Operation::Split, "Protecting a.pdf -- Tessaron", "40% -- Protecting a.pdf -- Tessaron",
         "Cancel stops and removes the share folders made so far."},
        {Operation::Combine, "Restoring a.pdf -- Tessaron", "40% -- Restoring a.pdf -- Tessaron",
         "Cancel stops without writing a.pdf."},
        {Operation::Check, "Checking a.pdf -- Tessaron", "40% -- Checking a.pdf -- Tessaron",
         "Cancel stops the check, which writes nothing."},
        {Operation::Repair, "Repairing a.pdf -- Tessaron", "40% -- Repairing a.pdf -- Tessaron",
         "Cancel stops without changing any share."},
    };
    for (const Case& c : cases) {
        keelwin::RunDisplay display(c.operation, u"a.pdf", 0);
        EXPECT_EQ(Narrow(display.Now().title), c.title);
        const keelwin::Shown& started = display.Start(0);
        EXPECT_EQ(Narrow(started.hint), c.hint) << c.title;
        EXPECT_EQ(Narrow(display.Report(400, 1000).title), c.reported);
    }
}

// Until the tool's first report the bar only shows that something happens,
// however many lines come; the first report and those after it move it
// forward, and the percentage leads the status line from then on.
TEST(RunDisplay, ShowsTheMarqueeUntilTheFirstReportThenThePercentage) {
    keelwin::RunDisplay display(Operation::Split, u"a.pdf", 0);
    display.Start(0);
    for (int line = 0; line < 23; ++line) {
        const keelwin::Shown& shown = display.Line(u"Created Share Folder 1 successfully: Vesk1_a_pdf", line);
        EXPECT_EQ(shown.bar.mode, BarMode::Indeterminate);
        EXPECT_EQ(Narrow(shown.status), "Step 1 of 3: making the share folders");
    }
    EXPECT_EQ(Narrow(display.Report(0, 30).status), "0%  Step 1 of 3: making the share folders");
    EXPECT_EQ(display.Report(9, 31).bar.percent, 0);
    EXPECT_EQ(display.Report(427, 32).bar.percent, 42);
    // A report that would take it back is passed over.
    EXPECT_EQ(display.Report(300, 33).bar.percent, 42);
    EXPECT_EQ(Narrow(display.Line(u"Reading the original file a.pdf", 34).status), "42%  Step 2 of 3: writing the shares");
}

TEST(RunDisplay, ARestoreNamesTheSharesItCombinesAndEndsInYellowWhenOneWasMissing) {
    keelwin::RunDisplay display(Operation::Combine, u"photo.jpg", 0);
    display.Start(0);
    EXPECT_EQ(Narrow(display.Now().status), "Restoring photo.jpg: reading its shares");
    EXPECT_EQ(Narrow(display.Now().hint), "Cancel stops without writing photo.jpg.");
    display.Line(u"Combined Key Share 1 and Key Share 3 successfully", 10);
    display.Line(u"Combined File Share 1 and File Share 3 successfully", 20);
    EXPECT_EQ(Narrow(display.Now().status), "Restoring photo.jpg from shares 1 and 3");
    const keelwin::Shown& ended = display.End(Outcome::Warning, u"photo.jpg is restored", 30);
    EXPECT_EQ(ended.bar.colour, keelwin::BarColour::Warning);
    EXPECT_EQ(Narrow(ended.title), "photo.jpg is restored -- Tessaron");
}

// A run that found too few shares waits for the folder of another one: the
// request in the status line, the bar as it was (not yet the failure's red),
// Close on the button while the picker is up.
TEST(RunDisplay, WaitingForAnotherShareKeepsTheBarAndSaysWhatIsAsked) {
    keelwin::RunDisplay display(Operation::Combine, u"notes.txt", 0);
    display.Start(0);
    const keelwin::Shown& waiting = display.Waiting(u"Only one share of notes.txt was found here.", 2000);
    EXPECT_EQ(Narrow(waiting.status), "Only one share of notes.txt was found here.");
    EXPECT_EQ(waiting.bar.mode, BarMode::Indeterminate);
    EXPECT_EQ(waiting.bar.colour, keelwin::BarColour::Normal);
    EXPECT_EQ(Narrow(waiting.times), "Took 0:02");
    EXPECT_FALSE(waiting.running);
}

// A run that waits for the user (the Pause button, or the question whether
// to stop) says so in the status line, the times and the taskbar button,
// and reads Resume on its Pause button; going on, it is as it was; an
// outcome ends any wait.
TEST(RunDisplay, APauseIsShownWhileItLastsAndEndsWithTheRun) {
    keelwin::RunDisplay display(Operation::Split, u"report.pdf", 300u << 20);
    display.Start(0);
    display.Line(u"Reading the original file report.pdf", 100);
    display.Report(0, 100);
    display.Report(400, 4100);
    const keelwin::Shown& paused = display.Pause(true, 5000);
    EXPECT_TRUE(paused.paused);
    EXPECT_EQ(Narrow(paused.status), "40%  Step 2 of 3: writing the shares -- paused");
    EXPECT_EQ(Narrow(paused.times), "0:05 elapsed, paused, 120 MB of 300 MB");
    EXPECT_EQ(keelwin::ForTaskbar(paused.bar), (keelwin::TaskbarState{keelwin::TaskbarState::Paused, 40}));
    // The wait does not count in the time elapsed.
    EXPECT_EQ(Narrow(display.Tick(9000).times), "0:05 elapsed, paused, 120 MB of 300 MB");

    const keelwin::Shown& going = display.Pause(false, 9000);
    EXPECT_FALSE(going.paused);
    EXPECT_EQ(Narrow(going.status), "40%  Step 2 of 3: writing the shares");
    EXPECT_EQ(keelwin::ForTaskbar(going.bar), (keelwin::TaskbarState{keelwin::TaskbarState::Normal, 40}));

    display.Pause(true, 9500);
    const keelwin::Shown& ended = display.End(Outcome::Failure, u"report.pdf could not be protected", 9600);
    EXPECT_FALSE(ended.paused);
    EXPECT_EQ(keelwin::ForTaskbar(ended.bar).flag, keelwin::TaskbarState::Error);
    // Once over, a run has nothing to hold.
    EXPECT_FALSE(display.Pause(true, 9700).paused);
}

// A title longer than the title bar shows ends with an ellipsis, cut
// neither after half a character nor before the percentage.
TEST(RunDisplay, ALongTitleEndsWithAnEllipsis) {
    EXPECT_EQ(Narrow(keelwin::TitleWith(u"Protecting a.pdf")), "Protecting a.pdf -- Tessaron");
    const std::u16string name = u"Quarterly report of the northern region, final.pdf";
    const std::u16string title = keelwin::TitleWith(u"42% \u2013 Protecting " + name);
    EXPECT_EQ(title.size(), keelwin::kLongestTitle);
    EXPECT_TRUE(title.starts_with(u"42% \u2013 Protecting Quarterly report"));
    EXPECT_TRUE(title.ends_with(u"\u2026"));
    // A name of emoji: the cut falls between characters, not inside one.
    std::u16string emoji;
    for (int i = 0; i < 40; ++i) emoji += u"\U0001F4C4";
    const std::u16string cut = keelwin::TitleWith(u"Protecting " + emoji);
    EXPECT_TRUE(cut.ends_with(u"\u2026"));
    const char16_t before = cut[cut.size() - 2];
    EXPECT_FALSE(before >= 0xD800 && before <= 0xDBFF) << "a character cut in half";
    EXPECT_LE(cut.size(), keelwin::kLongestTitle);
}

}  // namespace
