// The front-end reads some of the share tool's sentences to tell the user
// what a run found. Here the tool's real output (its stages run in-process
// over real share sets) goes through the front-end's own logic as its runner
// hands it on: the output's bytes into the line relay, the lines into the
// share report, and the report into the final box's words. A change of words
// on either side that the other does not follow fails here.
#include "RunnerLogic.h"
#include "RunnerTexts.h"
#include "ShareReport.h"
#include "share_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace fixture;
using namespace test_support;
using keelwin::ShareState;

const std::string kName = "report.pdf";

// What the front-end makes of one run of the tool.
struct Seen {
    keelwin::ShareReport report;
    std::u16string lastMessage;
};

Seen seenBy(const ToolRun& run) {
    Seen seen;
    keelwin::LineRelay relay;
    seen.report.TakeLog(relay.Take(run.output));
    seen.report.TakeLog(relay.Finish());
    seen.lastMessage = relay.Latest();
    return seen;
}

std::u16string u16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

struct Case {
    const char* what;
    std::function<void()> change;  // done to an intact set
    int checkExit;
    // The state the check gives share folder n's key and file share, "SSS"
    // for key shares 1-3 and then "FFF" for file shares: I intact, D damaged,
    // M missing, U undecided, R there but unreadable, C a copy of another.
    const char* states;
    keelwin::Severity severity;
    const char* boxSays;  // a part of the check's final box
    bool restores;        // a restore from folder 1 succeeds
    bool asksForAnother;  // a restore from folder 1 has the front-end ask for another share folder
};

ShareState stateOf(char c) {
    switch (c) {
    case 'I': return ShareState::Intact;
    case 'D': return ShareState::Damaged;
    case 'M': return ShareState::Missing;
    case 'U': return ShareState::Undecided;
    case 'R': return ShareState::Unreadable;
    case 'C': return ShareState::Duplicate;
    }
    return ShareState::Unknown;
}

class Contract : public ::testing::TestWithParam<Case> {};

TEST_P(Contract, TheFrontEndReadsWhatTheToolFound) {
    const Case& c = GetParam();
    ScratchDir dir;
    splitFile(kName, pseudoRandomBytes(3000, 7));
    c.change();

    const ToolRun check = runTool("CHECK", folder(1, kName));
    ASSERT_EQ(check.exitCode, c.checkExit) << dump(check);
    const Seen seen = seenBy(check);
    ASSERT_TRUE(seen.report.HasVerdicts()) << dump(check);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(seen.report.Key(n).state, stateOf(c.states[n - 1])) << "key share " << n;
        EXPECT_EQ(seen.report.File(n).state, stateOf(c.states[n + 2])) << "file share " << n;
        EXPECT_EQ(seen.report.Key(n).path, u16(keyPath(n, kName)));
        EXPECT_EQ(seen.report.File(n).path, u16(filePath(n, kName)));
    }
    const keelwin::CheckOutcome box =
        keelwin::CheckOutcomeText(static_cast<unsigned long>(check.exitCode), seen.report, u"report.pdf", seen.lastMessage);
    EXPECT_EQ(box.severity, c.severity);
    EXPECT_NE(box.text.find(u16(c.boxSays)), std::u16string::npos) << std::string(box.text.begin(), box.text.end());

    const ToolRun restore = runTool("COMBINE", folder(1, kName));
    EXPECT_EQ(restore.exitCode == 0, c.restores) << dump(restore);
    const Seen restored = seenBy(restore);
    EXPECT_EQ(keelwin::ShouldAskForAnotherShare(restore.exitCode != 0, restored.report, 0), c.asksForAnother);
    if (c.asksForAnother) {
        // The box that ends a restore the user gave no further folder for
        // says how to put the share folders together.
        const std::u16string text = keelwin::FailureText(restored.lastMessage, u16(folder(1, kName)));
        EXPECT_NE(text.find(u"Put at least two of the share folders Vesk1_report_pdf, Vesk2_report_pdf, "
                            u"Vesk3_report_pdf side by side"),
                  std::u16string::npos);
    }
}

const auto removeFolder = [](int n) { return [n] { fs::remove_all(folder(n, kName)); }; };

INSTANTIATE_TEST_SUITE_P(
    CheckAndRestore, Contract,
    ::testing::Values(
        Case{"an intact set", [] {}, 0, "IIIIII", keelwin::Severity::Information, "all six shares are intact", true,
             false},
        Case{"file share 2 damaged", [] { flipByte(filePath(2, kName), 100); }, 24, "IIIIDI",
             keelwin::Severity::Warning, "Share folder 2 is damaged: Vesk2_report_pdf", true, false},
        Case{"file share 2 copied over file share 3",
             [] { copyOver(filePath(2, kName), filePath(3, kName)); }, 24,
             "IIIIIC", keelwin::Severity::Warning,
             "Share folder 3 holds a copy of share folder 2's file share, not its own: Vesk3_report_pdf", true, false},
        Case{"a folder where key share 1 should be", [] { replaceWithFolder(keyPath(1, kName)); }, 24, "RIIIII",
             keelwin::Severity::Warning, "Share folder 1 cannot be read (", true, false},
        Case{"share folder 3 missing", removeFolder(3), 24, "IIMIIM", keelwin::Severity::Warning,
             "Share folder 3 is missing: Vesk3_report_pdf", true, false},
        Case{"share folders 2 and 3 missing",
             [] {
                 fs::remove_all(folder(2, kName));
                 fs::remove_all(folder(3, kName));
             },
             23, "UMMUMM", keelwin::Severity::Error, "cannot be restored from these share folders", false, true},
        Case{"two file shares damaged",
             [] {
                 flipByte(filePath(1, kName), 10);
                 flipByte(filePath(2, kName), 10);
             },
             23, "UUUUUU", keelwin::Severity::Error, "cannot be restored from these share folders", false, false}),
    [](const ::testing::TestParamInfo<Case>& param) {
        std::string name;
        for (const char* p = param.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

}  // namespace
