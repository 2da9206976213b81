// How a run ends in the user's words: the words of the status line and the
// title, the bar's colour, and the box, which names the file and where
// things are; from the tool's exit code and its own lines.
#include "logic/OutcomeBoxes.h"

#include "logic/RunnerTexts.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using keelwin::Outcome;
using keelwin::Severity;

const std::u16string kFolder = u"C:\\Users\\ann\\Documents";

// Feeds the tool's lines to a fresh report one by one, in the order given. The order carries
// meaning: a mismatch line speaks of the pair combined just before it, so a row with its lines
// shuffled would tell of another fault. An empty list stands for a tool that said nothing the
// report could use.
keelwin::ShareReport reportOf(const std::vector<std::u16string>& messages,
                              const share_set::Shape& shape = share_set::kDefaultShape) {
    keelwin::ShareReport report(shape);
    for (const std::u16string& m : messages) report.Take(m);
    return report;
}

// Makes texts comparable with plain literals and readable when a test fails. Each UTF-16 unit from
// 128 up becomes one '?', so a '?' in an expected text may be a real question mark or a character
// outside ASCII, and these comparisons do not tell the two apart. A character written as a
// surrogate pair would give two.
std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += static_cast<char>(c < 128 ? c : '?');
    return out;
}

// What a shown path is made of: a relative name is put below the folder, a full one is kept in
// place of it, and each forward slash, which the tool puts between a folder and a share, becomes a
// backslash.
TEST(OutcomeBoxes, PathsAreShownFullWithBackslashes) {
    EXPECT_EQ(keelwin::ShownPath(kFolder, u"Vesk1_report_pdf"), kFolder + u"\\Vesk1_report_pdf");
    EXPECT_EQ(keelwin::ShownPath(kFolder, u"Vesk1_report_pdf/S110_report.pdf"),
              kFolder + u"\\Vesk1_report_pdf\\S110_report.pdf");
    // A name with a drive of its own ignores the folder given: nothing of kFolder appears in the
    // result, only the slash before the file name changes.
    EXPECT_EQ(keelwin::ShownPath(kFolder, u"E:\\old/F210_report.pdf"), u"E:\\old\\F210_report.pdf");
    EXPECT_EQ(keelwin::ShownPath(u"D:\\", u"Vesk2_a_pdf"), u"D:\\Vesk2_a_pdf");
    // A network path has no drive letter, so its two leading backslashes are what mark it as full.
    // They must stay two: folding them into one would turn the server's name into a folder.
    EXPECT_EQ(keelwin::ShownPath(kFolder, u"\\\\server\\share/F110_a.pdf"), u"\\\\server\\share\\F110_a.pdf");
}

TEST(OutcomeBoxes, AProtectionNamesTheFileItsThreeFoldersAndTheReminderToMoveThem) {
    // The lines name the share folders relative to the working folder, as the tool says them. The
    // box has to show them in full, so the three paths expected below can only come from joining
    // these names to kFolder.
    const auto report = reportOf({u"Created Share Folder 1 successfully: Vesk1_report_pdf",
                                  u"Created Share Folder 2 successfully: Vesk2_report_pdf",
                                  u"Created Share Folder 3 successfully: Vesk3_report_pdf"});
    // Exit code 0 with no folders left over is the plain success. The tool's last word is passed
    // in as well, but a success does not quote it: the text below has no Details line.
    const keelwin::RunEnd end = keelwin::ProtectEnd(0, report, u"Great!", u"report.pdf", kFolder, {});
    EXPECT_EQ(end.outcome, Outcome::Success);
    EXPECT_EQ(end.words, u"report.pdf is protected");
    EXPECT_EQ(end.box.severity, Severity::Information);
    // TextOf gives the heading, a line break and the body, so this one comparison fixes the whole
    // box, the order of the three folders included. The heading repeats the words of the status
    // line.
    EXPECT_EQ(Narrow(keelwin::TextOf(end.box)),
              "report.pdf is protected\nIt is encrypted and split into three share folders, and every pair of them "
              "was checked to restore it:\nC:\\Users\\ann\\Documents\\Vesk1_report_pdf\n"
              "C:\\Users\\ann\\Documents\\Vesk2_report_pdf\nC:\\Users\\ann\\Documents\\Vesk3_report_pdf\nMove them now "
              "to three different places, such as two USB drives and a cloud folder: kept side by side, one lost "
              "drive loses them all.");
    EXPECT_EQ(end.box.openFolder, kFolder);
}

// One way for a protection to fail. The exit code chooses the sentence on what failed, the tool's
// last message the advice, and the folders left the sentence on what stays on disk; the body joins
// these and ends with the tool's own words.
struct FailedProtection {
    const char* what;
    // In the rows below 20 means that the share folders could not be made, 21 that the shares
    // could not be written and 22 that a pair did not give the file back. Any other failure, such
    // as 3, gets no sentence on the step.
    unsigned long exitCode;
    std::u16string lastMessage;
    // Names relative to the file's folder, shown as full paths. When there are none the body says
    // that nothing was left and the file is unchanged; when there are some it lists them and asks
    // for them to be deleted first.
    std::vector<std::u16string> foldersLeft;
    // The body alone, without the heading, and as Narrow gives it.
    std::string body;
};

// Empty on purpose: it only ties the row type to the tests. TEST_P and INSTANTIATE_TEST_SUITE_P
// find each other by this class's name, so renaming it means changing all three places.
class FailedProtectionTest : public ::testing::TestWithParam<FailedProtection> {};

// The report is empty in each row, so the text can rest on nothing but the exit code, the last
// message and the folders left. That keeps these rows apart from those where lines said earlier in
// the run change the box.
TEST_P(FailedProtectionTest, SaysWhichStepFailedInWhichFolderAndWhatIsLeft) {
    const FailedProtection& c = GetParam();
    const keelwin::RunEnd end =
        keelwin::ProtectEnd(c.exitCode, reportOf({}), c.lastMessage, u"report.pdf", kFolder, c.foldersLeft);
    EXPECT_EQ(end.outcome, Outcome::Failure);
    EXPECT_EQ(end.words, u"report.pdf could not be protected");
    EXPECT_EQ(end.box.severity, Severity::Error);
    EXPECT_EQ(end.box.heading, u"report.pdf could not be protected");
    EXPECT_EQ(Narrow(end.box.body), c.body) << c.what;
    // No folder is offered to open after a failure, not even in the row where three share folders
    // were left behind and are named in the body.
    EXPECT_TRUE(end.box.openFolder.empty());
}

// The advice follows the message and not just the exit code. Both 21 rows say that the shares
// could not be written, but "not enough space" leads to checking the drive and "the file changed
// while it was read" to closing the program that changes it. Likewise 20 with "Access is denied"
// and 20 with "File name too long" differ only in their advice. The rows are named case0, case1
// and so on, because a test's name may not hold the spaces and commas of their descriptions.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailedProtectionTest,
    ::testing::Values(
        FailedProtection{"no folder could be made", 20, u"Folder creation failure:  Access is denied.", {},
                         "Its share folders could not be made in C:\\Users\\ann\\Documents.\nWindows denies access "
                         "there: ask whoever manages the folder for access, or use Protect to three places with "
                         "Tessaron? to choose other places.\nNo share folder was left behind, and report.pdf is "
                         "unchanged.\nDetails: the share tool said: Folder creation failure:  Access is denied."},
        FailedProtection{"a name too long", 20, u"Folder creation failure:  File name too long", {},
                         "Its share folders could not be made in C:\\Users\\ann\\Documents.\nA path would be too "
                         "long for Windows: give report.pdf a shorter name, or move it to a folder with a shorter "
                         "path.\nNo share folder was left behind, and report.pdf is unchanged.\nDetails: the share "
                         "tool said: Folder creation failure:  File name too long"},
        FailedProtection{"a disk full", 21, u"WriteFile failure: There is not enough space on the disk.", {},
                         "Its shares could not be written.\nCheck that the drive is connected and has room for three "
                         "times the size of report.pdf, or use Protect to three places with Tessaron? to choose other "
                         "places.\nNo share folder was left behind, and report.pdf is unchanged.\nDetails: the share "
                         "tool said: WriteFile failure: There is not enough space on the disk."},
        FailedProtection{"the file changed while it was read", 21,
                         u"ReadFile failure:  the file changed while it was read", {},
                         "Its shares could not be written.\nClose any program that may be changing report.pdf, then "
                         "protect it again.\nNo share folder was left behind, and report.pdf is unchanged.\nDetails: "
                         "the share tool said: ReadFile failure:  the file changed while it was read"},
        FailedProtection{"a pair failed the verification, the shares stay", 22, u"Decrypt failure",
                         {u"Vesk1_report_pdf", u"Vesk2_report_pdf", u"Vesk3_report_pdf"},
                         "A pair of its shares did not give it back, so they cannot be trusted.\nProtect report.pdf "
                         "again; if it fails again, the drive or the computer's memory may be faulty.\nThese share "
                         "folders were left behind:\nC:\\Users\\ann\\Documents\\Vesk1_report_pdf\nC:\\Users\\ann\\"
                         "Documents\\Vesk2_report_pdf\nC:\\Users\\ann\\Documents\\Vesk3_report_pdf\nDelete them "
                         "before you protect report.pdf again.\nDetails: the share tool said: Decrypt failure"},
        FailedProtection{"an exit code of no step, and no word", 3, u"", {},
                         "No share folder was left behind, and report.pdf is unchanged.\nDetails: the share tool gave "
                         "no reason."}),
    [](const ::testing::TestParamInfo<FailedProtection>& row) { return "case" + std::to_string(row.index); });

