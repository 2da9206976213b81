// Where a run stands, read from the tool's lines: the words of the status
// line and what a stop would leave behind, step by step through real
// sequences of the tool's messages.
#include "logic/RunPhase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using messages::Operation;
using keelwin::StopLeaves;

// A message of the tool's, and what the run shows once it has come; an empty
// message stands for the tool's report that its work is done.
struct Step {
    // The case table fills the three members by position, so their order is part of the table. A
    // message of the tool's that is really empty cannot be tested here, since the test turns an
    // empty one into a call of WorkDone().
    std::u16string message;
    std::u16string words;
    // Checked apart from the words because the two do not change together: the hash line of a
    // split leaves the words at step 2 but turns FoldersRemoved into SharesUnchecked.
    StopLeaves leaves;
};

// One run from start to end. The test's name in the output is made from what, with everything but
// letters and digits dropped, so two cases must differ in more than blanks or punctuation.
struct PhaseCase {
    const char* what;
    // Decides how the same line is read: "Read Key Share 1 from disk successfully" moves a split
    // to step 3 and a repair to its last check, but leaves a check where it was.
    Operation operation;
    // The words and the leavings before any message has come. A stop can be asked for that early,
    // so a new RunPhase must already give a full answer for its operation.
    std::u16string startWords;
    StopLeaves startLeaves;
    // Order matters: the steps feed one RunPhase, so what a step expects depends on those before
    // it. An expectation that a message changes nothing repeats the values of the step above it.
    std::vector<Step> steps;
};

// The fixture holds no state; each case builds its own RunPhase in the test body, so no run can
// colour the next.
class RunPhaseTest : public ::testing::TestWithParam<PhaseCase> {};

// Checks the state at the start and then after every step, not just at the end, so a phase that
// moves on one message too early or too late is caught at that message. The checks are EXPECT and
// not ASSERT: after a mismatch the remaining steps still run and show whether the phase found its
// way back.
TEST_P(RunPhaseTest, FollowsTheToolsLines) {
    const PhaseCase& c = GetParam();
    // The file name turns up in the words of a restore, a check and a repair; the three step texts
    // of a split or an update do without it.
    keelwin::RunPhase phase(c.operation, u"report.pdf");
    EXPECT_EQ(phase.Words(), c.startWords);
    EXPECT_EQ(phase.Leaves(), c.startLeaves);
    for (const Step& step : c.steps) {
        // WorkDone() is a separate call because the end of the work does not come as a line of the
        // tool's. In the cases that reach it, it gives "Finishing" and StopLeaves::WorkDone
        // whatever the operation.
        if (step.message.empty()) phase.WorkDone();
        else phase.Take(step.message);
        // Names the message that led to the mismatch. The messages in the table are plain ASCII,
        // so copying them unit by unit into a narrow string keeps them readable; for a WorkDone()
        // step the added text is empty.
        EXPECT_EQ(phase.Words(), step.words) << std::string(step.message.begin(), step.message.end());
        EXPECT_EQ(phase.Leaves(), step.leaves) << std::string(step.message.begin(), step.message.end());
    }
}

// The words of a split, which an update shares unchanged; the two operations differ only in what a
// stop leaves behind.
const std::u16string kStep1 = u"Step 1 of 3: making the share folders";
const std::u16string kStep2 = u"Step 2 of 3: writing the shares";
const std::u16string kStep3 = u"Step 3 of 3: checking every pair of shares";
// Both the start of a restore and the state it goes back to when a new key pair is combined,
// because no file pair has been tried under that key pair yet.
const std::u16string kReading = u"Restoring report.pdf: reading its shares";

