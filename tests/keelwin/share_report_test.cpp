// What the front-end learns from the share tool's lines about the shares of
// a run: too few found (then it asks for another share folder), and a
// check's verdict on each share, for the default set's three shares and a
// set of more.
#include "logic/ShareReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using keelwin::ShareReport;
using keelwin::ShareState;

ShareReport reportOf(const std::vector<std::u16string>& messages,
                     const share_set::Shape& shape = share_set::kDefaultShape) {
    ShareReport report(shape);
    for (const std::u16string& m : messages) report.Take(m);
    return report;
}

struct FoundCase {
    const char* what;
    std::vector<std::u16string> messages;
    bool tooFew;
    share_set::Shape shape = share_set::kDefaultShape;
};

class TooFewTest : public ::testing::TestWithParam<FoundCase> {};

TEST_P(TooFewTest, CountsTheSharesThatCouldNotBeRead) {
    EXPECT_EQ(reportOf(GetParam().messages, GetParam().shape).TooFewFound(), GetParam().tooFew) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Reads, TooFewTest,
    ::testing::Values(
        FoundCase{"a restore with one key share",
                  {u"Could not read Key Share 1 from disk: Vesk1_a_pdf/S110_a.pdf",
                   u"Read Key Share 2 from disk successfully: Vesk2_a_pdf/S210_a.pdf",
                   u"Could not read Key Share 3 from disk: Vesk3_a_pdf/S310_a.pdf",
                   u"At Least Two Key Shares are required to re-generate original file"},
                  true},
        FoundCase{"two key shares, one file share",
                  {u"Read Key Share 1 from disk successfully: E:\\x/S110_a.pdf",
                   u"Read Key Share 2 from disk successfully: Vesk2_a_pdf/S210_a.pdf",
                   u"Could not read Key Share 3 from disk: Vesk3_a_pdf/S310_a.pdf",
                   u"Could not read File Share 1 from disk: Vesk1_a_pdf/F110_a.pdf",
                   u"Read File Share 2 from disk successfully: Vesk2_a_pdf/F210_a.pdf",
                   u"Could not read File Share 3 from disk: Vesk3_a_pdf/F310_a.pdf"},
                  true},
        FoundCase{"one of each kind missing",
                  {u"Could not read Key Share 3 from disk: Vesk3_a_pdf/S310_a.pdf",
                   u"Could not read File Share 3 from disk: Vesk3_a_pdf/F310_a.pdf"},
                  false},
        FoundCase{"a name folder that is no share set", {u"Folder Name should start with Vesk but it is: x"}, false},
        FoundCase{"words that only look alike",
                  {u"Could not read Key Share 4 from disk: x", u"Could not read Key Share 1 from the net: x",
                   u"Could not read Key Share 2 from disk: Vesk2_a_pdf/S210_a.pdf"},
                  false},
        FoundCase{"three of twelve needing ten: the set can spare two",
                  {u"Could not read File Share 11 from disk: a", u"Could not read File Share 2 from disk: b",
                   u"Could not read File Share 12 from disk: c"},
                  true,
                  {12, 10}},
        FoundCase{"two of twelve needing ten",
                  {u"Could not read File Share 11 from disk: a", u"Could not read File Share 12 from disk: c",
                   u"Could not read File Share 13 from disk: no such share"},
                  false,
                  {12, 10}}));

// A share's number is read whole, as the tool writes it, up to the shares of
// the set's shape; anything else names no share.
TEST(ShareReport, ReadsShareNumbersOfAnyLength) {
    const share_set::Shape twelve{12, 3};
    const ShareReport report = reportOf({u"Read Key Share 12 from disk successfully: Vesk12_a_pdf/S1210_a.pdf",
                                         u"Read File Share 10 from disk successfully: Vesk10_a_pdf/F1010_a.pdf",
                                         u"Read File Share 13 from disk successfully: no such share",
                                         u"Read File Share 01 from disk successfully: not as the tool writes 1",
                                         u"Created Share Folder 11 successfully: Vesk11_a_pdf",
                                         u"Key Share 10 duplicates Key Share 12 (the same x-coordinate): x"},
                                        twelve);
    EXPECT_EQ(report.ReadPath(0, 12), u"Vesk12_a_pdf/S1210_a.pdf");
    EXPECT_EQ(report.ReadPath(1, 10), u"Vesk10_a_pdf/F1010_a.pdf");
    EXPECT_EQ(report.ReadPath(1, 1), u"");
    EXPECT_EQ(report.FoldersMade().size(), 12u);
    EXPECT_EQ(report.FoldersMade()[10], u"Vesk11_a_pdf");
    EXPECT_EQ(report.Key(10).state, ShareState::Duplicate);
    EXPECT_EQ(report.Key(10).duplicateOf, 12);
    // The default set has no share 10.
    EXPECT_FALSE(reportOf({u"Read Key Share 10 from disk successfully: x"}).ToldOfShares());
    // Past the most a set can have, and far past it.
    EXPECT_FALSE(reportOf({u"Read Key Share 256 from disk successfully: x",
                           u"Read Key Share 99999999999999999999 from disk successfully: x"},
                          {share_set::kMaxShares, 2})
                     .ToldOfShares());
}