// The tool's lines of a restore, and what its box says below the file's path.
struct RestoreCase {
    const char* what;
    // The whole run in the tool's order: the key shares read, the file shares read, then the pairs
    // combined, with a mismatch line after a pair that failed. The faults named in the box are
    // worked out from this sequence alone.
    std::vector<std::u16string> messages;
    // Success or Warning here, since each of these runs did give the file back. A Warning means
    // that a share of the set is known to be bad or missing.
    Outcome outcome;
    std::string below;  // the body after the restored file's path
};

class RestoreEndTest : public ::testing::TestWithParam<RestoreCase> {};

// The exit code is 0 in each row, so it cannot be what separates a success from a warning; that
// must come from the lines. A restore that worked is still a warning when the set has lost its
// spare, because one more loss would then lose the file.
TEST_P(RestoreEndTest, NamesTheFileWhereItIsAndWhatWasWrongWithTheSet) {
    const RestoreCase& c = GetParam();
    // The folder chosen is share folder 2, while the box names whichever folders were used: the
    // choice only tells where the set is. No target folder is given, so the restored file is
    // expected in kFolder, beside the set.
    const keelwin::RunEnd end = keelwin::RestoreEnd(0, reportOf(c.messages), u"Great!", u"report.pdf",
                                                    u"Vesk2_report_pdf", kFolder);
    EXPECT_EQ(end.outcome, c.outcome) << c.what;
    EXPECT_EQ(end.box.severity, c.outcome == Outcome::Success ? Severity::Information : Severity::Warning);
    EXPECT_EQ(end.box.heading, u"report.pdf is restored");
    // The file's path comes first in every row, so a row holds only what follows it. The path is
    // built from the relative name in the tool's Re-created line.
    EXPECT_EQ(Narrow(end.box.body), "C:\\Users\\ann\\Documents\\report.pdf\n" + c.below) << c.what;
    EXPECT_EQ(end.box.openFolder, kFolder);
}

// The first index is the kind of share, 0 for key shares and 1 for file shares; the second is the
// share's number less one. So kRead[1][2] is file share 3. Shares 1 and 2 lie beside each other
// and share 3 on another drive, which makes any set using this third column a set kept apart.
const std::u16string kRead[2][3] = {
    {u"Read Key Share 1 from disk successfully: Vesk1_report_pdf/S110_report.pdf",
     u"Read Key Share 2 from disk successfully: Vesk2_report_pdf/S210_report.pdf",
     u"Read Key Share 3 from disk successfully: E:\\kept/S310_report.pdf"},
    {u"Read File Share 1 from disk successfully: Vesk1_report_pdf/F110_report.pdf",
     u"Read File Share 2 from disk successfully: Vesk2_report_pdf/F210_report.pdf",
     u"Read File Share 3 from disk successfully: E:\\kept/F310_report.pdf"}};
// Indexed as kRead is, but share 3 is sought beside the others here, not in E:\kept. Mixing
// kRead[0][2] with kNotRead[1][2] therefore gives a share folder whose key share was read on one
// drive and whose file share was sought on another; the box then names the missing file where the
// other share was found.
const std::u16string kNotRead[2][3] = {
    {u"Could not read Key Share 1 from disk: Vesk1_report_pdf/S110_report.pdf",
     u"Could not read Key Share 2 from disk: Vesk2_report_pdf/S210_report.pdf",
     u"Could not read Key Share 3 from disk: Vesk3_report_pdf/S310_report.pdf"},
    {u"Could not read File Share 1 from disk: Vesk1_report_pdf/F110_report.pdf",
     u"Could not read File Share 2 from disk: Vesk2_report_pdf/F210_report.pdf",
     u"Could not read File Share 3 from disk: Vesk3_report_pdf/F310_report.pdf"}};
// Share 3 read beside the others.
const std::u16string kBeside[2] = {u"Read Key Share 3 from disk successfully: Vesk3_report_pdf/S310_report.pdf",
                                   u"Read File Share 3 from disk successfully: Vesk3_report_pdf/F310_report.pdf"};
// In the rows this line follows the file pair that worked. The pair combined just before it, with
// the last key pair before that, are the ones the box says the file was restored from.
const std::u16string kPasses = u"Verified that Original File can be re-created using 2 shares";
// Besides marking the end of a good restore, this line carries the name of the file written, which
// the heading takes over.
const std::u16string kRestored = u"Re-created the original file successfully: report.pdf";
// The closing advice of the rows that end in a warning. It begins with a line break because it is
// appended straight to the last fault named, and it is left out where nothing is known against the
// set.
const std::string kMend =
    "\nUntil this is mended, one more lost share folder loses report.pdf. Check with Tessaron tells which shares of "
    "the set are intact, and Repair makes a missing or damaged share again from the others.";

// Good for 0 to 9 only; the share numbers here are 1 to 3. The sum is an int, so it has to be cast
// back to a character: left as a number, it would not be the digit that the tool's sentences hold.
std::u16string digit(int n) { return std::u16string(1, static_cast<char16_t>(u'0' + n)); }
// The line for a key pair that combined. It opens a new round: the file pairs that follow are
// tried under this key pair until the next such line. The numbers stay in the tool's order, so the
// third pair is keys(3, 1) and not keys(1, 3).
std::u16string keys(int a, int b) {
    return u"Combined Key Share " + digit(a) + u" and Key Share " + digit(b) + u" successfully";
}
// The line for a file pair that combined, which does not yet mean that it was right: a mismatch
// line after it says that the pair failed, and kPasses that it held.
std::u16string files(int a, int b) {
    return u"Combined File Share " + digit(a) + u" and File Share " + digit(b) + u" successfully";
}

