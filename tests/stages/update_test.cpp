// UPDATE: a file protected again in place of its earlier share set, beside
// it or in three places; what it refuses; a failure at each step of the swap
// followed by the next run, with the earlier or the new version restorable
// at every point and nothing left over once a run succeeds; a check or a
// repair that meets a swap left part way, and a swap whose folder's name was
// taken meanwhile. And a restore into a folder of the user's choice.
#include "platform/fault.h"
#include "platform/files.h"
#include "platform/process.h"
#include "share_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using namespace fixture;
using namespace test_support;
using platform::Op;

const std::string kName = "ledger.ods";
const std::vector<std::string> kPlaces = {"usb1", "usb2", "usb3"};

std::string placesList() {
    std::string s;
    for (const std::string& p : kPlaces) s += (s.empty() ? "" : std::string(1, platform::pathListSeparator())) + p;
    return s;
}

// Where share folder n stands: beside the file, or in place n.
std::string folderAt(bool apart, int n) { return apart ? kPlaces[n - 1] + "/" + folder(n, kName) : folder(n, kName); }

ToolRun update(bool apart) {
    return runTool("UPDATE", kName, {}, apart ? std::map<std::string, std::string>{{"VESKSHAREFOLDERS", placesList()}}
                                              : std::map<std::string, std::string>{});
}

// Restores the file from the share folders as they stand (a restore also
// finishes or undoes a replacement left part way) into "restored", and
// returns its bytes. Apart, the restore starts in the first place and is
// told the two others.
std::optional<Bytes> restored(bool apart) {
    fs::remove_all("restored");
    fs::create_directory("restored");
    std::map<std::string, std::string> env{{"VESKRESTORETO", apart ? "../restored" : "restored"}};
    const char sep = platform::pathListSeparator();
    if (apart)
        env["VESKSHAREFOLDERS"] = "../" + folderAt(true, 2) + sep + "../" + folderAt(true, 3);
    if (apart) fs::current_path(kPlaces[0]);
    const ToolRun r = runTool("COMBINE", folder(1, kName), {}, env);
    if (apart) fs::current_path("..");
    if (r.exitCode != 0) return std::nullopt;
    return readFile(fs::path("restored") / kName);
}

// Fails one operation on exactly one path.
platform::FaultInjector failAt(Op op, std::string path, std::string text = "injected fault") {
    return [=](Op o, std::string_view p) -> std::optional<Error> {
        if (o == op && p == path) return Error{text};
        return std::nullopt;
    };
}

// The share folders hold the new set's six share files and nothing else,
// and no marked folder is left anywhere.
void expectOnlyTheNewSet(bool apart) {
    for (int n = 1; n <= fixture::kShares; ++n) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folderAt(apart, n))) names.push_back(e.path().filename().string());
        std::ranges::sort(names);
        EXPECT_EQ(names, (std::vector<std::string>{"F" + std::to_string(n) + "10_" + kName,
                                                   "S" + std::to_string(n) + "10_" + kName}));
    }
    for (const auto& e : fs::recursive_directory_iterator("."))
        for (const char* mark : {".new", ".ready", ".old"})
            EXPECT_FALSE(e.path().filename().string().ends_with(mark)) << e.path();
}

void protect(bool apart, const Bytes& content) {
    writeFile(kName, content);
    if (apart)
        for (const std::string& p : kPlaces) fs::create_directory(p);
    ASSERT_EQ(update(apart).exitCode, 0) << "the first update, a split";
}

TEST(Update, ReplacesTheEarlierSetBesideTheFileAndInThreePlaces) {
    for (bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "in three places" : "beside the file");
        ScratchDir dir;
        protect(apart, pseudoRandomBytes(70000, 501));
        // A repair's kept copies are part of the earlier set and go with it,
        // however many a share has and however their names were cut.
        for (const std::string ending : {".replaced", ".replaced-2", ".replaced-10"})
            writeFile(folderAt(apart, 2) + "/F210_" + kName + ending, "an older share");
        writeFile(folderAt(apart, 3) + "/S310_ledg.replaced", "an older share, its name cut");
        const Bytes now = pseudoRandomBytes(50000, 502);
        writeFile(kName, now);
        const ToolRun r = update(apart);
        ASSERT_EQ(r.exitCode, 0) << dump(r);
        EXPECT_EQ(r.messages.back(), "\tGreat!");
        EXPECT_EQ(r.count("\tSuccessfully verified all combinations to re-generate the original file"), 1u);
        expectOnlyTheNewSet(apart);
        EXPECT_TRUE(restored(apart) == now);
    }
}