// The restore cases show how the words get their numbers. The key pair is remembered silently, and
// the file pair brings it into view: key shares 1 and 2 with file shares 1 and 2 read "from shares
// 1 and 2", while key shares 1 and 3 with file shares 2 and 3 are named separately. A pair
// reported as 3 and 1 is shown as 1 and 3. An update takes a split's lines, yet its leavings stay
// NewSetRemoved until the work is done, even after the hash line.
INSTANTIATE_TEST_SUITE_P(
    Runs, RunPhaseTest,
    ::testing::Values(
        PhaseCase{"a protection, step by step",
                  Operation::Split,
                  kStep1,
                  StopLeaves::FoldersRemoved,
                  {{u"Created Share Folder 1 successfully: Vesk1_report_pdf", kStep1, StopLeaves::FoldersRemoved},
                   {u"Great!", kStep1, StopLeaves::FoldersRemoved},
                   {u"Reading the original file report.pdf", kStep2, StopLeaves::FoldersRemoved},
                   // The pass is over: the shares are placed, a stop keeps them.
                   {u"The original file's hash is: 0a1b", kStep2, StopLeaves::SharesUnchecked},
                   {u"File Share 1 written to disk successfully: Vesk1_report_pdf/F110_report.pdf", kStep2,
                    StopLeaves::SharesUnchecked},
                   {u"Read Key Share 1 from disk successfully", kStep3, StopLeaves::SharesUnchecked},
                   {u"Combined Key Share 1 and Key Share 2 successfully", kStep3, StopLeaves::SharesUnchecked},
                   {u"", u"Finishing", StopLeaves::WorkDone}}},
        PhaseCase{"a protection whose lines look alike but are not the steps'",
                  Operation::Split,
                  kStep1,
                  StopLeaves::FoldersRemoved,
                  // The restore's read names a path; the verification's does not.
                  {{u"Read Key Share 1 from disk successfully: Vesk1_report_pdf/S110_report.pdf", kStep1,
                    StopLeaves::FoldersRemoved},
                   {u"Reading the original file", kStep1, StopLeaves::FoldersRemoved},
                   {u"Reading the original file report.pdf", kStep2, StopLeaves::FoldersRemoved},
                   // A step once reached is not left for an earlier one.
                   {u"Created Share Folder 2 successfully: Vesk2_report_pdf", kStep2, StopLeaves::FoldersRemoved}}},
        PhaseCase{"an update: a protection's steps, and a stop removes the new set throughout",
                  Operation::Update,
                  kStep1,
                  StopLeaves::NewSetRemoved,
                  {{u"Created Share Folder 1 successfully: Vesk1_report_pdf.new", kStep1, StopLeaves::NewSetRemoved},
                   {u"Reading the original file report.pdf", kStep2, StopLeaves::NewSetRemoved},
                   {u"The original file's hash is: 0a1b", kStep2, StopLeaves::NewSetRemoved},
                   {u"Read Key Share 1 from disk successfully", kStep3, StopLeaves::NewSetRemoved},
                   {u"", u"Finishing", StopLeaves::WorkDone}}},
        PhaseCase{"a restore from an intact set",
                  Operation::Combine,
                  kReading,
                  StopLeaves::NothingWritten,
                  {{u"Read Key Share 1 from disk successfully: Vesk1_report_pdf/S110_report.pdf", kReading,
                    StopLeaves::NothingWritten},
                   {u"Combined Key Share 1 and Key Share 2 successfully", kReading, StopLeaves::NothingWritten},
                   {u"Combined File Share 1 and File Share 2 successfully", u"Restoring report.pdf from shares 1 and 2",
                    StopLeaves::NothingWritten},
                   {u"Re-created the original file successfully: report.pdf", u"Restoring report.pdf from shares 1 and 2",
                    StopLeaves::NothingWritten},
                   {u"", u"Finishing", StopLeaves::WorkDone}}},
        PhaseCase{"a restore without share folder 2",
                  Operation::Combine,
                  kReading,
                  StopLeaves::NothingWritten,
                  {{u"Could not read Key Share 2 from disk: Vesk2_report_pdf/S210_report.pdf", kReading,
                    StopLeaves::NothingWritten},
                   // The tool names this pair with its higher number first.
                   {u"Combined Key Share 3 and Key Share 1 successfully", kReading, StopLeaves::NothingWritten},
                   {u"Combined File Share 3 and File Share 1 successfully", u"Restoring report.pdf from shares 1 and 3",
                    StopLeaves::NothingWritten}}},
        PhaseCase{"a restore that tries the next key pair",
                  Operation::Combine,
                  kReading,
                  StopLeaves::NothingWritten,
                  {{u"Combined Key Share 1 and Key Share 2 successfully", kReading, StopLeaves::NothingWritten},
                   {u"Combined File Share 1 and File Share 2 successfully", u"Restoring report.pdf from shares 1 and 2",
                    StopLeaves::NothingWritten},
                   {u"EncryptedFileHash mismatch!", u"Restoring report.pdf from shares 1 and 2",
                    StopLeaves::NothingWritten},
                   // A new key pair: no file pair under it yet.
                   {u"Combined Key Share 1 and Key Share 3 successfully", kReading, StopLeaves::NothingWritten},
                   {u"Combined File Share 2 and File Share 3 successfully",
                    u"Restoring report.pdf from key shares 1 and 3 and file shares 2 and 3",
                    StopLeaves::NothingWritten}}},
        PhaseCase{"a check",
                  Operation::Check,
                  u"Checking the shares of report.pdf: reading them",
                  StopLeaves::CheckWritesNothing,
                  {{u"Read File Share 3 from disk successfully: Vesk3_report_pdf/F310_report.pdf",
                    u"Checking the shares of report.pdf: reading them", StopLeaves::CheckWritesNothing},
                   {u"Combined Key Share 1 and Key Share 2 successfully",
                    u"Checking the shares of report.pdf: trying every pair", StopLeaves::CheckWritesNothing},
                   {u"", u"Finishing", StopLeaves::WorkDone}}},
        // A repair judges the shares as a check does, rebuilds, places, and
        // then reads every share back as a split's verification does: only
        // from then on does a stop leave rebuilt shares behind.
        PhaseCase{"a repair",
                  Operation::Repair,
                  u"Repairing the shares of report.pdf: reading them",
                  StopLeaves::NoSharePlaced,
                  {{u"Read Key Share 1 from disk successfully: Vesk1_report_pdf/S110_report.pdf",
                    u"Repairing the shares of report.pdf: reading them", StopLeaves::NoSharePlaced},
                   {u"Combined Key Share 1 and Key Share 2 successfully",
                    u"Repairing the shares of report.pdf: rebuilding the shares that are not intact", StopLeaves::NoSharePlaced},
                   {u"File Share 3 is damaged: Vesk3_report_pdf/F310_report.pdf",
                    u"Repairing the shares of report.pdf: rebuilding the shares that are not intact", StopLeaves::NoSharePlaced},
                   {u"Rebuilt File Share 3 written to disk successfully: Vesk3_report_pdf/F310_report.pdf",
                    u"Repairing the shares of report.pdf: rebuilding the shares that are not intact", StopLeaves::NoSharePlaced},
                   {u"Read Key Share 1 from disk successfully", u"Repairing the shares of report.pdf: checking every pair",
                    StopLeaves::RepairUnchecked},
                   {u"Combined Key Share 1 and Key Share 3 successfully",
                    u"Repairing the shares of report.pdf: checking every pair", StopLeaves::RepairUnchecked},
                   {u"", u"Finishing", StopLeaves::WorkDone}}},
        // The same verification line means nothing to a check, which places
        // nothing.
        PhaseCase{"a check is not moved on by a verification line",
                  Operation::Check,
                  u"Checking the shares of report.pdf: reading them",
                  StopLeaves::CheckWritesNothing,
                  {{u"Read Key Share 1 from disk successfully", u"Checking the shares of report.pdf: reading them",
                    StopLeaves::CheckWritesNothing}}}),
    [](const ::testing::TestParamInfo<PhaseCase>& row) {
        // GoogleTest accepts only letters, digits and underscores in the name of a parameterized
        // test, and the names within a suite must be unique. "a check" becomes "acheck".
        std::string name;
        // The cast is needed because std::isalnum is undefined for a negative value other than
        // EOF, which a plain char outside ASCII can be.
        for (const char* p = row.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

}  // namespace