// The folders restored from are those of the key pair and the file pair that passed, taken
// together. Keys 1-2 with files 1-2 give folders 1 and 2; keys 1-2 with files 3-1 give 1, 2 and 3.
// A fault is named only when the pairs tried leave no other explanation: in the row for file share
// 2, files 1-2 and 2-3 fail and 3-1 passes under one key pair, and only share 2 is in both
// failures and not in the pass. The name Restores is used again for the failed restores, which
// works because the fixture's name follows it.
INSTANTIATE_TEST_SUITE_P(
    Restores, RestoreEndTest,
    ::testing::Values(
        RestoreCase{"an intact set",
                    {kRead[0][0], kRead[0][1], kRead[0][2], kRead[1][0], kRead[1][1], kRead[1][2], keys(1, 2),
                     files(1, 2), kPasses, kRestored},
                    Outcome::Success,
                    "Restored from share folders 1 and 2:\nC:\\Users\\ann\\Documents\\Vesk1_report_pdf\n"
                    "C:\\Users\\ann\\Documents\\Vesk2_report_pdf"},
        // A set that lives together: a share folder not there beside the
        // others is missing.
        RestoreCase{"share folder 1 missing beside the others",
                    {kNotRead[0][0], kRead[0][1], kBeside[0], kNotRead[1][0], kRead[1][1], kBeside[1], keys(2, 3),
                     files(2, 3), kPasses, kRestored},
                    Outcome::Warning,
                    "Restored from share folders 2 and 3:\nC:\\Users\\ann\\Documents\\Vesk2_report_pdf\n"
                    "C:\\Users\\ann\\Documents\\Vesk3_report_pdf\nShare folder 1 is missing or cannot be read: "
                    "C:\\Users\\ann\\Documents\\Vesk1_report_pdf" + kMend},
        // A set kept apart (share 3 on another drive): the share folder not
        // among the places given was not looked for where it is, and is not
        // missing; it was not needed.
        RestoreCase{"share folder 1 of a set kept apart not given",
                    {kNotRead[0][0], kRead[0][1], kRead[0][2], kNotRead[1][0], kRead[1][1], kRead[1][2], keys(2, 3),
                     files(2, 3), kPasses, kRestored},
                    Outcome::Success,
                    "Restored from share folders 2 and 3:\nC:\\Users\\ann\\Documents\\Vesk2_report_pdf\nE:\\kept\n"
                    "Share folder 1 was not needed."},
        // The tool tries the pairs 1-2, 2-3, 3-1. File pairs 1-2 and 2-3 fail
        // under the key pair that passes, 3-1 passes: the file share outside
        // it is at fault.
        RestoreCase{"file share 2 damaged",
                    {kRead[0][0], kRead[0][1], kRead[0][2], kRead[1][0], kRead[1][1], kRead[1][2], keys(1, 2),
                     files(1, 2), u"EncryptedFileHash mismatch!", files(2, 3), u"EncryptedFileHash mismatch!",
                     files(3, 1), kPasses, kRestored},
                    Outcome::Warning,
                    "Restored from share folders 1, 2 and 3:\nC:\\Users\\ann\\Documents\\Vesk1_report_pdf\n"
                    "C:\\Users\\ann\\Documents\\Vesk2_report_pdf\nE:\\kept\nThe file share of share folder 2 is damaged: C:\\Users\\ann\\Documents\\Vesk2_report_pdf\\"
                    "F210_report.pdf" + kMend},
        // Every file pair fails under key pairs 1-2 and 2-3, and the first
        // passes under 3-1: key share 2 is at fault, not the file shares;
        // share 3 was read from elsewhere.
        RestoreCase{"key share 2 damaged",
                    {kRead[0][0], kRead[0][1], kRead[0][2], kRead[1][0], kRead[1][1], kRead[1][2], keys(1, 2),
                     files(1, 2), u"EncryptedFileHash mismatch!", files(2, 3), u"EncryptedFileHash mismatch!",
                     files(3, 1), u"EncryptedFileHash mismatch!", keys(2, 3), files(1, 2), u"Decrypt failure: x",
                     files(2, 3), u"EncryptedFileHash mismatch!", files(3, 1), u"EncryptedFileHash mismatch!",
                     keys(3, 1), files(1, 2), kPasses, kRestored},
                    Outcome::Warning,
                    "Restored from share folders 1, 2 and 3:\nC:\\Users\\ann\\Documents\\Vesk1_report_pdf\n"
                    "C:\\Users\\ann\\Documents\\Vesk2_report_pdf\nE:\\kept\nThe key share of share folder 2 is damaged: C:\\Users\\ann\\Documents\\Vesk2_report_pdf\\"
                    "S210_report.pdf" + kMend},
        // Refused pairs count as tried; a share read elsewhere is named where
        // it was read.
        RestoreCase{"key share 3 refused, file share 3 missing",
                    {kRead[0][0], kRead[0][1], kRead[0][2], kRead[1][0], kRead[1][1], kNotRead[1][2],
                     u"Could not combine Key Share 1 and Key Share 2", u"Could not combine Key Share 2 and Key Share 3",
                     keys(3, 1), files(1, 2), kPasses, kRestored},
                    Outcome::Warning,
                    "Restored from share folders 1, 2 and 3:\nC:\\Users\\ann\\Documents\\Vesk1_report_pdf\n"
                    "C:\\Users\\ann\\Documents\\Vesk2_report_pdf\nE:\\kept\nThe key share of share folder 2 is damaged: C:\\Users\\ann\\Documents\\Vesk2_report_pdf\\"
                    "S210_report.pdf\nThe file share of share folder 3 is missing or cannot be read: "
                    "E:\\kept\\F310_report.pdf" + kMend},
        // Share 3 was there but never needed: nothing is known against it.
        RestoreCase{"a share never tried is not judged",
                    {kRead[0][0], kRead[0][1], kRead[0][2], kRead[1][0], kRead[1][1], kRead[1][2], keys(1, 2),
                     files(1, 2), kPasses, kRestored},
                    Outcome::Success,
                    "Restored from share folders 1 and 2:\nC:\\Users\\ann\\Documents\\Vesk1_report_pdf\n"
                    "C:\\Users\\ann\\Documents\\Vesk2_report_pdf"}),
    [](const ::testing::TestParamInfo<RestoreCase>& row) { return "case" + std::to_string(row.index); });

// A restore that read shares and failed says in plain words which share
// folders it found and where, which it did not, what that means and what to
// do; the tool's own sentence comes last, as a detail. Where a share folder
// was not found whole, another one is the way forward: the picker is offered.
struct FailedRestore {
    const char* what;
    // Never empty: the last line is also handed over as the tool's last word, and taking the last
    // element of an empty list is undefined.
    std::vector<std::u16string> lines;
    // The body without its heading. It runs in a fixed order: the three share folders by number,
    // what that means together, what to do, and the tool's own sentence.
    std::string text;
    // True when at least one of the three share folders was not found whole, whatever is wrong
    // with the others.
    bool offersAnotherShare;
};

class FailedRestoreTest : public ::testing::TestWithParam<FailedRestore> {};

// The exit code is 23 in each row, so the four different texts come from the lines alone. The
// share folder chosen is number 1 even in the row where that one is not found.
TEST_P(FailedRestoreTest, SaysWhatWasFoundWhatItMeansAndWhatToDo) {
    const FailedRestore& c = GetParam();
    // The tool's last line goes in twice, as part of the report and as its last word. The first
    // use feeds the findings, the second the Details sentence at the end.
    const keelwin::RunEnd end =
        keelwin::RestoreEnd(23, reportOf(c.lines), c.lines.back(), u"report.pdf", u"Vesk1_report_pdf", kFolder);
    EXPECT_EQ(end.outcome, Outcome::Failure);
    EXPECT_EQ(end.box.severity, Severity::Error);
    EXPECT_EQ(end.box.heading, u"report.pdf could not be restored");
    EXPECT_EQ(Narrow(end.box.body), c.text) << c.what;
    EXPECT_EQ(end.box.offersAnotherShare, c.offersAnotherShare) << c.what;
    // No file was written, so there is no folder worth opening, although the body may name folders
    // that were found.
    EXPECT_TRUE(end.box.openFolder.empty());
}