// Key and File take the share's number from 1 to 3, as the tool prints it, not an index from 0.
TEST(ShareReport, ReadsTheVerdictOnEveryShare) {
    const ShareReport report = reportOf({
        u"Key Share 1 is intact: Vesk1_a_pdf/S110_a.pdf",
        u"Key Share 2 is damaged: F:\\backup/S210_a.pdf",
        u"Key Share 3 is missing: Vesk3_a_pdf/S310_a.pdf",
        u"File Share 1 is intact: Vesk1_a_pdf/F110_a.pdf",
        u"File Share 2 may be intact or damaged (cannot be told apart): F:\\backup/F210_a.pdf",
    });
    // Five of six verdicts are not enough: HasVerdicts turns true only when every key share and
    // file share has one.
    EXPECT_FALSE(report.HasVerdicts()) << "File Share 3 was not told";
    EXPECT_EQ(report.Key(1).state, ShareState::Intact);
    EXPECT_EQ(report.Key(2).state, ShareState::Damaged);
    // The path is everything after the colon that ends the verdict. It has a colon of its own
    // after the drive letter, so cutting at the last colon would lose "F:".
    EXPECT_EQ(report.Key(2).path, u"F:\\backup/S210_a.pdf");
    EXPECT_EQ(report.Key(3).state, ShareState::Missing);
    // The words in brackets belong to this verdict; unlike those of "cannot be read", they are no
    // reason to be kept.
    EXPECT_EQ(report.File(2).state, ShareState::Undecided);
    // Unknown is the state of a share that no line has spoken of.
    EXPECT_EQ(report.File(3).state, ShareState::Unknown);
    const ShareReport whole = reportOf({u"Key Share 1 is intact: a", u"Key Share 2 is intact: b",
                                        u"Key Share 3 is intact: c", u"File Share 1 is intact: d",
                                        u"File Share 2 is intact: e", u"File Share 3 is missing: f"});
    // A missing share has a verdict as well: the set is complete when all six were told, not when
    // all six are good.
    EXPECT_TRUE(whole.HasVerdicts());
    EXPECT_EQ(whole.File(3).path, u"f");

    // Two verdicts with a changing part: the reason in brackets for an unreadable share, and the
    // number of the other share for a duplicate.
    const ShareReport other = reportOf({
        u"Key Share 1 cannot be read (Permission denied): Vesk1_a_pdf/S110_a.pdf",
        u"File Share 3 duplicates File Share 1 (the same x-coordinate): Vesk3_a_pdf/F310_a.pdf",
        u"File Share 2 duplicates File Share 4 (the same x-coordinate): x",
    });
    EXPECT_EQ(other.Key(1).state, ShareState::Unreadable);
    // The reason is kept without its brackets, so that a text can set its own around it.
    EXPECT_EQ(other.Key(1).reason, u"Permission denied");
    EXPECT_EQ(other.Key(1).path, u"Vesk1_a_pdf/S110_a.pdf");
    EXPECT_EQ(other.File(3).state, ShareState::Duplicate);
    // File share 3 repeats file share 1, so the number stored is 1, that of the share it copies,
    // not its own.
    EXPECT_EQ(other.File(3).duplicateOf, 1);
    EXPECT_EQ(other.File(3).path, u"Vesk3_a_pdf/F310_a.pdf");
    EXPECT_EQ(other.File(2).state, ShareState::Unknown) << "there is no share 4";
}

