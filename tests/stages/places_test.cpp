// SPLIT to three places: share folder n inside the n-th folder that
// VESKSHAREFOLDERS lists. The places are checked before anything is made; a
// failure or a stop leaves no folder of the run's anywhere; the spread set is
// checked and restored through the list.
#include "platform/fault.h"
#include "platform/files.h"
#include "platform/process.h"
#include "share_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace fixture;
using namespace test_support;
using platform::Op;

const std::string kName = "a.bin";

std::string list(std::initializer_list<std::string> places) {
    std::string out;
    for (const std::string& p : places) out += (out.empty() ? "" : std::string(1, platform::pathListSeparator())) + p;
    return out;
}

ToolRun splitTo(const std::string& places) { return runTool("SPLIT", kName, {}, {{"VESKSHAREFOLDERS", places}}); }

TEST(Places, EachShareFolderGoesToItsPlaceAndTheSetRestoresThroughTheList) {
    for (const bool absolute : {false, true}) {
        SCOPED_TRACE(absolute ? "absolute" : "relative");
        ScratchDir dir;
        const Bytes content = pseudoRandomBytes(150000, 71);
        writeFile(kName, content);
        for (const char* p : {"usb1", "usb2", "usb3"}) fs::create_directory(p);
        const auto place = [&](const std::string& p) { return absolute ? (fs::current_path() / p).string() : p; };
        const ToolRun r = splitTo(list({place("usb1"), place("usb2"), place("usb3")}));
        ASSERT_EQ(r.exitCode, 0) << dump(r);
        const share_set::ShareSet set = share_set::ShareSet::ofFile(kName, {place("usb1"), place("usb2"), place("usb3")});
        for (int n = 1; n <= fixture::kShares; ++n) {
            EXPECT_EQ(r.count("\tCreated Share Folder " + std::to_string(n) + " successfully: " + set.folder(n)), 1u)
                << dump(r);
            EXPECT_TRUE(fs::is_regular_file(u8path(set.filePath(n))));
            EXPECT_TRUE(fs::is_regular_file(u8path(set.keyPath(n))));
        }
        EXPECT_EQ(r.count("\tFile Share 3: " + set.filePath(3)), 1u) << "the share files are named as placed";
        EXPECT_FALSE(fs::exists("Vesk1_a_bin"));

        // Checked and restored from the place of share 1, with the others
        // listed.
        fs::current_path("usb1");
        const std::map<std::string, std::string> others{
            {"VESKSHAREFOLDERS", list({absolute ? set.folder(2) : "../" + set.folder(2),
                                       absolute ? set.folder(3) : "../" + set.folder(3)})}};
        EXPECT_EQ(runTool("CHECK", "Vesk1_a_bin", {}, others).exitCode, 0);
        const ToolRun restore = runTool("COMBINE", "Vesk1_a_bin", {}, others);
        EXPECT_EQ(restore.exitCode, 0) << dump(restore);
        EXPECT_TRUE(readFile(kName) == content);
        fs::current_path("..");
    }
}

#ifdef _WIN32
// A place on another drive (the Wine prefix's own C: beside the scratch
// folder's drive).
TEST(Places, APlaceOnAnotherDrive) {
    ScratchDir dir;
    writeFile(kName, pseudoRandomBytes(5000, 72));
    const fs::path elsewhere = fs::path("C:\\") / ("tessaron-place-" + std::to_string(testSeed()));
    fs::create_directories(elsewhere);
    fs::create_directory("usb2");
    fs::create_directory("usb3");
    const ToolRun r = splitTo(list({elsewhere.string(), "usb2", "usb3"}));
    EXPECT_EQ(r.exitCode, 0) << dump(r);
    EXPECT_TRUE(fs::is_regular_file(elsewhere / "Vesk1_a_bin" / "F110_a.bin"));
    fs::remove_all(elsewhere);
}
#endif