// What can be concluded depends on how many folders were whole. With two found and their pair
// failing, one of them is damaged, but nothing tells which, so the box says "one of them". With
// three found and no pair passing, at least two must be damaged, since a single bad folder would
// leave the pair of the other two to work. In the row with key share 2 unread, folder 2 is left
// out of the pair that is blamed, although its file share was read and tried.
INSTANTIATE_TEST_SUITE_P(
    Restores, FailedRestoreTest,
    ::testing::Values(
        // Share folder 3 moved away, file share 2 damaged: two found, and
        // together they do not give the file back.
        FailedRestore{"two found, one damaged, the third elsewhere",
                      {kRead[0][0], kRead[0][1], kNotRead[0][2], kRead[1][0], kRead[1][1], kNotRead[1][2], keys(1, 2),
                       files(1, 2), u"EncryptedFileHash mismatch!"},
                      "Share folder 1 was found: C:\\Users\\ann\\Documents\\Vesk1_report_pdf\n"
                      "Share folder 2 was found: C:\\Users\\ann\\Documents\\Vesk2_report_pdf\n"
                      "Share folder 3 was not found: C:\\Users\\ann\\Documents\\Vesk3_report_pdf\n"
                      "Share folders 1 and 2 do not give back report.pdf together: a share in one of them is "
                      "damaged.\nFind share folder 3 (Vesk3_report_pdf), on another drive or in a backup for example, "
                      "and choose Find another share folder?: any two intact share folders restore report.pdf.\n"
                      "Details: the share tool said: EncryptedFileHash mismatch!",
                      true},
        // The tool stops once too few key shares are read: the file shares
        // it never came to say nothing against share folder 2.
        FailedRestore{"one found",
                      {kNotRead[0][0], kRead[0][1], kNotRead[0][2],
                       u"At Least Two Key Shares are required to re-generate original file"},
                      "Share folder 1 was not found: C:\\Users\\ann\\Documents\\Vesk1_report_pdf\n"
                      "Share folder 2 was found: C:\\Users\\ann\\Documents\\Vesk2_report_pdf\n"
                      "Share folder 3 was not found: C:\\Users\\ann\\Documents\\Vesk3_report_pdf\n"
                      "Two share folders are needed to restore report.pdf, and fewer were found whole.\n"
                      "Find share folder 1 (Vesk1_report_pdf) or share folder 3 (Vesk3_report_pdf), on another drive "
                      "or in a backup for example, and choose Find another share folder?: any two intact share "
                      "folders restore report.pdf.\nDetails: the share tool said: At Least Two Key Shares are "
                      "required to re-generate original file",
                      true},
        // A share folder with only one of its two shares counts as not
        // found whole, and is named where the other share was.
        FailedRestore{"a share folder without its key share",
                      {kRead[0][0], kNotRead[0][1], kRead[0][2], kRead[1][0], kRead[1][1], kRead[1][2], keys(3, 1),
                       files(1, 2), u"EncryptedFileHash mismatch!", files(2, 3), u"EncryptedFileHash mismatch!",
                       files(3, 1), u"EncryptedFileHash mismatch!"},
                      "Share folder 1 was found: C:\\Users\\ann\\Documents\\Vesk1_report_pdf\n"
                      "Share folder 2 was found, but its key share could not be read: "
                      "C:\\Users\\ann\\Documents\\Vesk2_report_pdf\n"
                      "Share folder 3 was found: E:\\kept\n"
                      "Share folders 1 and 3 do not give back report.pdf together: a share in one of them is "
                      "damaged.\nFind share folder 2 (Vesk2_report_pdf), on another drive or in a backup for example, "
                      "and choose Find another share folder?: any two intact share folders restore report.pdf.\n"
                      "Details: the share tool said: EncryptedFileHash mismatch!",
                      true},
        // All three there and no pair passes: no other share folder of this
        // set would help, so none is asked for.
        FailedRestore{"all three found, none passes",
                      {kRead[0][0], kRead[0][1], kRead[0][2], kRead[1][0], kRead[1][1], kRead[1][2], keys(1, 2),
                       files(1, 2), u"EncryptedFileHash mismatch!", files(2, 3), u"EncryptedFileHash mismatch!",
                       files(3, 1), u"EncryptedFileHash mismatch!"},
                      "Share folder 1 was found: C:\\Users\\ann\\Documents\\Vesk1_report_pdf\n"
                      "Share folder 2 was found: C:\\Users\\ann\\Documents\\Vesk2_report_pdf\n"
                      "Share folder 3 was found: E:\\kept\n"
                      "No two of the three share folders give back report.pdf: at least two of them are damaged.\n"
                      "Look for other copies of the share folders: any two intact ones restore report.pdf.\n"
                      "Details: the share tool said: EncryptedFileHash mismatch!",
                      false}),
    [](const ::testing::TestParamInfo<FailedRestore>& row) { return "case" + std::to_string(row.index); });

// Two things a restore takes from elsewhere than its arguments: the name of the file written, and,
// when the tool told nothing of the shares, the advice on which folders to bring together.
TEST(OutcomeBoxes, ARestoreNamesTheFileTheToolWroteAndAFailureGivesTheToolsWord) {
    const auto report = reportOf({keys(1, 2), files(1, 2), kPasses,
                                  u"Re-created the original file successfully: my_notes.txt"});
    // The name passed in is my.notes.txt, while the tool says that it wrote my_notes.txt. The
    // tool's line must win, or the box would send the user to a file that is not there.
    const keelwin::RunEnd restored = keelwin::RestoreEnd(0, report, u"Great!", u"my.notes.txt", u"Vesk1_my_notes_txt",
                                                         u"D:\\");
    EXPECT_EQ(restored.box.heading, u"my_notes.txt is restored");
    // Only the start of the body is compared, because this report has no lines on where the shares
    // were read. The folder is a drive's root, so this also shows that its backslash is not
    // doubled.
    EXPECT_TRUE(restored.box.body.starts_with(u"D:\\my_notes.txt\n"));

    // The same last word as in the failed restores above, but with no line on any share. The box
    // then has no findings to list and falls back to a short text: the tool's sentence first,
    // without the word Details, and the names of all three share folders, worked out from the one
    // that was chosen.
    const keelwin::RunEnd failed = keelwin::RestoreEnd(
        23, reportOf({}), u"At Least Two Key Shares are required to re-generate original file", u"notes.txt",
        u"Vesk2_notes_txt", kFolder);
    EXPECT_EQ(failed.outcome, Outcome::Failure);
    EXPECT_EQ(failed.words, u"notes.txt could not be restored");
    EXPECT_EQ(Narrow(keelwin::TextOf(failed.box)),
              "notes.txt could not be restored\nThe share tool said: At Least Two Key Shares are required to "
              "re-generate original file\nPut at least two of the share folders Vesk1_notes_txt, Vesk2_notes_txt, "
              "Vesk3_notes_txt side by side in one folder and choose one of them");
    EXPECT_TRUE(failed.box.openFolder.empty());
}

// Into a folder the user chose: the file's path there, the share folders
// where they were found, and that folder to open.
TEST(OutcomeBoxes, ARestoreIntoAChosenFolderNamesTheFileThere) {
    const auto report = reportOf({kRead[0][0], kRead[0][1], kRead[0][2], kRead[1][0], kRead[1][1], kRead[1][2],
                                  keys(1, 2), files(1, 2), kPasses,
                                  u"Re-created the original file successfully: D:\\safe/report.pdf"});
    // The last argument is the folder chosen for the file; the tests above leave it out and get
    // the set's own folder instead. Share 3 was read from E:\kept but is not listed below, because
    // pair 1-2 was enough.
    const keelwin::RunEnd end =
        keelwin::RestoreEnd(0, report, u"Great!", u"report.pdf", u"Vesk1_report_pdf", u"E:\\", u"D:\\safe");
    EXPECT_EQ(end.box.heading, u"report.pdf is restored");
    EXPECT_EQ(Narrow(end.box.body), "D:\\safe\\report.pdf\nRestored from share folders 1 and 2:\n"
                                    "E:\\Vesk1_report_pdf\nE:\\Vesk2_report_pdf");
    // The folder to open follows the restored file, not the share folders in E:\.
    EXPECT_EQ(end.box.openFolder, u"D:\\safe");
}

