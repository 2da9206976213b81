// Shares kept apart, on different drives: a restore (and a check) from one
// share folder finds the others in the further folders VESKSHAREFOLDERS
// lists, whatever those folders are called. Without the variable, nothing
// changes.
#include "platform/files.h"
#include "share_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace fixture;
using namespace test_support;

const std::string kName = "report.final.pdf";

std::string list(const std::vector<std::string>& paths) {
    std::string s;
    for (const auto& p : paths) s += (s.empty() ? "" : std::string(1, platform::pathListSeparator())) + p;
    return s;
}

// Three drives: share folder n moved to drive n, the others renamed there to
// names that say nothing of the set.
struct Drives {
    Bytes content;
    fs::path root = fs::current_path();
    Drives() : content(pseudoRandomBytes(50000, 131)) {
        splitFile(kName, content);
        fs::remove(kName);
        for (int n = 1; n <= fixture::kShares; ++n) fs::create_directories(drive(n));
        for (int n = 1; n <= fixture::kShares; ++n) fs::rename(folder(n, kName), drive(n) / folder(n, kName));
    }
    fs::path drive(int n) const { return root / ("drive" + std::to_string(n)); }
    // Share folder n, renamed to a name that is not a share folder's.
    fs::path unrelated(int n) const {
        const fs::path to = drive(n) / ("kept safe " + std::to_string(n));
        if (!fs::exists(to)) fs::rename(drive(n) / folder(n, kName), to);
        return to;
    }
};

TEST(Elsewhere, ARestoreFindsTheOtherSharesInTheFoldersListed) {
    for (int from = 1; from <= fixture::kShares; ++from) {
        SCOPED_TRACE(from);
        ScratchDir dir;
        Drives drives;
        std::vector<std::string> listed;
        for (int n = 1; n <= fixture::kShares; ++n) {
            if (n == from) continue;
            // One relative path and one absolute.
            const fs::path p = drives.unrelated(n);
            listed.push_back(n == (from % 3) + 1 ? p.string() : fs::relative(p, drives.drive(from)).string());
        }
        fs::current_path(drives.drive(from));
        const ToolRun r = runTool("COMBINE", folder(from, kName), {}, {{"VESKSHAREFOLDERS", list(listed)}});
        EXPECT_EQ(r.exitCode, 0) << dump(r);
        // The read entries name the paths read.
        for (int n = 1; n <= fixture::kShares; ++n) {
            const std::string where = n == from ? folder(from, kName) : listed[n < from ? n - 1 : n - 2];
            expectInOrder(r, {"\tRead Key Share " + std::to_string(n) + " from disk successfully: " +
                              share_set::sharePath(where, share_set::Kind::Key, n, kName)});
        }
        EXPECT_TRUE(readFile(kName) == drives.content) << "restored into the working folder";
        EXPECT_TRUE(leftoverTemporaries(drives.root).empty());
        fs::current_path(drives.root);
    }
}

TEST(Elsewhere, FoldersThatAreNotThereOrHoldAnotherSetAreNoHelp) {
    {
        SCOPED_TRACE("a listed folder that is not there, and a file");
        ScratchDir dir;
        Drives drives;
        writeFile("a file", "not a folder");
        fs::current_path(drives.drive(1));
        const std::string nowhere = (drives.root / "nowhere").string(), file = (drives.root / "a file").string();
        const ToolRun r =
            runTool("COMBINE", folder(1, kName), {}, {{"VESKSHAREFOLDERS", list({nowhere, file, drives.unrelated(3).string()})}});
        EXPECT_EQ(r.exitCode, 0) << dump(r);
        ASSERT_GE(r.messages.size(), 2u);
        EXPECT_TRUE(r.messages[0].starts_with("\tA share folder given to look in is passed over: " + nowhere + ": "));
        EXPECT_EQ(r.messages[1], "\tA share folder given to look in is passed over: " + file + ": not a folder");
        EXPECT_TRUE(readFile(kName) == drives.content);
        fs::current_path(drives.root);
    }
    {
        SCOPED_TRACE("a listed folder holding a share of another split");
        ScratchDir dir;
        Drives drives;
        fs::create_directory("other");
        fs::current_path("other");
        splitFile(kName, pseudoRandomBytes(50000, 132));
        fs::current_path(drives.drive(1));
        const Tree before = tree(drives.root);
        const ToolRun r = runTool("COMBINE", folder(1, kName), {},
                                  {{"VESKSHAREFOLDERS", (drives.root / "other" / folder(2, kName)).string()}});
        EXPECT_EQ(r.exitCode, 23) << dump(r);
        EXPECT_FALSE(fs::exists(kName));
        EXPECT_TRUE(tree(drives.root) == before) << "the refused restore changed something";
        fs::current_path(drives.root);
    }
}

// Unset or empty, the variable changes nothing: the entries are today's.
TEST(Elsewhere, WithoutFurtherFoldersTheLogIsAsBefore) {
    ScratchDir dir;
    const Bytes content = pseudoRandomBytes(5000, 133);
    splitFile(kName, content);
    fs::remove("Vesk3_report_final_pdf/S310_report.final.pdf");
    fs::remove(kName);
    const ToolRun unset = runTool("COMBINE", folder(2, kName));
    fs::remove(kName);
    const ToolRun empty = runTool("COMBINE", folder(2, kName), {}, {{"VESKSHAREFOLDERS", ""}});
    EXPECT_EQ(unset.exitCode, 0);
    EXPECT_EQ(unset.messages.size(), 16u);
    EXPECT_EQ(empty.messages, unset.messages);
    EXPECT_EQ(unset.messages[2], "\tCould not read Key Share 3 from disk: Vesk3_report_final_pdf/S310_report.final.pdf");
}

// A check looks in the same further folders.
TEST(Elsewhere, ACheckFindsTheSharesThereToo) {
    ScratchDir dir;
    Drives drives;
    flipByte(drives.drive(3) / folder(3, kName) / share_set::shareFileName(share_set::Kind::File, 3, kName), 100);
    fs::current_path(drives.drive(1));
    const ToolRun r = runTool("CHECK", folder(1, kName), {},
                              {{"VESKSHAREFOLDERS", list({drives.unrelated(2).string(), drives.unrelated(3).string()})}});
    EXPECT_EQ(r.exitCode, 24) << dump(r);
    EXPECT_EQ(r.messages.back(),
              "\tThe file can still be restored, but File Share 3 is damaged or missing: restore it and protect it again");
    fs::current_path(drives.root);
}

}  // namespace