// Places that cannot take the share folders are refused with one entry, and
// nothing is made anywhere.
TEST(Places, PlacesThatCannotBeUsedAreRefusedBeforeAnythingIsMade) {
    struct Case {
        const char* what;
        std::string places;
        std::string entry;  // its beginning
    } cases[] = {
        {"two places", list({"usb1", "usb2"}), "\tFolder creation failure:  VESKSHAREFOLDERS lists 2 folders; "},
        {"four places", list({"usb1", "usb2", "usb3", "usb1"}), "\tFolder creation failure:  VESKSHAREFOLDERS lists 4 folders; "},
        {"a place that is not there", list({"usb1", "gone", "usb3"}), "\tFolder creation failure:  cannot put a share folder into gone: "},
        {"a place that is a file", list({"usb1", "usb2", "a.bin"}), "\tFolder creation failure:  cannot put a share folder into a.bin: "},
        {"an earlier protection's share folder in one place", list({"usb1", "usb2", "old"}),
         "\tFolder creation failure:  old/Vesk3_a_bin already exists: an update of a.bin protects it again in its place"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        writeFile(kName, "the file");
        for (const char* p : {"usb1", "usb2", "usb3", "old", "old/Vesk3_a_bin"}) fs::create_directory(p);
        for (const char* share : {"old/Vesk3_a_bin/F310_a.bin", "old/Vesk3_a_bin/S310_a.bin"}) writeFile(share, "a share");
        const Tree before = tree();
        const ToolRun r = splitTo(c.places);
        EXPECT_EQ(r.exitCode, 20) << dump(r);
        ASSERT_EQ(r.messages.size(), 1u) << dump(r);
        EXPECT_TRUE(r.messages[0].starts_with(c.entry)) << dump(r);
        EXPECT_TRUE(tree() == before) << "something was made";
    }
}

// A split that fails or is stopped after its folders exist leaves none of
// them in any place; the same split then succeeds. Two places may be one
// folder.
TEST(Places, AFailureOrAStopLeavesNoFolderInAnyPlace) {
    struct Case {
        const char* what;
        platform::FaultInjector fault;
        int exitCode;
    } cases[] = {
        {"the file cannot be read", failOn(Op::Read, kName, "Input/output error"), 21},
        {"a stop while the file is split",
         [](Op op, std::string_view p) -> std::optional<Error> {
             if (op == Op::Read && p == kName) platform::setInterrupted(true);
             return std::nullopt;
         },
         21},
        {"file share 1 cannot be created", failOn(Op::CreateNew, "usb1/Vesk1"), 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        writeFile(kName, pseudoRandomBytes(300000, 73));
        for (const char* p : {"usb1", "usb2"}) fs::create_directory(p);
        const Tree before = tree();
        const std::string places = list({"usb1", "usb2", "usb1"});
        ToolRun r;
        {
            FaultGuard guard(c.fault);
            r = splitTo(places);
        }
        platform::setInterrupted(false);
        EXPECT_EQ(r.exitCode, c.exitCode) << dump(r);
        EXPECT_TRUE(tree() == before) << "a folder of the run was left";
        EXPECT_TRUE(leftoverTemporaries().empty());
        EXPECT_EQ(splitTo(places).exitCode, 0);
        EXPECT_TRUE(fs::is_regular_file("usb1/Vesk3_a_bin/F310_a.bin"));
    }
}

// A split that fails at one place after writing in others says where it
// failed and what stays where, before the failure's own entry (the system's
// words, last as in every failure); a second try is then refused with every
// folder that is in its way, so that one look at the entries finds them all,
// and the update it names protects the file in their place.
TEST(Places, AFailureAtOnePlaceSaysWhatStaysWhere) {
    struct Case {
        const char* what;
        platform::FaultInjector fault;
        std::vector<std::string> last;  // the last entries, the failure's own at the end
        Messages retryRefusal;          // empty: the retry succeeds
    } cases[] = {
        {"the third place is full", failOn(Op::Write, "usb3/Vesk3_a_bin/F310", "No space left on device"),
         {"\tThe failure was at File Share 3: usb3/Vesk3_a_bin/F310_a.bin",
          "\tWhat was written stays where it is (File Share 1: usb1/Vesk1_a_bin/F110_a.bin, File Share 2: "
          "usb2/Vesk2_a_bin/F210_a.bin): an update of a.bin protects it again in the place of these share folders: "
          "usb1/Vesk1_a_bin, usb2/Vesk2_a_bin",
          "\tWriteFile faliure:  No space left on device"},
         {"\tShare folders of a protection of a.bin that did not finish are in the way: usb1/Vesk1_a_bin and "
          "usb2/Vesk2_a_bin",
          "\tFolder creation failure:  usb1/Vesk1_a_bin and usb2/Vesk2_a_bin already exist: an update of a.bin "
          "protects it again in their place"}},
        {"key share 2 cannot be written", failOn(Op::CreateNew, "usb2/Vesk2_a_bin/S210"),
         {"\tThe failure was at Key Share 2: usb2/Vesk2_a_bin/S210_a.bin",
          "\tWhat was written stays where it is (Key Share 1: usb1/Vesk1_a_bin/S110_a.bin, File Share 1: "
          "usb1/Vesk1_a_bin/F110_a.bin, File Share 2: usb2/Vesk2_a_bin/F210_a.bin, File Share 3: "
          "usb3/Vesk3_a_bin/F310_a.bin): an update of a.bin protects it again in the place of these share folders: "
          "usb1/Vesk1_a_bin, usb2/Vesk2_a_bin, usb3/Vesk3_a_bin",
          "\tWriteFile falure:  injected fault"},
         {"\tShare folders of a protection of a.bin that did not finish are in the way: usb1/Vesk1_a_bin, "
          "usb2/Vesk2_a_bin and usb3/Vesk3_a_bin",
          "\tFolder creation failure:  usb1/Vesk1_a_bin, usb2/Vesk2_a_bin and usb3/Vesk3_a_bin already exist: an "
          "update of a.bin protects it again in their place"}},
        {"the third folder cannot be made", failOn(Op::CreateFolder, "usb3/Vesk3", "Permission denied"),
         {"\tThe failure was at Share Folder 3: usb3/Vesk3_a_bin",
          "\tNothing was left in any place; choose another place or ask for access there",
          "\tFolder creation failure:  Permission denied"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        writeFile(kName, pseudoRandomBytes(300000, 74));
        for (const char* p : {"usb1", "usb2", "usb3"}) fs::create_directory(p);
        const std::string places = list({"usb1", "usb2", "usb3"});
        ToolRun r;
        {
            FaultGuard guard(c.fault);
            r = splitTo(places);
        }
        EXPECT_NE(r.exitCode, 0) << dump(r);
        ASSERT_GE(r.messages.size(), c.last.size()) << dump(r);
        const Messages tail(r.messages.end() - static_cast<std::ptrdiff_t>(c.last.size()), r.messages.end());
        EXPECT_EQ(tail, c.last) << dump(r);
        const ToolRun retry = splitTo(places);
        if (c.retryRefusal.empty()) {
            EXPECT_EQ(retry.exitCode, 0) << dump(retry);
        } else {
            EXPECT_EQ(retry.exitCode, 20) << dump(retry);
            EXPECT_EQ(retry.messages, c.retryRefusal) << dump(retry);
            const ToolRun update = runTool("UPDATE", kName, {}, {{"VESKSHAREFOLDERS", places}});
            EXPECT_EQ(update.exitCode, 0) << dump(update);
            const share_set::ShareSet set = share_set::ShareSet::ofFile(kName, {"usb1", "usb2", "usb3"});
            for (int n = 1; n <= fixture::kShares; ++n) {
                EXPECT_TRUE(fs::is_regular_file(set.keyPath(n)) && fs::is_regular_file(set.filePath(n))) << n;
                EXPECT_EQ(std::distance(fs::directory_iterator(set.folder(n)), fs::directory_iterator{}), 2) << n;
            }
        }
    }
}

}  // namespace