// What an update refuses changes nothing: an earlier folder that holds
// something else, only some earlier folders, a share of another name.
TEST(Update, RefusesWhatItCannotReplaceAndChangesNothing) {
    struct Case {
        const char* what;
        bool apart;
        std::function<void()> change;
        std::string entry;
    } cases[] = {
        {"a file of the user's in a share folder", false,
         [] { writeFile(folder(2, kName) + "/notes.txt", "mine"); },
         "\tFolder creation failure:  Vesk2_ledger_ods/notes.txt is not a share of ledger.ods: an earlier share folder "
         "may hold only its shares; move it elsewhere, then update again"},
        {"a share folder moved away", false, [] { fs::rename(folder(3, kName), "elsewhere"); },
         "\tFolder creation failure:  only Vesk1_ledger_ods and Vesk2_ledger_ods of the earlier share folders are here, "
         "not Vesk3_ledger_ods: where share folders were moved, name their three places to replace them"},
        {"one place without its share folder", true, [] { fs::remove_all(folderAt(true, 1)); },
         "\tFolder creation failure:  only usb2/Vesk2_ledger_ods and usb3/Vesk3_ledger_ods of the earlier share folders "
         "are here, not usb1/Vesk1_ledger_ods: name the places that hold all three"},
        {"a share of another name", false,
         [] { writeFile(folder(1, kName) + "/F110_ledger_ods", "a share of ledger_ods"); },
         "\tFolder creation failure:  Vesk1_ledger_ods/F110_ledger_ods is not a share of ledger.ods: an earlier share "
         "folder may hold only its shares; move it elsewhere, then update again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        protect(c.apart, pseudoRandomBytes(20000, 503));
        writeFile(kName, pseudoRandomBytes(20000, 504));
        c.change();
        const Tree before = tree();
        const ToolRun r = update(c.apart);
        EXPECT_EQ(r.exitCode, 20) << dump(r);
        EXPECT_EQ(r.messages, Messages{c.entry}) << dump(r);
        EXPECT_TRUE(tree() == before) << "the refusal changed something";
    }
}

// A failure at each step of the replacement: the earlier or the new version
// restores from what is on disk, and the next update (its cause gone) puts
// the new set in place and leaves nothing over.
TEST(Update, AFailureAtAnyStepLeavesAVersionRestorableAndTheNextRunFinishes) {
    struct Case {
        const char* what;
        std::function<platform::FaultInjector(bool apart)> fault;
        int exitCode;
        bool newVersionAfter;  // which version the set holds right after the failure
    } cases[] = {
        {"the second new folder cannot be made",
         [](bool a) { return failAt(Op::CreateFolder, folderAt(a, 2) + ".new"); }, 20, false},
        {"a new share cannot be written",
         [](bool a) { return failOn(Op::Write, folderAt(a, 3) + ".new/F310", "No space left on device"); }, 21, false},
        {"a stop while the new set is split",
         [](bool) -> platform::FaultInjector {
             return [](Op op, std::string_view p) -> std::optional<Error> {
                 if (op == Op::Read && p == kName) platform::setInterrupted(true);
                 return std::nullopt;
             };
         },
         21, false},
        {"the new set cannot be marked proven",
         [](bool a) { return failAt(Op::Rename, folderAt(a, 2) + ".new"); }, 21, false},
        {"an earlier folder cannot be moved aside",
         [](bool a) { return failAt(Op::Rename, folderAt(a, 2)); }, 21, true},
        {"the last new folder cannot be put in place",
         [](bool a) { return failAt(Op::Rename, folderAt(a, 3) + ".ready"); }, 21, true},
    };
    for (bool apart : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (apart ? ", in three places" : ", beside the file"));
            ScratchDir dir;
            const Bytes earlier = pseudoRandomBytes(40000, 505), now = pseudoRandomBytes(30000, 506);
            protect(apart, earlier);
            writeFile(kName, now);
            ToolRun r;
            {
                FaultGuard guard(c.fault(apart));
                r = update(apart);
            }
            platform::setInterrupted(false);
            EXPECT_EQ(r.exitCode, c.exitCode) << dump(r);
            EXPECT_TRUE(leftoverTemporaries().empty());
            // The version the user has now, restored from what is on disk.
            EXPECT_TRUE(restored(apart) == (c.newVersionAfter ? now : earlier)) << dump(r);
            const ToolRun next = update(apart);
            EXPECT_EQ(next.exitCode, 0) << dump(next);
            expectOnlyTheNewSet(apart);
            EXPECT_TRUE(restored(apart) == now);
        }
    }
}

