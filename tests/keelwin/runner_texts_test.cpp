// What the front-end says beside the share tool's lines: its questions, and
// the advice that follows the fixed first line of a failure.
#include "logic/OutcomeBoxes.h"
#include "logic/RunnerTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using share_set::kDefaultShape;

// Most boxes are compared as one text through TextOf, which gives the heading, a line feed and the
// body, so a change of wording anywhere in a box shows up. The flags beside the text are checked
// on their own, since they decide which buttons are offered and which one is the default, and the
// text does not reveal them.
TEST(RunnerTexts, Questions) {
    using messages::Operation;
    using keelwin::StopLeaves;
    // The question says what a stop leaves behind at that moment, and its
    // answers say what they do: the one that stops by what it leaves, the
    // safe one (the default) that the run goes on.
    struct Stop {
        // Chooses the verb of the first sentence: protecting, restoring, checking, repairing the
        // shares of, or updating the protection of the file.
        Operation operation;
        std::u16string file;
        // Chooses the second sentence and the label of the stopping button. Split and Repair each
        // have two rows that differ only here, which shows that the operation alone does not
        // settle the answer.
        StopLeaves leaves;
        std::u16string text, act;
    } stops[] = {
        {Operation::Split, u"report.pdf", StopLeaves::FoldersRemoved,
         u"Tessaron is still protecting report.pdf. Stop\u00a0it?\nThe share folders made so far will be removed; "
         u"report.pdf itself stays as it is.",
         u"Stop and remove what was written"},
        {Operation::Split, u"report.pdf", StopLeaves::SharesUnchecked,
         u"Tessaron is still protecting report.pdf. Stop\u00a0it?\nIts shares are written, but not every pair of them "
         u"is checked yet: the share folders stay, unchecked.",
         u"Stop and keep the share folders unchecked"},
        {Operation::Combine, u"Gr\u00f6\u00dfe.pdf", StopLeaves::NothingWritten,
         u"Tessaron is still restoring Gr\u00f6\u00dfe.pdf. Stop\u00a0it?\nNothing will be written, and a file "
         u"already named Gr\u00f6\u00dfe.pdf stays as it is.",
         u"Stop"},
        {Operation::Check, u"report.pdf", StopLeaves::CheckWritesNothing,
         u"Tessaron is still checking report.pdf. Stop\u00a0it?\nA check writes nothing.", u"Stop"},
        {Operation::Repair, u"report.pdf", StopLeaves::NoSharePlaced,
         u"Tessaron is still repairing the shares of report.pdf. Stop\u00a0it?\nNo rebuilt share has been placed yet: "
         u"every share stays as it is.",
         u"Stop"},
        {Operation::Repair, u"report.pdf", StopLeaves::RepairUnchecked,
         u"Tessaron is still repairing the shares of report.pdf. Stop\u00a0it?\nThe rebuilt shares are placed, but "
         u"not every pair of shares is checked yet: they stay, unchecked.",
         u"Stop and keep the rebuilt shares unchecked"},
        {Operation::Update, u"report.pdf", StopLeaves::NewSetRemoved,
         u"Tessaron is still updating the protection of report.pdf. Stop\u00a0it?\nThe new share folders made so "
         u"far will be removed; the earlier protection of report.pdf stays as it was.",
         u"Stop and remove what was written"},
    };
    for (const Stop& stop : stops) {
        const keelwin::Box box = keelwin::StopQuestion(stop.operation, stop.file, stop.leaves);
        EXPECT_EQ(keelwin::TextOf(box), stop.text);
        EXPECT_EQ(box.act, stop.act);
        // The same in every row: whatever a stop would leave behind, the other answer only lets
        // the run continue.
        EXPECT_EQ(box.keep, u"Keep going");
        EXPECT_TRUE(keelwin::IsQuestion(box));
    }
    // The number of shares found and the grammar both follow the shape: the default one gives "one
    // share ... was found", and {5, 3} below gives "two shares ... were found".
    EXPECT_EQ(keelwin::AnotherShareRequest(kDefaultShape, u"report.pdf"),
              u"Only one share of report.pdf was found here. Choose the folder of another share (for example on "
              u"another drive).");
    EXPECT_EQ(keelwin::AnotherShareRequest({5, 3}, u"report.pdf"),
              u"Only two shares of report.pdf were found here. Choose the folder of another share (for example on "
              u"another drive).");
    // What a protection that did not finish left: said so, and the one
    // choice besides Cancel (the default) replaces it.
    const keelwin::Box unfinished =
        keelwin::UnfinishedProtectionQuestion(u"report.pdf", {u"C:\\data\\Vesk1_report_pdf", u"C:\\data\\Vesk2_report_pdf"});
    // With two folders given, the text speaks of "them" throughout and lists each path on its own
    // line.
    EXPECT_EQ(keelwin::TextOf(unfinished),
              u"An earlier protection of report.pdf did not finish\nIts share folders are still there, but hold no set "
              u"that restores report.pdf:\nC:\\data\\Vesk1_report_pdf\nC:\\data\\Vesk2_report_pdf\nProtect again in "
              u"their place replaces them with a new protection of report.pdf as it is now; nothing in them restores "
              u"the file.");
    EXPECT_TRUE(unfinished.offersProtectAgain && unfinished.cancelByDefault && keelwin::IsQuestion(unfinished));
    // One folder turns the same sentences to the singular, "replaces it" and "nothing in it
    // restores". Only the end of the text is compared, as the rest is covered above.
    EXPECT_TRUE(keelwin::TextOf(keelwin::UnfinishedProtectionQuestion(u"report.pdf", {u"C:\\Vesk3_report_pdf"}))
                    .ends_with(u"replaces it with a new protection of report.pdf as it is now; nothing in it restores "
                               u"the file."));
    // A file there already: replaced, or the protected version restored
    // elsewhere; into a folder the user chose, the question names it.
    const keelwin::Box replace = keelwin::ReplaceQuestion(u"report.pdf", u"12/15/2026 09:41");
    // The time of the change is handed over as finished text and put into the sentence as it
    // stands, so its format is the caller's choice.
    EXPECT_EQ(keelwin::TextOf(replace),
              u"report.pdf already exists in this folder\nIt was changed 12/15/2026 09:41. Replace it with the "
              u"protected version, or restore the protected version into another folder?");
    EXPECT_TRUE(replace.offersRestoreTo && replace.offersReplace && keelwin::IsQuestion(replace));
    // Holds only if both parts are false: no offer to restore here, and an empty offersDocuments.
    // A box that gained either would offer the user a choice its question does not mention.
    EXPECT_FALSE(replace.offersRestoreHere || !replace.offersDocuments.empty());
    // The optional third argument replaces "this folder" with the full path, for a restore into a
    // place other than the one the user started from.
    EXPECT_EQ(keelwin::ReplaceQuestion(u"report.pdf", u"12/15/2026 09:41", u"C:\\Users\\me\\Documents").heading,
              u"report.pdf already exists in C:\\Users\\me\\Documents");
    // All three share folders of an earlier protection: when it was made,
    // where they are, what a replacement does, and the question last.
    const keelwin::Box again = keelwin::ReplaceProtectionQuestion(
        kDefaultShape, u"report.pdf", u"11/02/2026 17:05",
        {u"C:\\data\\Vesk1_report_pdf", u"E:\\Vesk2_report_pdf", u"F:\\keep\\Vesk3_report_pdf"});
    // The folders may lie on different drives, so each is listed by its full path, in the order
    // given. The text also has to say from which moment the earlier version is gone: not before
    // every pair of the new shares has been checked.
    EXPECT_EQ(keelwin::TextOf(again),
              u"Replace the earlier protection of report.pdf with the file as it is now?\nIt was protected on "
              u"11/02/2026 17:05, and its three share folders are still there:\nC:\\data\\Vesk1_report_pdf\n"
              u"E:\\Vesk2_report_pdf\nF:\\keep\\Vesk3_report_pdf\nThe new shares take their place only once every "
              u"pair of them has been checked; from then on these share folders restore report.pdf as it is now, no "
              u"longer the earlier version.");
    // Every choice but Cancel changes the shares: Cancel is the default.
    EXPECT_TRUE(again.offersReplace && again.cancelByDefault && !again.offersRestoreTo);
    // An empty date turns "on 11/02/2026 17:05" into "before", so no gap is left in the sentence.
    // The text still says three share folders although one path is given here: the number is not
    // taken from the length of the list.
    EXPECT_TRUE(keelwin::ReplaceProtectionQuestion(kDefaultShape, u"a.pdf", u"", {u"D:\\Vesk1_a_pdf"})
                    .body.starts_with(u"It was protected before, and its three share folders are still there:\n"));
    // The share folders of an earlier protection: a heading, every one of
    // them by its full path, what to do, and their folder to open.
    const keelwin::Box earlier = keelwin::EarlierProtectionBox(
        kDefaultShape, u"report.pdf", {u"C:\\data\\Vesk1_report_pdf", u"C:\\data\\Vesk3_report_pdf"});
    EXPECT_EQ(earlier.heading, u"report.pdf was protected here before");
    // The last sentence in brackets matters to a user who keeps old folders: a new protection has
    // a new key, so shares of the two sets cannot be mixed.
    EXPECT_EQ(earlier.body,
              u"Share folders of the earlier protection are still there:\nC:\\data\\Vesk1_report_pdf\n"
              u"C:\\data\\Vesk3_report_pdf\nTo replace the earlier protection with the file as it is now, choose "
              u"Protect to three places with Tessaron\u2026 and choose the three places that hold its share folders. "
              u"To protect report.pdf anew instead, delete them or move them elsewhere first, then choose Protect "
              u"with Tessaron again. Nothing was written. (A new protection has a new key: the earlier share folders "
              u"do not restore it.)");
    EXPECT_EQ(earlier.severity, keelwin::Severity::Warning);
    // The folder to open is the one that contains the share folders, not a share folder itself, so
    // the user sees all of them side by side. Both paths here have the same parent.
    EXPECT_EQ(earlier.openFolder, u"C:\\data");
    const keelwin::Box one = keelwin::EarlierProtectionBox(kDefaultShape, u"a.pdf", {u"D:\\Vesk2_a_pdf"});
    // With one folder left, the opening sentence changes to the singular as well, and the advice
    // after the path still starts the same way.
    EXPECT_TRUE(one.body.starts_with(u"A share folder of the earlier protection is still there:\nD:\\Vesk2_a_pdf\n"
                                     u"To replace the earlier protection"));
    // Searched for separately because the singular has to reach the middle of the body too:
    // "delete it or move it", where two folders give "delete them or move them".
    EXPECT_NE(one.body.find(u"To protect a.pdf anew instead, delete it or move it elsewhere first"), std::u16string::npos);
    EXPECT_EQ(one.openFolder, u"D:\\");
}