// An update's end: the share folders by their own names (the tool made the
// new set under marked ones), what changed in them, and, after a failure,
// what the disk says stays.
TEST(OutcomeBoxes, AnUpdateSaysTheShareFoldersHoldTheNewVersionOrWhatStays) {
    // These names end in .new, the mark of a set not yet in place. By the time the box is shown
    // the folders have their own names again, so the paths expected below have no such ending;
    // showing it would name folders that no longer exist.
    const auto made = reportOf({u"Created Share Folder 1 successfully: Vesk1_report_pdf.new",
                                u"Created Share Folder 2 successfully: Vesk2_report_pdf.new",
                                u"Created Share Folder 3 successfully: Vesk3_report_pdf.new"});
    // The empty list means that the set lies beside the file, and false that no folder is left
    // under a marked name. With no places given, the box asks for the folders to be moved apart.
    const keelwin::RunEnd beside = keelwin::UpdateEnd(0, made, u"Great!", u"report.pdf", kFolder, {}, false);
    EXPECT_EQ(beside.outcome, Outcome::Success);
    EXPECT_EQ(beside.words, u"report.pdf is protected again");
    EXPECT_EQ(Narrow(keelwin::TextOf(beside.box)),
              "report.pdf is protected again\nIts three share folders now hold report.pdf as it is now, and every "
              "pair of them was checked to restore it:\nC:\\Users\\ann\\Documents\\Vesk1_report_pdf\n"
              "C:\\Users\\ann\\Documents\\Vesk2_report_pdf\nC:\\Users\\ann\\Documents\\Vesk3_report_pdf\nThe earlier "
              "shares are gone: these share folders no longer restore the earlier version.\nMove them to three "
              "different places: kept side by side, one lost drive loses them all.");
    EXPECT_EQ(beside.box.openFolder, kFolder);

    const keelwin::RunEnd placed = keelwin::UpdateEnd(0, made, u"Great!", u"report.pdf", kFolder,
                                                      {kFolder, u"E:\\", u"F:\\keep"}, false);
    EXPECT_NE(placed.box.body.find(u"to restore it:\nC:\\Users\\ann\\Documents\\Vesk1_report_pdf\nE:\\Vesk2_report_pdf\n"
                                   u"F:\\keep\\Vesk3_report_pdf\nThe earlier shares are gone"),
              std::u16string::npos)
        << Narrow(placed.box.body);
    // Folders that already lie apart get another closing sentence than those beside the file: they
    // are to stay where they are.
    EXPECT_TRUE(placed.box.body.ends_with(u"\nKeep them in these places, apart, as before.")) << Narrow(placed.box.body);
    // A box has one main folder to open and a list of further ones. The first place goes into
    // openFolder and the others into moreFolders, in their order, so that none is opened twice.
    EXPECT_EQ(placed.box.openFolder, kFolder);
    EXPECT_EQ(placed.box.moreFolders, (std::vector<std::u16string>{u"E:\\", u"F:\\keep"}));
    // Two places one folder (taken all the same when the places window
    // asked): they are not apart, and the box says what that means.
    const keelwin::RunEnd together = keelwin::UpdateEnd(0, made, u"Great!", u"report.pdf", kFolder,
                                                        {u"E:\\", u"F:\\keep", u"e:\\"}, false);
    EXPECT_TRUE(together.box.body.ends_with(u"\nShare folders 1 and 3 are in one folder, E:\\: whoever has it has two "
                                            u"shares of report.pdf, enough to restore it. Move them to places of their "
                                            u"own."))
        << Narrow(together.box.body);

    struct Failed {
        unsigned long exitCode;
        // What was seen on the disk after the failure, not what the tool said. False lets the box
        // promise that the earlier protection still stands; true means that some folders carry
        // marked names, and the box then explains how to finish or undo the replacement.
        bool replacementLeft;
        std::u16string said;
        std::string body;
    };
    // The first row has its own sentence for exit code 20: in an update the folders exist already,
    // so what is in the way is their content. The second and third rows share exit code 21 and
    // differ in both the state of the disk and the message, which changes the opening sentence and
    // the advice.
    const Failed failures[] = {
        {20, false, u"Folder creation failure:  Vesk2_report_pdf/notes.txt is not a share of report.pdf",
         "The earlier protection is as it was: its share folders still restore the earlier version of report.pdf.\n"
         "The earlier share folders are not as a replacement needs them: the details say what is in the way.\n"
         "Details: the share tool said: Folder creation failure:  Vesk2_report_pdf/notes.txt is not a share of "
         "report.pdf"},
        {21, false, u"WriteFile failure:  No space left on device",
         "The earlier protection is as it was: its share folders still restore the earlier version of report.pdf.\n"
         "The new shares could not be written.\nCheck that the drive is connected and has room for three times the "
         "size of report.pdf, or use Protect to three places with Tessaron? to choose other places.\nDetails: the "
         "share tool said: WriteFile failure:  No space left on device"},
        {21, true, u"WriteFile failure:  Access is denied.",
         "The replacement was not finished, and some share folders stand under marked names for now. Protect "
         "report.pdf again (that finishes or undoes the replacement first), or restore it: either finds the marked "
         "share folders, and the earlier or the new version restores.\nThe new shares could not be written.\n"
         "Windows denies access there: ask whoever manages the folder for access, or use Protect to three places "
         "with Tessaron? to choose other places.\nDetails: the share tool said: WriteFile failure:  Access is "
         "denied."},
    };
    for (const Failed& f : failures) {
        // The report of a good run is passed on purpose, Created lines and all. A failed exit code
        // must outweigh them: the bodies expected list no new share folders.
        const keelwin::RunEnd end = keelwin::UpdateEnd(f.exitCode, made, f.said, u"report.pdf", kFolder, {},
                                                       f.replacementLeft);
        EXPECT_EQ(end.outcome, Outcome::Failure);
        EXPECT_EQ(end.box.severity, Severity::Error);
        EXPECT_EQ(end.words, u"The protection of report.pdf could not be replaced");
        // The status line and the box say the same, so the user does not meet two accounts of one
        // failure.
        EXPECT_EQ(end.box.heading, end.words);
        EXPECT_EQ(Narrow(end.box.body), f.body) << f.exitCode;
        EXPECT_TRUE(end.box.openFolder.empty());
    }
}

std::vector<std::u16string> verdicts(const char* states) {
    std::vector<std::u16string> lines;
    for (int i = 0; i < 6; ++i) {
        // Runs through 1, 2, 3 twice, as i % 3 starts again at the fourth letter: i = 4 gives '1'
        // + 1, file share 2.
        const std::u16string n(1, static_cast<char16_t>(u'1' + i % 3));
        const std::u16string state = states[i] == 'I' ? u"is intact" : states[i] == 'M' ? u"is missing" : u"is damaged";
        // The middle piece is made a string first because two literals are only pointers and
        // cannot be added. From there on the sum is a string, and the letters S and F can be
        // appended as they are.
        lines.push_back((i < 3 ? u"Key" : u"File") + std::u16string(u" Share ") + n + u" " + state + u": Vesk" + n +
                        u"_a_pdf/" + (i < 3 ? u"S" : u"F") + n + u"10_a.pdf");
    }
    return lines;
}

// The exit code alone does not settle the words: 23 stands twice, once with verdicts and once
// without. With them the set cannot be restored, without them the check itself did not take place,
// and the box must not claim to know the state of the shares.
TEST(OutcomeBoxes, ACheckEndsInWordsAndAColourThatFollowItsVerdict) {
    const struct {
        unsigned long exitCode;
        // Six letters for verdicts(), or empty for a tool that stopped before it judged any share.
        const char* states;
        // Used twice, as the final line of the report and as the tool's last word, as it would be
        // in a real run.
        std::u16string last;
        Outcome outcome;
        std::u16string words;
    } cases[] = {
        {0, "IIIIII", u"All six shares are intact: any two share folders restore the file", Outcome::Success,
         u"All three share folders of a.pdf are intact"},
        {24, "IIMIIM", u"The file can still be restored", Outcome::Warning,
         u"a.pdf can still be restored, but not every share folder is intact"},
        {23, "DMMDMM", u"The file cannot be restored from these shares", Outcome::Failure,
         u"a.pdf cannot be restored from these share folders"},
        {23, "", u"Folder Name should start with Vesk but it is: x", Outcome::Failure,
         u"The shares of a.pdf could not be checked"},
    };
    for (const auto& c : cases) {
        // The test of the first character keeps the empty string away from verdicts(), which would
        // read past its end.
        std::vector<std::u16string> messages = c.states[0] ? verdicts(c.states) : std::vector<std::u16string>{};
        messages.push_back(c.last);
        const keelwin::RunEnd end = keelwin::CheckEnd(c.exitCode, reportOf(messages), c.last, u"a.pdf");
        EXPECT_EQ(end.outcome, c.outcome) << c.exitCode;
        EXPECT_EQ(end.words, c.words);
        // The box is the check's own text, its first line the heading; a set
        // that can still be restored is offered a repair, and told what it
        // does.
        const keelwin::CheckOutcome text = keelwin::CheckOutcomeText(c.exitCode, reportOf(messages), u"a.pdf", c.last);
        // Only the middle state allows a repair: an intact set needs none, and a set that cannot
        // be restored has too few good shares to rebuild from.
        const bool repairable = c.outcome == Outcome::Warning;
        // Compared with what CheckOutcomeText gives for the same input, not with a literal. This
        // fixes that the box takes that text over unchanged and adds the repair sentence; the
        // wording of the text itself is not checked here.
        EXPECT_EQ(keelwin::TextOf(end.box),
                  text.text + (repairable ? u"\nOr choose Repair: it rebuilds the shares that are not intact from the "
                                            u"intact ones, without restoring a.pdf."
                                          : u""));
        EXPECT_EQ(end.box.severity, text.severity);
        // Offering a repair and offering to find another share folder are separate matters.
        // "DMMDMM" cannot be repaired, but two of its folders were not found, and finding one may
        // help; the last row names no missing share and offers neither.
        EXPECT_EQ(end.box.offersRepair, repairable) << c.exitCode;
        // A share folder not found may be kept elsewhere: another is offered.
        EXPECT_EQ(end.box.offersAnotherShare, std::string_view(c.states).find('M') != std::string_view::npos)
            << c.exitCode;
    }
}

