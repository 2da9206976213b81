// Where a restore writes its file: a folder inside a synced one or on a
// removable drive is judged exposed, by whole names; the question then says
// why and offers Documents where it is given.
#include "logic/RestorePlace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the table: within is the answer expected when path is judged against folder, in that
// order; swapping the two changes the result for a parent and its child.
struct WithinCase {
    std::u16string path, folder;
    bool within;
};

// Letter case, the direction of the slashes and a closing separator make no difference, and a
// folder counts as within itself. A shared beginning is not enough: OneDrive2 is outside OneDrive
// because the name goes on after the match. An empty folder contains nothing, and a drive's root,
// which ends in a separator already, still contains what lies directly below it.
TEST(RestorePlace, APathIsWithinAFolderByWholeNames) {
    const WithinCase cases[] = {
        {u"C:\\Users\\ann\\OneDrive", u"C:\\Users\\ann\\OneDrive", true},
        {u"C:\\Users\\ann\\OneDrive\\keep", u"C:\\Users\\ann\\OneDrive", true},
        {u"c:\\users\\ANN\\onedrive\\keep\\", u"C:\\Users\\ann\\OneDrive\\", true},
        {u"C:/Users/ann/OneDrive/keep", u"C:\\Users\\ann\\OneDrive", true},
        {u"C:\\Users\\ann\\OneDrive2", u"C:\\Users\\ann\\OneDrive", false},
        {u"C:\\Users\\ann", u"C:\\Users\\ann\\OneDrive", false},
        {u"D:\\Users\\ann\\OneDrive", u"C:\\Users\\ann\\OneDrive", false},
        {u"C:\\anything", u"", false},
        {u"E:\\", u"E:\\", true},
        {u"E:\\Vesk1_a_pdf", u"E:\\", true},
    };
    // The failure text narrows each UTF-16 unit to a char, which is readable only while the paths
    // in the table stay ASCII.
    for (const WithinCase& c : cases)
        EXPECT_EQ(keelwin::IsWithin(c.path, c.folder), c.within)
            << std::string(c.path.begin(), c.path.end()) << " in " << std::string(c.folder.begin(), c.folder.end());
}

TEST(RestorePlace, ASyncedFolderOrARemovableDriveExposesTheFile) {
    using keelwin::Exposure;
    // The outer OneDrive comes before the Work folder inside it, so taking the first match would
    // name the wrong one for OneDrive\Work\x.
    const std::vector<std::u16string> synced = {u"C:\\Users\\ann\\OneDrive", u"C:\\Users\\ann\\OneDrive\\Work",
                                                u"D:\\Sync"};
    // where is the synced folder for Synced, the drive for Removable and empty for None.
    struct Case {
        std::u16string folder, root;
        bool removable;
        Exposure exposure;
        std::u16string where;
    };
    const Case cases[] = {
        {u"C:\\Users\\ann\\Documents", u"C:\\", false, Exposure::None, u""},
        {u"C:\\Users\\ann\\OneDrive\\keep", u"C:\\", false, Exposure::Synced, u"C:\\Users\\ann\\OneDrive"},
        // The innermost synced folder is the one named.
        {u"C:\\Users\\ann\\OneDrive\\Work\\x", u"C:\\", false, Exposure::Synced, u"C:\\Users\\ann\\OneDrive\\Work"},
        {u"E:\\", u"E:\\", true, Exposure::Removable, u"E:\\"},
        // A synced folder on a removable drive says more by its upload.
        {u"D:\\Sync\\a", u"D:\\", true, Exposure::Synced, u"D:\\Sync"},
        {u"D:\\Syncing", u"D:\\", false, Exposure::None, u""},
    };
    // Whether the drive is removable is handed in with each row, so the same synced list serves
    // them all.
    for (const Case& c : cases) {
        const keelwin::PlaceJudgement judged = keelwin::JudgePlace(c.folder, c.root, c.removable, synced);
        EXPECT_EQ(judged.exposure, c.exposure) << std::string(c.folder.begin(), c.folder.end());
        EXPECT_EQ(judged.where, c.where) << std::string(c.folder.begin(), c.folder.end());
    }
}

TEST(RestorePlace, TheQuestionSaysWhyAndOffersDocumentsWhereItIsSafe) {
    const keelwin::Box synced = keelwin::ExposedPlaceQuestion(
        u"report.pdf", {keelwin::Exposure::Synced, u"C:\\Users\\ann\\OneDrive"}, u"C:\\Users\\ann\\Documents");
    EXPECT_TRUE(keelwin::IsQuestion(synced));
    EXPECT_EQ(synced.heading, u"Where should report.pdf be restored?");
    // Compared whole: the exposure decides the sentence before the line break, the Documents
    // folder the one after it.
    EXPECT_EQ(synced.body,
              u"The share folder is in a folder that is uploaded to the cloud (C:\\Users\\ann\\OneDrive): report.pdf "
              u"would be uploaded as soon as it is written, no longer encrypted.\nRestore it to your Documents folder "
              u"(C:\\Users\\ann\\Documents), or choose another folder.");
    // The offer carries the path itself rather than a flag, so an empty string means that
    // Documents is not offered.
    EXPECT_EQ(synced.offersDocuments, u"C:\\Users\\ann\\Documents");
    EXPECT_TRUE(synced.offersRestoreTo && synced.offersRestoreHere);

    // Without a Documents folder to name, the second sentence asks for any folder on this computer
    // instead, and the result is still a question.
    const keelwin::Box removable =
        keelwin::ExposedPlaceQuestion(u"report.pdf", {keelwin::Exposure::Removable, u"E:\\"}, std::nullopt);
    EXPECT_EQ(removable.body,
              u"The share folder is on a removable drive (E:\\): report.pdf would be written there no longer "
              u"encrypted, readable by whoever has the drive.\nChoose a folder on this computer that nothing "
              u"uploads.");
    EXPECT_TRUE(removable.offersDocuments.empty());
    EXPECT_TRUE(keelwin::IsQuestion(removable));
    EXPECT_EQ(keelwin::RestoreToPickerTitle(u"report.pdf"), u"Choose the folder to restore report.pdf into");
}

}  // namespace
