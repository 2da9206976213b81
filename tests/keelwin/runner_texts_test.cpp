// What the front-end says beside the share tool's lines: its questions, and
// the advice that follows the fixed first line of a failure.
#include "RunnerTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RunnerTexts, Questions) {
    EXPECT_EQ(keelwin::StopQuestion(false, u"report.pdf"), u"Tessaron is still protecting report.pdf. Stop it?");
    EXPECT_EQ(keelwin::StopQuestion(true, u"Gr\u00f6\u00dfe.pdf"), u"Tessaron is still restoring Gr\u00f6\u00dfe.pdf. Stop it?");
    EXPECT_EQ(keelwin::ReplaceQuestion(u"report.pdf", u"12/15/2026 09:41"),
              u"report.pdf already exists in this folder (changed 12/15/2026 09:41). Replace it with the protected "
              u"version?");
    EXPECT_EQ(keelwin::ShareFolderExists(u"Vesk2_report_pdf"),
              u"Vesk2_report_pdf already exists: move or delete the share folders of the earlier protection first");
}

struct FailureCase {
    const char* what;
    std::u16string lastMessage, shareFolder, text;
};

class FailureTextTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureTextTest, KeepsTheFixedFirstLine) {
    EXPECT_EQ(keelwin::FailureText(GetParam().lastMessage, GetParam().shareFolder), GetParam().text) << GetParam().what;
}

const std::u16string kTooFewKeys = u"At Least Two Key Shares are required to re-generate original file";
const std::u16string kTooFewFiles = u"At Least Two File Shares are required to re-generate original file";
const std::u16string kPutTogether =
    u"Put at least two of the share folders Vesk1_report_pdf, Vesk2_report_pdf, Vesk3_report_pdf side by side in one "
    u"folder and choose one of them";

INSTANTIATE_TEST_SUITE_P(
    Runs, FailureTextTest,
    ::testing::Values(
        FailureCase{"the tool said nothing", u"", u"", u"Completed with errors."},
        FailureCase{"the tool's last message follows", u"Folder creation failure:  Access is denied.", u"",
                    u"Completed with errors.\nFolder creation failure:  Access is denied."},
        FailureCase{"too few key shares", kTooFewKeys, u"Vesk2_report_pdf",
                    u"Completed with errors.\n" + kTooFewKeys + u"\n" + kPutTogether},
        FailureCase{"too few file shares, chosen from another folder of the set", kTooFewFiles, u"Vesk3_report_pdf",
                    u"Completed with errors.\n" + kTooFewFiles + u"\n" + kPutTogether},
        FailureCase{"the folders keep the chosen folder's part after its first _", kTooFewKeys, u"Vesk_my_notes_txt",
                    u"Completed with errors.\n" + kTooFewKeys +
                        u"\nPut at least two of the share folders Vesk1_my_notes_txt, Vesk2_my_notes_txt, "
                        u"Vesk3_my_notes_txt side by side in one folder and choose one of them"},
        FailureCase{"other failures of a restore get no advice", u"EncryptedFileHash mismatch!", u"Vesk2_report_pdf",
                    u"Completed with errors.\nEncryptedFileHash mismatch!"}));

}  // namespace