// A protection to three places names the share folders where the tool made
// them, in whatever form it named them, and opens each place; a failure
// says that the places were at fault and names what is left in them.
TEST(OutcomeBoxes, AProtectionToThreePlacesNamesEachFolderWhereItWasMade) {
    // One place for each share, in the order of their numbers. They are a drive's root, a folder,
    // and the file's own folder, so both ways of joining a name occur, and the last is treated
    // like any other place.
    const std::vector<std::u16string> places{u"E:\\", u"F:\\keep", u"C:\\Users\\ann\\Documents"};
    const auto report = reportOf({u"Created Share Folder 1 successfully: E:\\Vesk1_report_pdf",
                                  u"Created Share Folder 2 successfully: F:\\keep/Vesk2_report_pdf",
                                  u"Created Share Folder 3 successfully: C:\\Users\\ann\\Documents\\Vesk3_report_pdf"});
    // kFolder is still passed, but the folders are shown in their places. The tool's second line
    // has a forward slash after the place and the others a backslash; all three must come out
    // alike.
    const keelwin::RunEnd end =
        keelwin::ProtectToPlacesEnd(0, report, u"Great!", u"report.pdf", kFolder, places, {});
    EXPECT_EQ(end.outcome, Outcome::Success);
    EXPECT_EQ(end.box.severity, Severity::Information);
    EXPECT_EQ(Narrow(keelwin::TextOf(end.box)),
              "report.pdf is protected\nIt is encrypted and split into three share folders, one in each place "
              "chosen, and every pair of them was checked to restore it:\nE:\\Vesk1_report_pdf\n"
              "F:\\keep\\Vesk2_report_pdf\nC:\\Users\\ann\\Documents\\Vesk3_report_pdf\nKeep them in these places, "
              "apart: any two of them restore report.pdf, and one alone tells nothing of it.");
    EXPECT_EQ(end.box.openFolder, u"E:\\");
    // The further places keep the order in which they were given, and the first is not repeated
    // among them.
    EXPECT_EQ(end.box.moreFolders, (std::vector<std::u16string>{u"F:\\keep", u"C:\\Users\\ann\\Documents"}));
    EXPECT_FALSE(end.box.offersRepair);

    // Without the tool's words, the folders are named as they were asked for.
    const keelwin::RunEnd quiet = keelwin::ProtectToPlacesEnd(0, reportOf({}), u"", u"report.pdf", kFolder, places, {});
    // With no Created line to go by, the paths are put together from each place and the share
    // folder's name, which is made from report.pdf with its dot turned into an underscore.
    EXPECT_NE(keelwin::TextOf(quiet.box).find(u"\nF:\\keep\\Vesk2_report_pdf\n"), std::u16string::npos);

    // Here the box blames "the places chosen" where a protection beside the file names that one
    // folder. The message matches none of the causes with advice of their own, so the general
    // advice on the drive and its room is given.
    const keelwin::RunEnd refused = keelwin::ProtectToPlacesEnd(
        20, reportOf({}), u"Folder creation failure:  F:\\keep is not a folder", u"report.pdf", kFolder, places, {});
    EXPECT_EQ(refused.outcome, Outcome::Failure);
    EXPECT_EQ(Narrow(keelwin::TextOf(refused.box)),
              "report.pdf could not be protected\nIts share folders could not be made in the places chosen.\nCheck "
              "that the drive is connected and has room for three times the size of report.pdf, or use Protect to "
              "three places with Tessaron? to choose other places.\nNo share folder was left behind, and report.pdf "
              "is unchanged.\nDetails: the share tool said: Folder creation failure:  F:\\keep is not a folder");
    // A folder left behind is handed over with its full path here, since the three places have no
    // folder in common, and it must be shown as it is and not put below kFolder.
    const keelwin::RunEnd failed = keelwin::ProtectToPlacesEnd(
        21, reportOf({}), u"WriteFile failure: disk full", u"report.pdf", kFolder, places, {u"E:\\Vesk1_report_pdf"});
    EXPECT_EQ(Narrow(keelwin::TextOf(failed.box)),
              "report.pdf could not be protected\nIts shares could not be written.\nCheck that the drive is "
              "connected and has room for three times the size of report.pdf, or use Protect to three places with "
              "Tessaron? to choose other places.\nThese share folders were left behind:\nE:\\Vesk1_report_pdf\nDelete "
              "them before you protect report.pdf again.\nDetails: the share tool said: WriteFile failure: disk full");
}

// The tool's last word after a repair that wrote something. The box does not quote it but says the
// same in its own words, kRevoke below, with the file's name in it.
const std::u16string kCannotRevoke =
    u"A repair cannot revoke a share: the share it replaced still restores the file with any one of the others. If "
    u"that share may be in someone else's hands, protect the file again (a new key) and delete the old shares";

// A repair's box names the shares rebuilt (a share folder whose two shares
// were both rebuilt as one), the folders to move, and that a repair cannot
// revoke a share; a failure gets an error box with the tool's word.
struct RepairCase {
    // Also the source of the test's name, with all but letters and digits dropped. Two rows must
    // therefore differ in their letters or digits, not just in spaces or commas.
    const char* what;
    unsigned long exitCode;
    std::vector<std::u16string> messages;  // the last is the tool's last word
    Outcome outcome;
    Severity severity;
    // The whole box, heading included, unlike the rows for protections and restores, which hold
    // the body alone.
    std::string text;
    // Left out, and so empty, in the rows where nothing was rebuilt: there is then no folder to
    // show.
    std::u16string openFolder = {};
};

// Expected after a repair that wrote shares where the tool put them, and not when the user chose
// the place. The four texts from here on each begin with a line break, so that rows can join them
// in any number.
const std::string kMoveBack =
    "\nMove each share folder named here back to its own place, apart from the other two (a share folder that was "
    "lost is made again beside the one the repair started from).";
// Expected only when a Created line says that the share folder was made again as a whole. The old
// folder may then still exist, and with it there would be four where three were meant. Shares
// rebuilt inside a folder that is there do not call for this. The number is fixed at 1, so it fits
// the row for that folder only.
const std::string kOneTooMany =
    "\nShare folder 1 was not found: if it still exists somewhere (on a drive that was not connected, say), it is now "
    "one share folder too many: delete it.";
// The rebuilt share fits the same set as the lost one, so the lost one keeps its worth: together
// with any other share it still restores the file. Only a new protection, with a new key, ends
// that.
const std::string kRevoke =
    "\nA repair cannot revoke a share: a share that was lost or replaced still restores report.pdf with any one of "
    "the others. If it may be in someone else's hands, protect report.pdf again (a new key) and delete the old share "
    "folders.";
// The two texts for a repair that made no folder anew. It has to stand after both of them: strings
// like these are built in the order of their definitions, and an earlier place would join empty
// ones.
const std::string kRevokeAdvice = kMoveBack + kRevoke;

class RepairEndTest : public ::testing::TestWithParam<RepairCase> {};

// Each row's last message serves as the tool's last word, so no row may have an empty list. The
// repair starts from share folder 2, whichever shares turn out to be bad.
TEST_P(RepairEndTest, NamesWhatWasRebuiltAndWhere) {
    const RepairCase& c = GetParam();
    const keelwin::RunEnd end = keelwin::RepairEnd(c.exitCode, reportOf(c.messages), c.messages.back(), u"report.pdf",
                                                   u"Vesk2_report_pdf", kFolder);
    EXPECT_EQ(end.outcome, c.outcome) << c.what;
    EXPECT_EQ(end.box.severity, c.severity) << c.what;
    EXPECT_EQ(Narrow(keelwin::TextOf(end.box)), c.text) << c.what;
    // Status line and heading must match in each row, whether the repair worked, failed or waits
    // for a place.
    EXPECT_EQ(Narrow(end.words), Narrow(end.box.heading)) << c.what;
    EXPECT_EQ(end.box.openFolder, c.openFolder) << c.what;
    // A repair that has just run does not offer itself again, not even after it failed.
    EXPECT_FALSE(end.box.offersRepair) << c.what;
    // Only a repair that needs a place asks for one, and then also offers
    // to find the share folder instead.
    const bool needsPlace = end.box.heading.ends_with(u"not rebuilt");
    // Told by the end of the heading: "was not rebuilt" marks the one row that waits for a place,
    // while "could not be repaired" and "cannot be repaired" end otherwise. Both offers go
    // together, as the folder is either found or made again.
    EXPECT_EQ(end.box.offersRebuildElsewhere, needsPlace) << c.what;
    EXPECT_EQ(end.box.offersAnotherShare, needsPlace) << c.what;
}