// Beside Cancel: what a stop leaves behind at that moment, and nothing once
// the work is done (the button reads Close then).
TEST(RunnerTexts, CancelSaysWhatItLeavesBehind) {
    using keelwin::StopLeaves;
    // The same leavings as in the stop question, in one short line. The operation is not needed
    // here, since the leavings alone pick the sentence, and only the NothingWritten line contains
    // the file name.
    const std::pair<StopLeaves, std::u16string> cases[] = {
        {StopLeaves::FoldersRemoved, u"Cancel stops and removes the share folders made so far."},
        {StopLeaves::SharesUnchecked, u"Cancel stops; the share folders stay, with not every pair checked."},
        {StopLeaves::NewSetRemoved, u"Cancel stops and removes the new share folders; the earlier ones stay."},
        {StopLeaves::NothingWritten, u"Cancel stops without writing report.pdf."},
        {StopLeaves::CheckWritesNothing, u"Cancel stops the check, which writes nothing."},
        {StopLeaves::NoSharePlaced, u"Cancel stops without changing any share."},
        {StopLeaves::RepairUnchecked, u"Cancel stops; the rebuilt shares stay, with not every pair checked."},
        {StopLeaves::WorkDone, u""}};
    for (const auto& [leaves, hint] : cases) EXPECT_EQ(keelwin::CancelHint(leaves, u"report.pdf"), hint);
}