// An update stopped part way through its swap leaves share folders under
// marked names. CHECK does not judge such a set (it would call the new
// shares missing): it says the update did not finish and what finishes it,
// with an exit code of its own, and writes nothing. REPAIR finishes the
// swap first, as a restore does, then judges the set it leaves.
TEST(Update, ACheckOrARepairThatMeetsAHalfFinishedUpdateFinishesItFirst) {
    struct Case {
        const char* what;
        std::function<platform::FaultInjector(bool apart)> fault;
    } cases[] = {
        {"an earlier folder cannot be moved aside", [](bool a) { return failAt(Op::Rename, folderAt(a, 2)); }},
        {"the last new folder cannot be put in place",
         [](bool a) { return failAt(Op::Rename, folderAt(a, 3) + ".ready"); }},
    };
    for (bool apart : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (apart ? ", in three places" : ", beside the file"));
            ScratchDir dir;
            protect(apart, pseudoRandomBytes(40000, 508));
            const Bytes now = pseudoRandomBytes(30000, 509);
            writeFile(kName, now);
            {
                FaultGuard guard(c.fault(apart));
                ASSERT_EQ(update(apart).exitCode, 21);
            }
            // From the place of share folder 1, with the others named, as
            // a restore is run.
            std::map<std::string, std::string> env;
            if (apart) env["VESKSHAREFOLDERS"] = "../" + folderAt(true, 2) + platform::pathListSeparator() + "../" + folderAt(true, 3);
            const auto run = [&](const std::string& operation) {
                if (apart) fs::current_path(kPlaces[0]);
                const ToolRun r = runTool(operation, folder(1, kName), {}, env);
                if (apart) fs::current_path("..");
                return r;
            };
            const Tree before = tree();
            const ToolRun check = run("CHECK");
            EXPECT_EQ(check.exitCode, 25) << dump(check);
            EXPECT_EQ(check.messages,
                      (Messages{"\tAn update of ledger.ods did not finish",
                                "\tA repair of these shares finishes it (so does the next update or restore of "
                                "ledger.ods); then check them again"}))
                << dump(check);
            EXPECT_TRUE(tree() == before) << "the check wrote something";
            const ToolRun repair = run("REPAIR");
            EXPECT_EQ(repair.exitCode, 0) << dump(repair);
            expectInOrder(repair, {"\tAn update of ledger.ods did not finish",
                                   "\tFinishing the replacement of the share folders that an earlier run began",
                                   "\tAll six shares are intact: nothing to repair"});
            EXPECT_EQ(run("CHECK").exitCode, 0);
            expectOnlyTheNewSet(apart);
            EXPECT_TRUE(restored(apart) == now);
        }
    }
}