// A share folder made again in a place the user chose: the box says so,
// rather than ask for it to be moved back, and that the one not found is
// one too many if it still exists. A repair that found too few to rebuild
// from, with a share folder not found, offers another.
TEST(OutcomeBoxes, ARepairInAPlaceChosenAndOneThatFoundTooFew) {
    // A Created line and the Rebuilt lines for both shares of folder 3. The box makes one entry of
    // the two shares, and the Created line is what brings in the sentence on a folder too many.
    const auto report = reportOf({u"Created Share Folder 3 successfully: T:\\Vesk3_report_pdf",
                                  u"Rebuilt Key Share 3: T:\\Vesk3_report_pdf/S310_report.pdf",
                                  u"Rebuilt File Share 3: T:\\Vesk3_report_pdf/F310_report.pdf", kCannotRevoke});
    const keelwin::RunEnd placed = keelwin::RepairEnd(0, report, kCannotRevoke, u"report.pdf", u"Vesk2_report_pdf",
                                                      u"V:\\", {}, true);
    EXPECT_EQ(Narrow(keelwin::TextOf(placed.box)),
              "The shares of report.pdf are repaired\nThese shares were rebuilt from the intact ones, and every pair of "
              "shares was checked to restore report.pdf:\nShare folder 3 (its key share and its file share): "
              "T:\\Vesk3_report_pdf\nThe share folder made again is in the place chosen, apart from the others.\nShare "
              "folder 3 was not found: if it still exists somewhere (on a drive that was not connected, say), it is now "
              "one share folder too many: delete it." + kRevoke);
    // The folder to open is the one that holds the new share folder, not V:\, where the repair
    // started.
    EXPECT_EQ(placed.box.openFolder, u"T:\\");

    // One key share read and two not: too few to combine a pair. The lines say nothing of file
    // shares, because the tool stops before it comes to them.
    const std::vector<std::u16string> tooFew = {u"Read Key Share 1 from disk successfully: Vesk1_report_pdf/S110_report.pdf",
                                                u"Could not read Key Share 2 from disk: Vesk2_report_pdf/S210_report.pdf",
                                                u"Could not read Key Share 3 from disk: Vesk3_report_pdf/S310_report.pdf",
                                                u"At Least Two Key Shares are required to re-generate original file"};
    // The two "Could not read" lines show that share folders were not found, so looking for
    // another can help. The check after this one has the same exit code without such lines and
    // expects no offer.
    EXPECT_TRUE(keelwin::RepairEnd(23, reportOf(tooFew), tooFew.back(), u"report.pdf", u"Vesk1_report_pdf", kFolder)
                    .box.offersAnotherShare);
    // Nothing told of the shares, nothing to find.
    EXPECT_FALSE(keelwin::RepairEnd(23, reportOf({u"x"}), u"x", u"report.pdf", u"Vesk1_report_pdf", kFolder)
                     .box.offersAnotherShare);
}

// A protection refused because an unfinished one's share folders are in the
// way offers to protect again in their place, and Enter does not take it; a
// run another run's work on the set refused did nothing, and says so.
TEST(OutcomeBoxes, AnUnfinishedProtectionInTheWayAndAnotherRunOnTheSet) {
    const std::u16string said = u"Share folders of a protection of report.pdf that did not finish are in the way: "
                                u"Vesk1_report_pdf, Vesk2_report_pdf";
    // The line that explains the refusal is not the last one. The last word passed below is only
    // the general failure, so the box has to find the explanation among the report's lines; that
    // general word still appears under Details.
    const auto report = reportOf({said, u"Folder creation failure:  File exists"});
    // Both kinds of protection must give the same box, so one loop checks them. The list in braces
    // holds copies of both results until the loop is over, which makes the reference to each of
    // them valid.
    for (const keelwin::RunEnd& end :
         {keelwin::ProtectEnd(20, report, u"Folder creation failure:  File exists", u"report.pdf", kFolder, {}),
          keelwin::ProtectToPlacesEnd(20, report, u"Folder creation failure:  File exists", u"report.pdf", kFolder,
                                      {u"E:\\", u"F:\\", u"G:\\"}, {})}) {
        // A warning although the exit code is 20, which otherwise gives a failure: the user can go
        // on from here by agreeing to replace the unfinished set.
        EXPECT_EQ(end.outcome, Outcome::Warning);
        EXPECT_EQ(Narrow(keelwin::TextOf(end.box)),
                  "An earlier protection of report.pdf did not finish\nIts share folders are in the way, and hold no "
                  "set that restores report.pdf: Vesk1_report_pdf, Vesk2_report_pdf\nProtect again in their place "
                  "replaces them with a new protection of report.pdf as it is now; nothing in them restores the "
                  "file.\nDetails: the share tool said: Folder creation failure:  File exists");
        EXPECT_TRUE(end.box.offersProtectAgain);
        // Protecting again replaces folders on the disk, so it must be chosen with intent, and the
        // default button is the one that leaves them alone.
        EXPECT_TRUE(end.box.cancelByDefault);
        EXPECT_TRUE(keelwin::IsQuestion(end.box));
    }

    // Another run holds the set, so this one did nothing. It is a warning and not a failure, since
    // neither the file nor its shares were touched and trying again later is enough.
    const keelwin::RunEnd busy = keelwin::SetBusyEnd(u"report.pdf", u"Another run is working on the shares of report.pdf");
    EXPECT_EQ(busy.outcome, Outcome::Warning);
    EXPECT_EQ(busy.words, u"Another run is working on report.pdf");
    EXPECT_EQ(Narrow(keelwin::TextOf(busy.box)),
              "Another run is working on report.pdf\nAnother Tessaron window, or the share tool started elsewhere, is "
              "working on the share folders of report.pdf right now, so nothing was done here. Let that run finish, "
              "then try again.\nDetails: the share tool said: Another run is working on the shares of report.pdf");
    // Before the tool ran, there is no word of its.
    EXPECT_FALSE(keelwin::TextOf(keelwin::SetBusyEnd(u"report.pdf").box).ends_with(u"report.pdf"));
    // Called without the tool's word, as before the tool has started, the text must leave out the
    // whole Details sentence and not end in an empty quotation.
    EXPECT_EQ(keelwin::TextOf(keelwin::SetBusyEnd(u"report.pdf").box).find(u"Details"), std::u16string::npos);
}

// Protected to places while an earlier set lies beside the file: the box
// names it and what to do, with the warning icon.
TEST(OutcomeBoxes, AProtectionToPlacesNamesAnEarlierSetBesideTheFile) {
    const std::vector<std::u16string> places{u"E:\\", u"F:\\", u"G:\\"};
    // The last argument lists the share folders of an earlier set, in full. Only numbers 1 and 3
    // are given: those found are named, and no complete set is assumed. Two are enough to matter,
    // as any two restore the earlier version.
    const keelwin::RunEnd end =
        keelwin::ProtectToPlacesEnd(0, reportOf({}), u"Great!", u"report.pdf", kFolder, places, {},
                                    {kFolder + u"\\Vesk1_report_pdf", kFolder + u"\\Vesk3_report_pdf"});
    // The exit code is 0 and the new protection is complete. The warning comes from the older
    // folders alone, because together they undo what keeping the new ones apart achieves.
    EXPECT_EQ(end.outcome, Outcome::Warning);
    EXPECT_EQ(end.box.severity, Severity::Warning);
    // Only the end is compared; the text before it is that of any protection to three places,
    // checked above. The older folders have to come last, as the one thing left for the user to
    // do.
    EXPECT_TRUE(Narrow(end.box.body).ends_with(
        "\nThe share folders of an earlier protection are still beside report.pdf:\nC:\\Users\\ann\\Documents\\"
        "Vesk1_report_pdf\nC:\\Users\\ann\\Documents\\Vesk3_report_pdf\nKept side by side they restore the earlier "
        "version of report.pdf without any of the new ones, to whoever reaches that folder. Delete them, unless that "
        "version is wanted: then restore it first."))
        << Narrow(end.box.body);
}