// The last argument is how often the user has been asked already: 0 and 1 allow another question,
// 2 ends it. Failure and too few shares are both required, as the last two lines show by taking
// away one at a time.
TEST(ShareReport, AsksForAnotherFolderAfterAFailureWithTooFewSharesAtMostTwice) {
    const ShareReport tooFew = reportOf({u"Could not read Key Share 1 from disk: a",
                                         u"Could not read Key Share 3 from disk: c"});
    // One unread key share still leaves two, so another folder would not cure this failure.
    const ShareReport enough = reportOf({u"Could not read Key Share 1 from disk: a"});
    EXPECT_TRUE(keelwin::ShouldAskForAnotherShare(true, tooFew, 0));
    EXPECT_TRUE(keelwin::ShouldAskForAnotherShare(true, tooFew, 1));
    EXPECT_FALSE(keelwin::ShouldAskForAnotherShare(true, tooFew, 2));
    EXPECT_FALSE(keelwin::ShouldAskForAnotherShare(false, tooFew, 0));
    EXPECT_FALSE(keelwin::ShouldAskForAnotherShare(true, enough, 0));
}

// The names the tool gave what it made: a split's share folders, a
// restore's file; and the first pairs that gave back the file.
TEST(ShareReport, ReadsWhatTheToolMadeAndThePairsThatPassed) {
    const ShareReport split = reportOf({u"Created Share Folder 1 successfully: Vesk1_my_notes_txt",
                                        u"Created Share Folder 3 successfully: Vesk3_my_notes_txt",
                                        u"Created Share Folder 4 successfully: Vesk4_my_notes_txt"});
    EXPECT_EQ(split.FoldersMade(), (std::vector<std::u16string>{u"Vesk1_my_notes_txt", u"", u"Vesk3_my_notes_txt"}));
    EXPECT_TRUE(split.Restored().empty());

    // The tool names pair 1-3 with its higher number first.
    const ShareReport restore = reportOf({u"Combined Key Share 3 and Key Share 1 successfully",
                                          u"Combined File Share 1 and File Share 2 successfully",
                                          u"EncryptedFileHash mismatch!",
                                          u"Combined File Share 2 and File Share 3 successfully",
                                          u"Verified that Original File can be re-created using 2 shares",
                                          u"Re-created the original file successfully: my_notes.txt"});
    EXPECT_EQ(restore.KeyPairThatPassed(), (keelwin::SharePair{1, 3}));
    EXPECT_EQ(restore.FilePairThatPassed(), (keelwin::SharePair{2, 3}));
    EXPECT_EQ(restore.Restored(), u"my_notes.txt");

    // A check goes on after the first pair that passes: that one is kept.
    const ShareReport check = reportOf({u"Combined Key Share 1 and Key Share 2 successfully",
                                        u"Combined File Share 1 and File Share 2 successfully",
                                        u"Verified that Original File can be re-created using 2 shares",
                                        u"Combined File Share 1 and File Share 3 successfully",
                                        u"Verified that Original File can be re-created using 2 shares"});
    EXPECT_EQ(check.FilePairThatPassed(), (keelwin::SharePair{1, 2}));
    // Nothing passed: no pair, and no note against any share.
    const ShareReport none = reportOf({u"Could not combine Key Share 1 and Key Share 2"});
    EXPECT_EQ(none.KeyPairThatPassed(), (keelwin::SharePair{0, 0}));
    EXPECT_EQ(none.Note(0, 3).state, keelwin::RestoreNote::Fine);
}

// The separator stands only between folders: an empty list gives an empty text and a single folder
// has no semicolon. Spaces and network paths are passed on without quotes.
TEST(ShareReport, FurtherFoldersAreJoinedBySemicolons) {
    EXPECT_EQ(keelwin::JoinShareFolders({}), u"");
    EXPECT_EQ(keelwin::JoinShareFolders({u"E:\\"}), u"E:\\");
    EXPECT_EQ(keelwin::JoinShareFolders({u"E:\\", u"F:\\backup 2026", u"\\\\server\\share"}),
              u"E:\\;F:\\backup 2026;\\\\server\\share");
}

}  // namespace