// A swap whose share folder's own name was taken meanwhile (by a repair that
// rebuilt a share of the earlier set there, or a copy) does not stop there
// for good: the folder under the name and the one marked ready are judged by
// their bytes against the new set's other folders, the new set's folder is
// put in place, and the other is kept under ".replaced" with all it held.
TEST(Update, ASwapWhoseFolderNameIsTakenKeepsTheNewSetsFolderByItsBytes) {
    const std::string one = folder(1, kName), ready = folder(1, kName) + ".ready", old = folder(1, kName) + ".old";
    struct Case {
        const char* what;
        std::function<void()> takeTheName;  // with share folder 1 aside (.old) and its new one still ready
        std::string entry;
        std::string keptFrom;  // the folder whose bytes are kept as ".replaced"
    } cases[] = {
        {"the earlier share folder's shares rebuilt under its name", [&] { fs::copy(old, one); },
         "\tAnother folder stood where the new Share Folder 1 goes: it is kept as " + one + ".replaced",
         old},
        {"a copy of the new share folder under its name", [&] { fs::copy(ready, one); },
         "\tAnother folder stood where the new Share Folder 1 goes: it is kept as " + one + ".replaced",
         ready},
        {"the new share folder under its name and the ready one damaged",
         [&] {
             fs::copy(ready, one);
             flipByte(ready + "/F110_" + kName, 100);
         },
         "\tThe new Share Folder 1 is in place already: " + one + "; the one marked ready beside it is kept as " + one +
             ".replaced",
         ready},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        protect(false, pseudoRandomBytes(40000, 510));
        const Bytes now = pseudoRandomBytes(30000, 511);
        writeFile(kName, now);
        {
            FaultGuard guard(failAt(Op::Rename, ready));
            ASSERT_EQ(update(false).exitCode, 21);
        }
        ASSERT_TRUE(fs::exists(old) && fs::exists(ready) && !fs::exists(one));
        c.takeTheName();
        const Tree kept = tree(c.keptFrom);
        const ToolRun repair = runTool("REPAIR", folder(2, kName));
        EXPECT_EQ(repair.exitCode, 0) << dump(repair);
        EXPECT_EQ(repair.count(c.entry), 1u) << dump(repair);
        EXPECT_TRUE(tree(one + ".replaced") == kept) << "the folder moved aside lost something";
        fs::remove_all(one + ".replaced");
        EXPECT_EQ(runTool("CHECK", folder(1, kName)).exitCode, 0);
        expectOnlyTheNewSet(false);
        EXPECT_TRUE(restored(false) == now);
    }
}

// A restore into a folder of the user's choice: absolute or relative; a
// folder that is not there, is a file or cannot take a file is refused with
// an entry that names it, and nothing is written anywhere.
TEST(RestoreTo, WritesIntoTheFolderChosenOrNowhere) {
    struct Case {
        const char* what;
        std::function<std::string()> folder;  // made before the run
        platform::FaultInjector fault;
        bool restores;
    } cases[] = {
        {"a relative folder", [] { fs::create_directory("safe"); return std::string("safe"); }, {}, true},
        {"an absolute folder",
         [] {
             fs::create_directory("docs");
             return fs::absolute("docs").string();
         },
         {}, true},
        {"a folder that is not there", [] { return std::string("gone"); }, {}, false},
        {"a file", [] { writeFile("afile", "x"); return std::string("afile"); }, {}, false},
        {"a folder that cannot take a file", [] { fs::create_directory("locked"); return std::string("locked"); },
         failOn(Op::CreateNew, "locked/", "Permission denied"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const Bytes content = pseudoRandomBytes(9000, 507);
        splitFile(kName, content);
        fs::remove(kName);
        const std::string to = c.folder();
        const Tree before = tree();
        ToolRun r;
        {
            FaultGuard guard(c.fault);
            r = runTool("COMBINE", folder(2, kName), {}, {{"VESKRESTORETO", to}});
        }
        EXPECT_FALSE(fs::exists(kName)) << "written into the working folder";
        if (c.restores) {
            EXPECT_EQ(r.exitCode, 0) << dump(r);
            EXPECT_TRUE(readFile(fs::path(to) / kName) == content);
            EXPECT_EQ(r.messages[r.messages.size() - 2],
                      "\tRe-created the original file successfully: " + to + "/" + kName);
        } else {
            EXPECT_EQ(r.exitCode, 23) << dump(r);
            ASSERT_EQ(r.messages.size(), 1u) << dump(r);
            EXPECT_TRUE(r.messages[0].starts_with("\tWriteFile failure:  cannot restore into " + to + ": ")) << dump(r);
            EXPECT_TRUE(tree() == before) << "something was written";
        }
    }
}

}  // namespace