// A repair keeps the share it replaced beside the rebuilt one: the box
// names each such file with its size, and says when it may go.
TEST(OutcomeBoxes, ARepairNamesTheReplacedSharesItKeptAndWhenTheyMayGo) {
    const auto report = reportOf({u"Rebuilt File Share 2: Vesk2_report_pdf/F210_report.pdf", kCannotRevoke});
    const std::u16string kept = kFolder + u"\\Vesk2_report_pdf\\F210_report.pdf.replaced";
    // Each entry pairs a kept file with its size in bytes. 300u << 20 is 300 times 1,048,576, that
    // is 314,572,800, and is shown as 300 MB, so a megabyte is counted as 2 to the power of 20
    // here. The value still fits into 32 bits.
    const keelwin::RunEnd end = keelwin::RepairEnd(0, report, kCannotRevoke, u"report.pdf", u"Vesk1_report_pdf",
                                                   kFolder, {{kept, 300u << 20}});
    const std::u16string text = keelwin::TextOf(end.box);
    // The file is kept until a check finds the whole set intact. Until then it may be the only
    // copy of a share that belongs to another protection, so the box must not suggest deleting it
    // at once.
    EXPECT_NE(text.find(u"\nThe share it replaced is kept beside it, renamed, in case it belongs to another "
                        u"protection:\n" + kept + u" (300 MB)\nOnce Check with Tessaron says that all three share "
                        u"folders are intact, it may be deleted."),
              std::u16string::npos)
        << Narrow(text);
    // Without such a file nothing is said of one.
    const keelwin::RunEnd none =
        keelwin::RepairEnd(0, report, kCannotRevoke, u"report.pdf", u"Vesk1_report_pdf", kFolder);
    // The same repair without the list. The phrase looked for stands in the sentence about kept
    // files but not in the general text on replaced shares, which is there in both boxes.
    EXPECT_EQ(keelwin::TextOf(none.box).find(u"replaced is kept"), std::u16string::npos);
}


// Exit code 21 stands twice with different ends. With "would be rebuilt in" it is a question of
// where to put a folder, so a warning; with a WriteFile message it is a failure. In the row with
// two single shares the tool speaks of share 3 first and the box of folder 2 first, as it sorts by
// folder; each share is named as a file, since the other half of its folder was not touched. Where
// only one of the two kinds was rebuilt, no folder is called made again.
INSTANTIATE_TEST_SUITE_P(
    Repairs, RepairEndTest,
    ::testing::Values(
        // The share folder was made again whole: the one not found may
        // still exist, one too many.
        RepairCase{"a lost share folder made again",
                   0,
                   {u"Created Share Folder 1 successfully: Vesk1_report_pdf",
                    u"Rebuilt Key Share 1: Vesk1_report_pdf/S110_report.pdf",
                    u"Rebuilt File Share 1: Vesk1_report_pdf/F110_report.pdf", kCannotRevoke},
                   Outcome::Success,
                   Severity::Information,
                   "The shares of report.pdf are repaired\nThese shares were rebuilt from the intact ones, and every "
                   "pair of shares was checked to restore report.pdf:\nShare folder 1 (its key share and its file "
                   "share): C:\\Users\\ann\\Documents\\Vesk1_report_pdf" + kMoveBack + kOneTooMany + kRevoke,
                   kFolder},
        // Both shares of a share folder that is there rebuilt: nothing was
        // lost but their bytes.
        RepairCase{"both shares of a share folder rebuilt in it",
                   0,
                   {u"Rebuilt Key Share 1: Vesk1_report_pdf/S110_report.pdf",
                    u"Rebuilt File Share 1: Vesk1_report_pdf/F110_report.pdf", kCannotRevoke},
                   Outcome::Success,
                   Severity::Information,
                   "The shares of report.pdf are repaired\nThese shares were rebuilt from the intact ones, and every "
                   "pair of shares was checked to restore report.pdf:\nShare folder 1 (its key share and its file "
                   "share): C:\\Users\\ann\\Documents\\Vesk1_report_pdf" + kRevokeAdvice,
                   kFolder},
        // A set kept apart: the share folder that is gone would have gone
        // beside another; nothing was written, and the box asks whether to
        // find it or rebuild it elsewhere.
        RepairCase{"a place needed for a share folder of a set kept apart",
                   21,
                   {u"Share Folder 3 would be rebuilt in E:\\ beside Share Folder 2, which keeps two share folders of "
                    u"the set in one place. Nothing was written; name the place for share folder 3 (repair --to FOLDER, or "
                    u"VESKREPAIRTO)"},
                   Outcome::Warning,
                   Severity::Warning,
                   "Share folder 3 of report.pdf was not rebuilt\nIt was not among the share folders found.\nShare "
                   "folder 3 would have been made again in E:\\, beside share folder 2: whoever has that drive would "
                   "have two shares of report.pdf, enough to restore it.\nNothing was written. If share folder 3 is "
                   "kept elsewhere (on another drive, say), choose Find another share folder?: the repair then checks "
                   "it with the others. If it is lost, choose Rebuild elsewhere? and a place apart from the other share "
                   "folders.\nDetails: the share tool said: Share Folder 3 would be rebuilt in E:\\ beside Share "
                   "Folder 2, which keeps two share folders of the set in one place. Nothing was written; name the "
                   "place for share folder 3 (repair --to FOLDER, or VESKREPAIRTO)"},
        RepairCase{"one file share in a further folder, one key share here",
                   0,
                   {u"Rebuilt File Share 3: E:\\old/F310_report.pdf",
                    u"Rebuilt Key Share 2: Vesk2_report_pdf/S210_report.pdf", kCannotRevoke},
                   Outcome::Success,
                   Severity::Information,
                   "The shares of report.pdf are repaired\nThese shares were rebuilt from the intact ones, and every "
                   "pair of shares was checked to restore report.pdf:\nThe key share of share folder 2: "
                   "C:\\Users\\ann\\Documents\\Vesk2_report_pdf\\S210_report.pdf\nThe file share of share folder 3: "
                   "E:\\old\\F310_report.pdf" + kRevokeAdvice,
                   kFolder},
        RepairCase{"nothing to repair",
                   0,
                   {u"All six shares are intact: nothing to repair"},
                   Outcome::Success,
                   Severity::Information,
                   "All three share folders of report.pdf are intact\nThere was nothing to repair, and nothing was "
                   "written."},
        RepairCase{"two shares of a kind bad",
                   23,
                   {u"The file cannot be restored from these shares: nothing can be repaired"},
                   Outcome::Failure,
                   Severity::Error,
                   "report.pdf cannot be repaired\nFewer than two intact shares of a kind were found, so nothing can "
                   "be rebuilt, and nothing was written.\nThe share tool said: The file cannot be restored from these "
                   "shares: nothing can be repaired\nLook for other copies of the share folders: any two intact ones "
                   "restore the file."},
        RepairCase{"a failed write",
                   21,
                   {u"WriteFile failure: No space left on device"},
                   Outcome::Failure,
                   Severity::Error,
                   "report.pdf could not be repaired\nA rebuilt share could not be written; no share was left "
                   "half-written.\nThe share tool said: WriteFile failure: No space left on device"},
        RepairCase{"a failed verification",
                   22,
                   {u"Could not combine File Share 1 and File Share 3"},
                   Outcome::Failure,
                   Severity::Error,
                   "report.pdf could not be repaired\nThe repaired shares did not pass the check of every pair.\nThe "
                   "share tool said: Could not combine File Share 1 and File Share 3\nCheck with Tessaron tells which "
                   "shares are intact now."}),
    [](const ::testing::TestParamInfo<RepairCase>& row) {
        // The rows are named by their descriptions and not by number, so a failed test tells its
        // case at once. "nothing to repair" becomes "nothingtorepair"; the names must be made of
        // letters, digits or underscores and differ from each other.
        std::string name;
        // Runs to the terminating zero. The cast to unsigned char matters: isalnum is undefined
        // for negative values, which a plain char can have for characters outside ASCII.
        for (const char* p = row.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

// The user stopped the run, so there is no exit code to judge and the result is a box alone,
// without an outcome or words for the status line.
TEST(OutcomeBoxes, AStoppedProtectionThatLeftFoldersNamesThem) {
    // Folders 1 and 3 are left and folder 2 is not: the box lists just those handed over. They may
    // be usable, but the check of every pair did not finish, which is why it offers deleting or
    // checking them and does not call them a protection.
    const keelwin::Box box = keelwin::StoppedBox(u"report.pdf", kFolder, {u"Vesk1_report_pdf", u"Vesk3_report_pdf"});
    EXPECT_EQ(box.severity, Severity::Warning);
    EXPECT_EQ(Narrow(keelwin::TextOf(box)),
              "Protecting report.pdf was stopped\nIts shares had been written, so these share folders stay, though "
              "not every pair of them was checked:\nC:\\Users\\ann\\Documents\\Vesk1_report_pdf\n"
              "C:\\Users\\ann\\Documents\\Vesk3_report_pdf\nDelete them, or check them with Check with Tessaron.");
    // The folder can be opened here, unlike after a failed protection, as the next step is to
    // delete or check what lies in it.
    EXPECT_EQ(box.openFolder, kFolder);
}

}  // namespace