// Covers the dialog that asks for another share folder and the box shown when the chosen folder
// holds none.
TEST(RunnerTexts, ThePickersWords) {
    EXPECT_EQ(keelwin::PickerTitle(u"report.pdf"), u"Choose the folder of another share of report.pdf");
    // The last argument is the folder the run was started from. Share folder 2 is passed, yet all
    // three names are listed, so the user can recognise whichever one is at hand.
    EXPECT_EQ(keelwin::TextOf(keelwin::NoShareThere(kDefaultShape, u"E:\\old", u"report.pdf", u"Vesk2_report_pdf")),
              u"This folder holds no share of report.pdf\nE:\\old\nChoose one of its share folders (Vesk1_report_pdf, "
              u"Vesk2_report_pdf or Vesk3_report_pdf), or the folder that holds one.");
    // The set's folders keep the part after the first "_" of the folder the
    // run was started from.
    EXPECT_EQ(keelwin::NoShareThere(kDefaultShape, u"E:\\", u"my_notes.txt", u"Vesk1_my_notes_txt").body,
              u"E:\\\nChoose one of its share folders (Vesk1_my_notes_txt, Vesk2_my_notes_txt or Vesk3_my_notes_txt), "
              u"or the folder that holds one.");
}

// One failed run: the last thing the tool said, the share folder a restore was started from, and
// the full text expected. An empty shareFolder stands for a run that was not started from a share
// folder.
struct FailureCase {
    const char* what;
    std::u16string lastMessage, shareFolder, text;
};