namespace {

// A repair's last entries: the shares it rebuilt, by kind, number and path
// (a path may hold spaces, colons and the words of the sentence), that it
// found nothing to repair, and that it said a repair cannot revoke a share.
// Its progress entries, which name the same shares in other words, count for
// nothing.
TEST(RepairReport, ReadsTheRebuiltSharesAndTheLastWords) {
    // Only lines that begin "Rebuilt Key Share" or "Rebuilt File Share", then a number from 1 to 3
    // and a colon, count. "Rebuilt File Share 3 written to disk successfully" has other words
    // before its colon; if it counted, file share 3 would be listed twice. "Disk" is no kind of
    // share, and there is no share 4.
    const ShareReport report = reportOf({
        u"File Share 3 is damaged: Vesk3_report_pdf/F310_report.pdf",
        u"Rebuilding File Share 3 from File Share 1 and File Share 2",
        u"Rebuilt File Share 3 written to disk successfully: Vesk3_report_pdf/F310_report.pdf",
        u"Successfully verified all combinations to re-generate the original file",
        u"Rebuilt Key Share 1: E:\\Rebuilt Key Share 2: x/S110_report.pdf",
        u"Rebuilt File Share 3: Vesk3_report_pdf/F310_report.pdf",
        u"Rebuilt Disk Share 2: Vesk2_report_pdf/F210_report.pdf",
        u"Rebuilt File Share 4: Vesk4_report_pdf/F410_report.pdf",
        u"A repair cannot revoke a share: the share it replaced still restores the file with any one of the others. "
        u"If that share may be in someone else's hands, protect the file again (a new key) and delete the old shares",
    });
    // The first number is the kind, 0 for key and 1 for file, the second the share's number. The
    // first path contains "Rebuilt Key Share 2: " itself and must stay whole, without producing an
    // entry for key share 2.
    const std::vector<keelwin::RebuiltShare> expected{{0, 1, u"E:\\Rebuilt Key Share 2: x/S110_report.pdf"},
                                                      {1, 3, u"Vesk3_report_pdf/F310_report.pdf"}};
    EXPECT_EQ(report.Rebuilt(), expected);
    EXPECT_TRUE(report.SaidCannotRevoke());
    EXPECT_FALSE(report.NothingToRepair());
    // A rebuilt share is no verdict of a check's.
    EXPECT_FALSE(report.HasVerdicts());
}

// The sentence about nothing to repair must not be taken for a rebuilt share or for the warning
// about revoking.
TEST(RepairReport, AnIntactSetHasNothingToRepair) {
    const ShareReport intact = reportOf({u"All six shares are intact: nothing to repair"});
    EXPECT_TRUE(intact.NothingToRepair());
    EXPECT_TRUE(intact.Rebuilt().empty());
    EXPECT_FALSE(intact.SaidCannotRevoke());
    // Only the whole sentence counts.
    EXPECT_FALSE(reportOf({u"All six shares are intact"}).NothingToRepair());
    // The opening words of the warning alone are not enough; the test above gives the full message
    // and expects true.
    EXPECT_FALSE(reportOf({u"A repair cannot revoke a share"}).SaidCannotRevoke());
}

// Why the tool refused to work, from its whole sentences: a place a repair
// needs for each share folder it would have made beside another (a place may
// hold the sentence's own words), the folders of an unfinished protection in
// a split's way, another run on the set. A share beyond the set's, or words
// that only look alike, say nothing.
TEST(RefusalReport, ReadsWhyTheToolRefusedToWork) {
    const ShareReport needs = reportOf({
        u"Share Folder 3 would be rebuilt in E:\\beside Share Folder 1 beside Share Folder 2, which keeps two share "
        u"folders of the set in one place. Nothing was written; name the place for share folder 3 (repair --to FOLDER, or "
        u"VESKREPAIRTO)",
        u"Share Folder 4 would be rebuilt in E:\\ beside Share Folder 2, which keeps two share folders of the set in "
        u"one place. Nothing was written; name the place for share folder 4 (repair --to FOLDER, or VESKREPAIRTO)",
        u"Share Folder 1 would be rebuilt in E:\\ beside Share Folder 2",
    });
    EXPECT_EQ(needs.PlacesNeeded(),
              (std::vector<keelwin::PlaceNeeded>{{3, u"E:\\beside Share Folder 1", 2}}));
    EXPECT_TRUE(needs.Unfinished().empty());
    EXPECT_FALSE(needs.SetBusy());

    const ShareReport unfinished = reportOf(
        {u"Share folders of a protection of a.pdf that did not finish are in the way: Vesk1_a_pdf, Vesk2_a_pdf"});
    EXPECT_EQ(unfinished.Unfinished(), u"Vesk1_a_pdf, Vesk2_a_pdf");
    EXPECT_TRUE(unfinished.PlacesNeeded().empty());

    EXPECT_TRUE(reportOf({u"Another run is working on the shares of a.pdf"}).SetBusy());
    EXPECT_FALSE(reportOf({u"Another run is working on a.pdf"}).SetBusy());
}

}  // namespace
