// The share set's names that the front-end works out before it starts the
// share tool: the folders a split makes, the file a restore writes.
#include "logic/ShareNames.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using keelwin::RestoredFileName;
using keelwin::ShareFolderNames;
using share_set::kDefaultShape;
using Names = std::vector<std::u16string>;

TEST(ShareFolderNames, TurnEveryDotIntoAnUnderscore) {
    EXPECT_EQ(ShareFolderNames(kDefaultShape, u"report.pdf"),
              (Names{u"Vesk1_report_pdf", u"Vesk2_report_pdf", u"Vesk3_report_pdf"}));
    EXPECT_EQ(ShareFolderNames(kDefaultShape, u"a.b.c"), (Names{u"Vesk1_a_b_c", u"Vesk2_a_b_c", u"Vesk3_a_b_c"}));
    EXPECT_EQ(ShareFolderNames(kDefaultShape, u"my_notes"),
              (Names{u"Vesk1_my_notes", u"Vesk2_my_notes", u"Vesk3_my_notes"}));
    EXPECT_EQ(ShareFolderNames(kDefaultShape, u"Gr\u00f6\u00dfe.pdf")[1], u"Vesk2_Gr\u00f6\u00dfe_pdf");
    // One folder for each share of the shape, numbered in full.
    const Names twelve = ShareFolderNames({12, 3}, u"report.pdf");
    ASSERT_EQ(twelve.size(), 12u);
    EXPECT_EQ(twelve[11], u"Vesk12_report_pdf");
}

TEST(SetFoldersOf, TakesThePartAfterTheFirstUnderscoreOfAShareFolder) {
    EXPECT_EQ(keelwin::SetFoldersOf(kDefaultShape, u"Vesk2_my_notes_txt"),
              (Names{u"Vesk1_my_notes_txt", u"Vesk2_my_notes_txt", u"Vesk3_my_notes_txt"}));
    EXPECT_EQ(keelwin::SetFoldersOf(kDefaultShape, u"Vesk_a"), (Names{u"Vesk1_a", u"Vesk2_a", u"Vesk3_a"}));
    // What the tool refuses as a share folder names no set.
    EXPECT_EQ(keelwin::SetFoldersOf(kDefaultShape, u"Backup_report_pdf"), std::nullopt);
    EXPECT_EQ(keelwin::SetFoldersOf(kDefaultShape, u"Vesk2"), std::nullopt);
}

TEST(KindOfShareFile, TellsShareFilesByTheirKindsLetter) {
    EXPECT_EQ(keelwin::KindOfShareFile(u"F210_report.pdf"), share_set::Kind::File);
    EXPECT_EQ(keelwin::KindOfShareFile(u"S1210_report.pdf"), share_set::Kind::Key);
    EXPECT_EQ(keelwin::KindOfShareFile(u"report.pdf"), std::nullopt);
    EXPECT_EQ(keelwin::KindOfShareFile(u"f210_report.pdf"), std::nullopt);
}

// A working folder: its share folders and the files in each.
using Disk = std::map<std::u16string, std::set<std::u16string>>;

keelwin::ShareFolderView viewOf(const Disk& disk) {
    keelwin::ShareFolderView view;
    view.holds = [&disk](std::u16string_view folder, std::u16string_view file) {
        const auto it = disk.find(std::u16string(folder));
        return it != disk.end() && it->second.contains(std::u16string(file));
    };
    view.filesIn = [&disk](std::u16string_view folder) {
        const auto it = disk.find(std::u16string(folder));
        return it == disk.end() ? std::vector<std::u16string>{}
                                : std::vector<std::u16string>(it->second.begin(), it->second.end());
    };
    return view;
}

struct RestoreCase {
    const char* what;
    std::u16string folder;
    Disk disk;
    std::optional<std::u16string> restored;
    share_set::Shape shape = kDefaultShape;
};

class RestoredFileNameTest : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(RestoredFileNameTest, NamesTheFileTheToolWillWrite) {
    const RestoreCase& c = GetParam();
    EXPECT_EQ(RestoredFileName(c.shape, c.folder, viewOf(c.disk)), c.restored) << c.what;
}

const Disk kReportSet = {{u"Vesk1_report_pdf", {u"F110_report.pdf", u"S110_report.pdf"}},
                         {u"Vesk2_report_pdf", {u"F210_report.pdf", u"S210_report.pdf"}},
                         {u"Vesk3_report_pdf", {u"F310_report.pdf", u"S310_report.pdf"}}};
const Disk kNotesSet = {{u"Vesk1_my_notes_txt", {u"F110_my_notes.txt", u"S110_my_notes.txt"}},
                        {u"Vesk2_my_notes_txt", {u"F210_my_notes.txt", u"S210_my_notes.txt"}}};