class FailureTextTest : public ::testing::TestWithParam<FailureCase> {};

// The tool's last message is passed on word for word. Advice follows on a second line only when
// the message is one of the two about too few shares; a hash mismatch gets none, although it too
// comes with a share folder.
TEST_P(FailureTextTest, GivesTheToolsWordAndWhatToDo) {
    // This suite has no name generator, so GoogleTest numbers its cases; what is added to the
    // output to tell which one failed.
    EXPECT_EQ(keelwin::FailureText(kDefaultShape, GetParam().lastMessage, GetParam().shareFolder), GetParam().text) << GetParam().what;
}

// This message and the one below are the tool's own wording, capitals included, and they select
// the advice. If the tool's text changes, the advice has to be matched to it again.
const std::u16string kTooFewKeys = u"At Least Two Key Shares are required to re-generate original file";
const std::u16string kTooFewFiles = u"At Least Two File Shares are required to re-generate original file";
// The expected advice for the set report_pdf. The names come from the chosen folder's part after
// its first underscore: Vesk_my_notes_txt gives my_notes_txt and so Vesk1_my_notes_txt, whereas a
// cut at the last underscore would leave just txt.
const std::u16string kPutTogether =
    u"Put at least two of the share folders Vesk1_report_pdf, Vesk2_report_pdf, Vesk3_report_pdf side by side in one "
    u"folder and choose one of them";

INSTANTIATE_TEST_SUITE_P(
    Runs, FailureTextTest,
    ::testing::Values(
        FailureCase{"the tool said nothing", u"", u"", u"The share tool gave no reason."},
        FailureCase{"the tool's last message follows", u"Folder creation failure:  Access is denied.", u"",
                    u"The share tool said: Folder creation failure:  Access is denied."},
        FailureCase{"too few key shares", kTooFewKeys, u"Vesk2_report_pdf",
                    u"The share tool said: " + kTooFewKeys + u"\n" + kPutTogether},
        FailureCase{"too few file shares, chosen from another folder of the set", kTooFewFiles, u"Vesk3_report_pdf",
                    u"The share tool said: " + kTooFewFiles + u"\n" + kPutTogether},
        FailureCase{"the folders keep the chosen folder's part after its first _", kTooFewKeys, u"Vesk_my_notes_txt",
                    u"The share tool said: " + kTooFewKeys +
                        u"\nPut at least two of the share folders Vesk1_my_notes_txt, Vesk2_my_notes_txt, "
                        u"Vesk3_my_notes_txt side by side in one folder and choose one of them"},
        FailureCase{"other failures of a restore get no advice", u"EncryptedFileHash mismatch!", u"Vesk2_report_pdf",
                    u"The share tool said: EncryptedFileHash mismatch!"}));

// One finished check. The messages are the tool's lines in order, and the last of them also serves
// as the word quoted when no verdict on the shares can be given.
struct CheckCase {
    const char* what;
    // In these cases 0 goes with all shares intact, 24 with a file that can still be restored, 23
    // with one that cannot or with a check that came to no verdict, and 1 with a run that failed
    // as a check.
    unsigned long exitCode;
    std::vector<std::u16string> messages;
    keelwin::Severity severity;
    std::u16string text;
};

class CheckOutcomeTest : public ::testing::TestWithParam<CheckCase> {};

// Feeds the lines to a ShareReport one at a time, as a run would, and then asks for the outcome.
// The report gathers the state of each share, and the exit code decides how far that state may be
// believed.
TEST_P(CheckOutcomeTest, NamesTheShareFoldersThatAreNotIntactAndWhatToDo) {
    const CheckCase& c = GetParam();
    keelwin::ShareReport report(kDefaultShape);
    for (const std::u16string& m : c.messages) report.Take(m);
    // The test for an empty list comes first because back() on an empty vector is undefined.
    const keelwin::CheckOutcome got =
        keelwin::CheckOutcomeText(c.exitCode, report, u"report.pdf", c.messages.empty() ? u"" : c.messages.back());
    EXPECT_EQ(got.severity, c.severity) << c.what;
    EXPECT_EQ(got.text, c.text) << c.what;
}

// The six verdicts of a check, key share n and file share n in turn.
std::vector<std::u16string> verdicts(const char16_t* const (&states)[6], const std::u16string& last) {
    std::vector<std::u16string> lines;
    // The first three lines are the key shares 1 to 3, the next three the file shares 1 to 3. For
    // i = 4 this gives n = 2 and kind = File, so the line is built from the fifth state in the
    // list.
    for (int i = 0; i < 6; ++i) {
        const std::u16string n(1, static_cast<char16_t>(u'1' + i % 3));
        const std::u16string kind = i < 3 ? u"Key" : u"File";
        // Share 2 lies in a folder whose name does not follow the pattern. That makes the set one
        // that is kept apart, and it proves that the outcome shows the folder from the tool's line
        // instead of building a name from the number.
        const std::u16string folder = i % 3 == 1 ? u"F:\\backup" : u"Vesk" + n + u"_report_pdf";
        lines.push_back(kind + u" Share " + n + u" " + states[i] + u": " + folder + u"/" + (i < 3 ? u"S" : u"F") + n +
                        u"10_report.pdf");
    }
    // The summary has to come last, since the test passes the last message on as the tool's final
    // word.
    lines.push_back(last);
    return lines;
}

// The four common states as they stand in the tool's lines, between the share's number and the
// colon. Rarer states, such as a duplicate or an unreadable share, are written out in the cases
// that need them.
constexpr const char16_t* kIntact = u"is intact";
constexpr const char16_t* kDamaged = u"is damaged";
constexpr const char16_t* kMissing = u"is missing";
// The outcome does not claim more than the tool does: a folder whose shares have this state "may
// be damaged".
constexpr const char16_t* kUndecided = u"may be intact or damaged (cannot be told apart)";
// Starts with a line feed so that it can be added straight after the list of folders. It is
// expected where a share folder is damaged, missing from its place or a copy of another, but not
// where the folders checked are all intact or the file is lost.
const std::u16string kRestoreAgain =
    u"\nRestore the file now and protect it again, then move the new share folders to different places.";