INSTANTIATE_TEST_SUITE_P(
    Folders, RestoredFileNameTest,
    ::testing::Values(
        RestoreCase{"every _ becomes a dot", u"Vesk2_report_pdf", kReportSet, u"report.pdf"},
        RestoreCase{"what stands before the first _ is not looked at", u"Vesk_report_pdf", kReportSet, u"report.pdf"},
        RestoreCase{"no share there at all: the derived name", u"Vesk2_a_b", {}, u"a.b"},
        RestoreCase{"one key share under the derived name is enough",
                    u"Vesk1_my_notes_txt",
                    {{u"Vesk3_my_notes_txt", {u"S310_my.notes.txt"}}, {u"Vesk1_my_notes_txt", {u"F110_my_notes.txt"}}},
                    u"my.notes.txt"},
        RestoreCase{"a name that holds _ itself", u"Vesk2_my_notes_txt", kNotesSet, u"my_notes.txt"},
        RestoreCase{"found in another folder of the set than the one chosen",
                    u"Vesk3_my_notes_txt",
                    {{u"Vesk3_my_notes_txt", {}}, {u"Vesk1_my_notes_txt", {u"S110_my_notes.txt"}}},
                    u"my_notes.txt"},
        RestoreCase{"two candidates: the derived name",
                    u"Vesk1_a_b_c",
                    {{u"Vesk1_a_b_c", {u"S110_a_b.c", u"F110_a.b_c"}}},
                    u"a.b.c"},
        RestoreCase{"the number in the file must be its folder's",
                    u"Vesk1_my_notes",
                    {{u"Vesk1_my_notes", {u"S210_my_notes"}}},
                    u"my.notes"},
        RestoreCase{"a file of another set does not count",
                    u"Vesk1_my_notes",
                    {{u"Vesk1_my_notes", {u"S110_other.txt", u"notes.txt"}}},
                    u"my.notes"},
        RestoreCase{"not a share folder: no Vesk", u"vesk2_report_pdf", kReportSet, std::nullopt},
        RestoreCase{"not a share folder: no _", u"Vesk2", kReportSet, std::nullopt},
        RestoreCase{"share folder 12 of a larger set",
                    u"Vesk1_my_notes_txt",
                    {{u"Vesk12_my_notes_txt", {u"F1210_my_notes.txt"}}},
                    u"my_notes.txt",
                    {12, 3}}));

// A folder chosen in the picker, as the user may choose it: the share
// folder itself, a folder of another name holding share files, the folder
// that holds share folders of the set, or one with no share of it.
TEST(FoldersWithSharesOf, TakesAShareFolderOrTheFolderThatHoldsShareFolders) {
    const Disk disk = {
        {u"E:\\Vesk2_report_pdf", {u"S210_report.pdf", u"F210_report.pdf"}},
        {u"E:\\old backup", {u"F310_report.pdf"}},
        {u"F:\\", {}},
        {u"F:\\Vesk3_report_pdf", {u"S310_report.pdf"}},
        {u"F:\\Vesk1_report_pdf", {u"F110_other.pdf"}},
        {u"G:\\kept", {}},
        {u"G:\\kept\\Vesk1_report_pdf", {u"F110_report.pdf"}},
        {u"G:\\kept\\Vesk2_report_pdf", {u"S210_report.pdf"}},
        {u"H:\\", {u"notes.txt"}},
    };
    const keelwin::ShareFolderView view = viewOf(disk);
    using Folders = std::vector<std::u16string>;
    const auto found = [&](std::u16string_view chosen) {
        return keelwin::FoldersWithSharesOf(kDefaultShape, chosen, u"Vesk1_report_pdf", u"report.pdf", view);
    };
    EXPECT_EQ(found(u"E:\\Vesk2_report_pdf"), Folders{u"E:\\Vesk2_report_pdf"});
    EXPECT_EQ(found(u"E:\\old backup"), Folders{u"E:\\old backup"});
    // A drive's root holding share folders: those of this set that hold a
    // share of it (Vesk1_report_pdf there holds another file's).
    EXPECT_EQ(found(u"F:\\"), Folders{u"F:\\Vesk3_report_pdf"});
    EXPECT_EQ(found(u"G:\\kept"), (Folders{u"G:\\kept\\Vesk1_report_pdf", u"G:\\kept\\Vesk2_report_pdf"}));
    EXPECT_EQ(found(u"H:\\"), Folders{});
    EXPECT_EQ(found(u"Z:\\nowhere"), Folders{});
    // The set's folders keep the part after the first "_" of the folder the
    // run started from; the share files carry the file's own name.
    const Disk notes = {{u"D:\\x\\Vesk3_my_notes_txt", {u"F310_my_notes.txt"}}};
    EXPECT_EQ(keelwin::FoldersWithSharesOf(kDefaultShape, u"D:\\x", u"Vesk1_my_notes_txt", u"my_notes.txt",
                                           viewOf(notes)),
              Folders{u"D:\\x\\Vesk3_my_notes_txt"});
}

}  // namespace