// Key and file share of one number are judged together, one line per folder: an intact key share 2
// with a damaged file share 2 makes share folder 2 damaged. A missing share 3 is "not among the
// share folders checked" when share 2 was found elsewhere, but missing when the others lie side by
// side. Exit code 23 alone does not settle the severity: a stopped check is a Warning, a lost file
// an Error. With exit code 1 even six intact verdicts are set aside and the tool's word is quoted.
INSTANTIATE_TEST_SUITE_P(
    Checks, CheckOutcomeTest,
    ::testing::Values(
        CheckCase{"all intact", 0,
                  verdicts({kIntact, kIntact, kIntact, kIntact, kIntact, kIntact},
                           u"All six shares are intact: any two share folders restore the file"),
                  keelwin::Severity::Information,
                  u"All three share folders of report.pdf are intact\nAny two of them restore it. The check wrote "
                  u"nothing."},
        CheckCase{"share 2's file share damaged, in a folder of another name", 24,
                  verdicts({kIntact, kIntact, kIntact, kIntact, kDamaged, kIntact}, u"The file can still be restored"),
                  keelwin::Severity::Warning,
                  u"report.pdf can still be restored, but not every share folder is intact\nShare folder 2 is damaged: "
                  u"F:\\backup" +
                      kRestoreAgain},
        // Share 2 was found in another place: share 3 was not looked for
        // where it is kept, and is not called missing.
        CheckCase{"share 3 of a set kept apart not given, share 1's key damaged", 24,
                  verdicts({kDamaged, kIntact, kMissing, kIntact, kIntact, kMissing}, u"The file can still be restored"),
                  keelwin::Severity::Warning,
                  u"report.pdf can still be restored, but not every share folder is intact\nShare folder 1 is damaged: "
                  u"Vesk1_report_pdf\nShare folder 3 was not among the share folders checked." +
                      kRestoreAgain +
                      u"\nA share folder kept elsewhere (on another drive, say) can be checked with the others: choose "
                      u"Find another share folder\u2026"},
        CheckCase{"share 3 of a set kept apart not given, the others intact", 24,
                  verdicts({kIntact, kIntact, kMissing, kIntact, kIntact, kMissing}, u"The file can still be restored"),
                  keelwin::Severity::Warning,
                  u"report.pdf can be restored from the share folders checked\nShare folder 3 was not among the share "
                  u"folders checked.\nThe others are intact. If share folder 3 is kept elsewhere (on another drive, "
                  u"say), choose Find another share folder\u2026 to check it with the others. If it is lost, choose "
                  u"Repair: it makes it again from the others, in a place you choose."},
        // Side by side, a share folder not there is missing.
        CheckCase{"share 3 missing beside the others", 24,
                  {u"Key Share 1 is intact: Vesk1_report_pdf/S110_report.pdf",
                   u"Key Share 2 is intact: Vesk2_report_pdf/S210_report.pdf",
                   u"Key Share 3 is missing: Vesk3_report_pdf/S310_report.pdf",
                   u"File Share 1 is intact: Vesk1_report_pdf/F110_report.pdf",
                   u"File Share 2 is intact: Vesk2_report_pdf/F210_report.pdf",
                   u"File Share 3 is missing: Vesk3_report_pdf/F310_report.pdf", u"The file can still be restored"},
                  keelwin::Severity::Warning,
                  u"report.pdf can still be restored, but not every share folder is intact\nShare folder 3 is missing: "
                  u"Vesk3_report_pdf" +
                      kRestoreAgain +
                      u"\nA share folder kept elsewhere (on another drive, say) can be checked with the others: choose "
                      u"Find another share folder\u2026"},
        CheckCase{"lost: two missing, the third undecided", 23,
                  verdicts({kUndecided, kMissing, kMissing, kUndecided, kMissing, kMissing},
                           u"The file cannot be restored from these shares"),
                  keelwin::Severity::Error,
                  u"report.pdf cannot be restored from these share folders\nShare folder 1 may be damaged: "
                  u"Vesk1_report_pdf\nShare folder 2 is missing: F:\\backup\nShare folder 3 is missing: "
                  u"Vesk3_report_pdf\nLook for other copies of the share folders: any two intact ones restore the file."},
        CheckCase{"share 3 a copy of share 2, share 1's key unreadable", 24,
                  verdicts({u"cannot be read (Permission denied)", kIntact, u"duplicates Key Share 2 (the same x-coordinate)",
                            kIntact, kIntact, u"duplicates File Share 2 (the same x-coordinate)"},
                           u"The file can still be restored"),
                  keelwin::Severity::Warning,
                  u"report.pdf can still be restored, but not every share folder is intact\nShare folder 1 cannot be "
                  u"read (Permission denied): Vesk1_report_pdf\nShare folder 3 holds a copy of share folder 2's "
                  u"shares, not its own: Vesk3_report_pdf" +
                      kRestoreAgain},
        CheckCase{"stopped before any verdict", 23,
                  {u"Read Key Share 1 from disk successfully: Vesk1_report_pdf/S110_report.pdf", u"Stopped: interrupted"},
                  keelwin::Severity::Warning,
                  u"report.pdf: the check was stopped before it finished. It found nothing yet about the shares."},
        CheckCase{"no share set: the tool's word", 23, {u"Folder Name should start with Vesk but it is: x"},
                  keelwin::Severity::Error,
                  u"The shares of report.pdf could not be checked.\nThe share tool said: Folder Name should start with Vesk "
                  u"but it is: x"},
        CheckCase{"an exit code of no check", 1,
                  verdicts({kIntact, kIntact, kIntact, kIntact, kIntact, kIntact}, u"Fatal"),
                  keelwin::Severity::Error,
                  u"The shares of report.pdf could not be checked.\nThe share tool said: Fatal"}));

}  // namespace
