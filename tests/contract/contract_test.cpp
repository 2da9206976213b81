// The front-end reads some of the share tool's sentences to tell the user
// what a run found. Here the tool's real output (its stages run in-process
// over real share sets) goes through the front-end's own logic as its runner
// hands it on: the output's bytes into the line relay, the lines into the
// share report, and the report into the final box's words. A change of words
// on either side that the other does not follow fails here.
#include "logic/OutcomeBoxes.h"
#include "logic/RunnerLogic.h"
#include "logic/RunnerTexts.h"
#include "logic/RunPhase.h"
#include "logic/ShareReport.h"
#include "entry/entry.h"
#include "entry/set_hold.h"
#include "platform/files.h"
#include "platform/lock.h"
#include "share_fixture.h"
#include "shareset/set_lock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace fixture;
using namespace test_support;
using keelwin::ShareState;

const std::string kName = "report.pdf";

// What the front-end makes of one run of the tool: what its lines say about
// the shares, its last word, and the steps the status line went through.
struct Seen {
    // The sets here are of the default shape, as every set made so far.
    keelwin::ShareReport report{share_set::kDefaultShape};
    std::u16string lastMessage;
    std::vector<std::u16string> steps;  // the status line's words, each change
    std::vector<keelwin::StopLeaves> leaves;  // what a stop would leave, each change
};

Seen seenBy(const ToolRun& run, messages::Operation operation = messages::Operation::Combine) {
    Seen seen;
    keelwin::LineRelay relay;
    keelwin::RunPhase phase(operation, u"report.pdf");
    const auto take = [&](const std::u16string& grown) {
        seen.report.TakeLog(grown);
        for (std::size_t start = 0; start < grown.size();) {
            const std::size_t end = grown.find(u"\r\n", start);
            phase.Take(std::u16string_view(grown).substr(start, end - start));
            if (seen.steps.empty() || seen.steps.back() != phase.Words()) seen.steps.push_back(phase.Words());
            if (seen.leaves.empty() || seen.leaves.back() != phase.Leaves()) seen.leaves.push_back(phase.Leaves());
            start = end + 2;
        }
    };
    take(relay.Take(run.output));
    take(relay.Finish());
    seen.lastMessage = relay.Latest();
    return seen;
}

std::u16string u16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

struct Case {
    const char* what;
    std::function<void()> change;  // done to an intact set
    int checkExit;
    // The state the check gives share folder n's key and file share, "SSS"
    // for key shares 1-3 and then "FFF" for file shares: I intact, D damaged,
    // M missing, U undecided, R there but unreadable, C a copy of another.
    const char* states;
    keelwin::Severity severity;
    const char* boxSays;  // a part of the check's final box
    bool restores;        // a restore from folder 1 succeeds
    bool asksForAnother;  // a restore from folder 1 has the front-end ask for another share folder
    // A part of the restore's box below the file's path: the shares it used
    // and what it found wrong.
    const char* restoreSays = "";
};

ShareState stateOf(char c) {
    switch (c) {
    case 'I': return ShareState::Intact;
    case 'D': return ShareState::Damaged;
    case 'M': return ShareState::Missing;
    case 'U': return ShareState::Undecided;
    case 'R': return ShareState::Unreadable;
    case 'C': return ShareState::Duplicate;
    }
    return ShareState::Unknown;
}

class Contract : public ::testing::TestWithParam<Case> {};

TEST_P(Contract, TheFrontEndReadsWhatTheToolFound) {
    const Case& c = GetParam();
    ScratchDir dir;
    splitFile(kName, pseudoRandomBytes(3000, 7));
    c.change();

    const ToolRun check = runTool("CHECK", folder(1, kName));
    ASSERT_EQ(check.exitCode, c.checkExit) << dump(check);
    const Seen seen = seenBy(check);
    ASSERT_TRUE(seen.report.HasVerdicts()) << dump(check);
    for (int n = 1; n <= fixture::kShares; ++n) {
        EXPECT_EQ(seen.report.Key(n).state, stateOf(c.states[n - 1])) << "key share " << n;
        EXPECT_EQ(seen.report.File(n).state, stateOf(c.states[n + 2])) << "file share " << n;
        EXPECT_EQ(seen.report.Key(n).path, u16(keyPath(n, kName)));
        EXPECT_EQ(seen.report.File(n).path, u16(filePath(n, kName)));
    }
    const keelwin::CheckOutcome box =
        keelwin::CheckOutcomeText(static_cast<unsigned long>(check.exitCode), seen.report, u"report.pdf", seen.lastMessage);
    EXPECT_EQ(box.severity, c.severity);
    EXPECT_NE(box.text.find(u16(c.boxSays)), std::u16string::npos) << std::string(box.text.begin(), box.text.end());

    const ToolRun restore = runTool("COMBINE", folder(1, kName));
    EXPECT_EQ(restore.exitCode == 0, c.restores) << dump(restore);
    const Seen restored = seenBy(restore);
    EXPECT_EQ(keelwin::ShouldAskForAnotherShare(restore.exitCode != 0, restored.report, 0), c.asksForAnother);
    const keelwin::RunEnd end = keelwin::RestoreEnd(static_cast<unsigned long>(restore.exitCode), restored.report,
                                                    restored.lastMessage, u"report.pdf", u16(folder(1, kName)), u"D:\\");
    EXPECT_NE(end.box.body.find(u16(c.restoreSays)), std::u16string::npos)
        << std::string(end.box.body.begin(), end.box.body.end());
    if (c.restores) {
        EXPECT_EQ(end.box.heading, u"report.pdf is restored");
        EXPECT_TRUE(end.box.body.starts_with(u"D:\\report.pdf\n"));
        // The status line named the shares the restore combined last.
        EXPECT_NE(restored.steps.back().find(u"Restoring report.pdf from "), std::u16string::npos);
    }
    if (c.asksForAnother) {
        // The box that ends a restore the user gave no further folder for
        // says how to put the share folders together.
        const std::u16string text = keelwin::FailureText(share_set::kDefaultShape, restored.lastMessage, u16(folder(1, kName)));
        EXPECT_NE(text.find(u"Put at least two of the share folders Vesk1_report_pdf, Vesk2_report_pdf, "
                            u"Vesk3_report_pdf side by side"),
                  std::u16string::npos);
    }
}

// The status line of a protection, and of an update, step by step.
const std::vector<std::u16string> kStepsOfAProtection{u"Step 1 of 3: making the share folders",
                                                      u"Step 2 of 3: writing the shares",
                                                      u"Step 3 of 3: checking every pair of shares"};

// A real protection read as the front-end reads it: the status line goes
// through the three steps in order, a stop stops removing the folders once
// the shares are placed, and the box names the folders the tool made.
TEST(Contract, TheStepsOfAProtectionAndItsFolders) {
    ScratchDir dir;
    writeFile(kName, pseudoRandomBytes(3000, 11));
    const ToolRun split = runTool("SPLIT", kName);
    ASSERT_EQ(split.exitCode, 0) << dump(split);
    const Seen seen = seenBy(split, messages::Operation::Split);
    EXPECT_EQ(seen.steps, kStepsOfAProtection);
    EXPECT_EQ(seen.leaves, (std::vector<keelwin::StopLeaves>{keelwin::StopLeaves::FoldersRemoved,
                                                             keelwin::StopLeaves::SharesUnchecked}));
    for (int n = 1; n <= fixture::kShares; ++n) EXPECT_EQ(seen.report.FoldersMade()[n - 1], u16(folder(n, kName)));
    const keelwin::RunEnd end = keelwin::ProtectEnd(0, seen.report, seen.lastMessage, u"report.pdf", u"D:\\", {});
    EXPECT_NE(end.box.body.find(u"D:\\Vesk1_report_pdf\nD:\\Vesk2_report_pdf\nD:\\Vesk3_report_pdf\n"),
              std::u16string::npos);
}

// A real update over an earlier protection, read as the front-end reads it:
// the status line goes through a protection's three steps, a stop would
// remove the new set throughout, and the box names the share folders by
// their own names (the tool made the new set under marked ones).
TEST(Contract, TheStepsOfAnUpdateAndItsFolders) {
    ScratchDir dir;
    writeFile(kName, pseudoRandomBytes(3000, 17));
    ASSERT_EQ(runTool("SPLIT", kName).exitCode, 0);
    writeFile(kName, pseudoRandomBytes(2500, 19));
    const ToolRun update = runTool("UPDATE", kName);
    ASSERT_EQ(update.exitCode, 0) << dump(update);
    const Seen seen = seenBy(update, messages::Operation::Update);
    EXPECT_EQ(seen.steps, kStepsOfAProtection);
    EXPECT_EQ(seen.leaves, (std::vector<keelwin::StopLeaves>{keelwin::StopLeaves::NewSetRemoved}));
    const keelwin::RunEnd end =
        keelwin::UpdateEnd(0, seen.report, seen.lastMessage, u"report.pdf", u"D:\\", {}, false);
    EXPECT_EQ(end.box.heading, u"report.pdf is protected again");
    EXPECT_NE(end.box.body.find(u"\nD:\\Vesk1_report_pdf\nD:\\Vesk2_report_pdf\nD:\\Vesk3_report_pdf\n"),
              std::u16string::npos)
        << std::string(end.box.body.begin(), end.box.body.end());
}

// The places as VESKSHAREFOLDERS lists them, with the platform's separator.
std::string listOf(const std::vector<std::string>& places) {
    std::string out;
    for (const std::string& p : places) out += (out.empty() ? "" : std::string(1, platform::pathListSeparator())) + p;
    return out;
}

// A real split to three places read as the front-end reads it: the box names
// each share folder where the tool made it.
TEST(Contract, AProtectionToThreePlacesNamesTheFoldersWhereTheyWereMade) {
    ScratchDir dir;
    writeFile(kName, pseudoRandomBytes(3000, 13));
    for (const char* place : {"one", "two", "three"}) fs::create_directory(place);
    const ToolRun split = runTool("SPLIT", kName, {}, {{"VESKSHAREFOLDERS", listOf({"one", "two", "three"})}});
    ASSERT_EQ(split.exitCode, 0) << dump(split);
    const Seen seen = seenBy(split, messages::Operation::Split);
    const keelwin::RunEnd end = keelwin::ProtectToPlacesEnd(0, seen.report, seen.lastMessage, u"report.pdf", u"D:\\",
                                                            {u"D:\\one", u"D:\\two", u"D:\\three"}, {});
    EXPECT_NE(end.box.body.find(u"\nD:\\one\\Vesk1_report_pdf\nD:\\two\\Vesk2_report_pdf\nD:\\three\\Vesk3_report_pdf\n"),
              std::u16string::npos)
        << std::string(end.box.body.begin(), end.box.body.end()) << dump(split);
}

// A real repair of a set kept apart (two places found, the third gone) read
// as the front-end reads it: the tool wrote nothing and named where the
// share folder would have gone and which share folder is there; given a
// place (VESKREPAIRTO, as the front-end joins it), it made the share folder
// there, and the box says so.
TEST(Contract, ARepairOfASetKeptApartNeedsAPlaceAndTakesTheOneGiven) {
    ScratchDir dir;
    writeFile(kName, pseudoRandomBytes(3000, 23));
    for (const char* place : {"one", "two", "three", "four"}) fs::create_directory(place);
    ASSERT_EQ(runTool("SPLIT", kName, {}, {{"VESKSHAREFOLDERS", listOf({"one", "two", "three"})}}).exitCode, 0);
    fs::remove_all(fs::path("three") / folder(3, kName));
    const fs::path here = fs::current_path();
    const std::map<std::string, std::string> found{{"VESKSHAREFOLDERS", (here / "two" / folder(2, kName)).string()}};
    fs::current_path(here / "one");
    const ToolRun refused = runTool("REPAIR", folder(1, kName), {}, found);
    std::map<std::string, std::string> placed = found;
    placed["VESKREPAIRTO"] = (here / "four").string();
    const ToolRun repaired = runTool("REPAIR", folder(1, kName), {}, placed);
    fs::current_path(here);

    ASSERT_EQ(refused.exitCode, 21) << dump(refused);
    const Seen seen = seenBy(refused, messages::Operation::Repair);
    ASSERT_EQ(seen.report.PlacesNeeded().size(), 1u) << dump(refused);
    EXPECT_EQ(seen.report.PlacesNeeded()[0].share, 3);
    EXPECT_EQ(seen.report.PlacesNeeded()[0].beside, 1);
    EXPECT_TRUE(seen.report.PlacesNeeded()[0].place.ends_with(u"one")) << dump(refused);
    const keelwin::RunEnd asked = keelwin::RepairEnd(21, seen.report, seen.lastMessage, u"report.pdf",
                                                     u16(folder(1, kName)), u"D:\\");
    EXPECT_TRUE(asked.box.offersRebuildElsewhere && asked.box.offersAnotherShare);
    EXPECT_FALSE(fs::exists(fs::path("one") / folder(3, kName))) << "the refused repair wrote beside share folder 1";

    ASSERT_EQ(repaired.exitCode, 0) << dump(repaired);
    const Seen rebuilt = seenBy(repaired, messages::Operation::Repair);
    EXPECT_TRUE(rebuilt.report.FoldersMade()[2].ends_with(u16(folder(3, kName)))) << dump(repaired);
    const keelwin::RunEnd end = keelwin::RepairEnd(0, rebuilt.report, rebuilt.lastMessage, u"report.pdf",
                                                   u16(folder(1, kName)), u"D:\\", {}, true);
    EXPECT_NE(end.box.body.find(u"\nThe share folder made again is in the place chosen, apart from the others.\nShare "
                                u"folder 3 was not found: if it still exists somewhere"),
              std::u16string::npos)
        << std::string(end.box.body.begin(), end.box.body.end());
    EXPECT_TRUE(fs::is_directory(fs::path("four") / folder(3, kName)));
    EXPECT_FALSE(fs::exists(fs::path("one") / folder(3, kName)));
}

// A run on a set that another run holds, read as the front-end reads it:
// the tool did nothing, and the box says another run works on the set.
TEST(Contract, ARunOnASetAnotherRunHoldsIsToldAsBusy) {
    ScratchDir dir;
    splitFile(kName, pseudoRandomBytes(3000, 29));
    fs::remove(kName);
    const std::vector<std::string> names =
        share_set::lockNamesOf<char>(false, platform::fullPathOf("."), folder(2, kName), {});
    ASSERT_EQ(names.size(), 1u);
    auto held = platform::holdLock(names.front());
    ASSERT_TRUE(held && *held) << "the lock could not be taken";

    test_support::CapturedLog log;
    entry::RunContext ctx;
    ctx.stages = entry::toolStages();
    ctx.getEnv = [](const char* name) -> std::string {
        if (std::string(name) == "VESKOPERATION") return "COMBINE";
        if (std::string(name) == "VESKFILELIST") return folder(1, kName);
        return {};
    };
    ctx.pause = [](unsigned) {};
    ctx.holdSets = entry::holdSetsOf;
    ToolRun run;
    run.exitCode = entry::run(ctx);
    for (const std::string& entry : log.entries()) run.output += entry;
    EXPECT_EQ(run.exitCode, 26) << run.output;
    const Seen seen = seenBy(run);
    EXPECT_TRUE(seen.report.SetBusy());
    const keelwin::RunEnd end = keelwin::SetBusyEnd(u"report.pdf", seen.lastMessage);
    EXPECT_EQ(end.box.heading, u"Another run is working on report.pdf");
    EXPECT_TRUE(end.box.body.ends_with(u"Details: the share tool said: Another run is working on the shares of report.pdf"))
        << std::string(end.box.body.begin(), end.box.body.end());
    EXPECT_FALSE(fs::exists(kName)) << "the refused restore wrote the file";
}

// A real repair read as the front-end reads it: which shares it rebuilt and
// where, its last word, the steps and what a stop would leave behind, and
// the box that names them.
struct RepairContractCase {
    const char* what;
    std::function<void()> change;  // done to an intact set
    std::vector<keelwin::RebuiltShare> rebuilt;
    const char* boxSays;
};

class RepairContract : public ::testing::TestWithParam<RepairContractCase> {};

TEST_P(RepairContract, TheFrontEndReadsWhatTheRepairRebuilt) {
    const RepairContractCase& c = GetParam();
    ScratchDir dir;
    splitFile(kName, pseudoRandomBytes(3000, 17));
    c.change();
    const ToolRun repair = runTool("REPAIR", folder(1, kName));
    ASSERT_EQ(repair.exitCode, 0) << dump(repair);
    const Seen seen = seenBy(repair, messages::Operation::Repair);
    EXPECT_EQ(seen.report.Rebuilt(), c.rebuilt) << dump(repair);
    EXPECT_EQ(seen.report.NothingToRepair(), c.rebuilt.empty());
    EXPECT_EQ(seen.report.SaidCannotRevoke(), !c.rebuilt.empty());
    const keelwin::RunEnd end =
        keelwin::RepairEnd(0, seen.report, seen.lastMessage, u"report.pdf", u16(folder(1, kName)), u"D:\\");
    EXPECT_NE(end.box.body.find(u16(c.boxSays)), std::u16string::npos)
        << std::string(end.box.body.begin(), end.box.body.end());
    if (!c.rebuilt.empty()) {
        EXPECT_EQ(seen.leaves, (std::vector<keelwin::StopLeaves>{keelwin::StopLeaves::NoSharePlaced,
                                                                 keelwin::StopLeaves::RepairUnchecked}));
        EXPECT_EQ(seen.steps.back(), u"Repairing the shares of report.pdf: checking every pair");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Repairs, RepairContract,
    ::testing::Values(
        RepairContractCase{"an intact set", [] {}, {}, "There was nothing to repair"},
        RepairContractCase{"file share 2 damaged",
                           [] { flipByte(filePath(2, kName), 100); },
                           {{1, 2, u16(filePath(2, kName))}},
                           "The file share of share folder 2: D:\\Vesk2_report_pdf\\F210_report.pdf"},
        RepairContractCase{"share folder 3 missing",
                           [] { fs::remove_all(folder(3, kName)); },
                           {{0, 3, u16(keyPath(3, kName))}, {1, 3, u16(filePath(3, kName))}},
                           "Share folder 3 (its key share and its file share): D:\\Vesk3_report_pdf\n"}),
    [](const ::testing::TestParamInfo<RepairContractCase>& param) {
        std::string name;
        for (const char* p = param.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

const auto removeFolder = [](int n) { return [n] { fs::remove_all(folder(n, kName)); }; };

INSTANTIATE_TEST_SUITE_P(
    CheckAndRestore, Contract,
    ::testing::Values(
        Case{"an intact set", [] {}, 0, "IIIIII", keelwin::Severity::Information, "All three share folders of report.pdf are intact",
             true, false, "\nRestored from share folders 1 and 2:\nD:\\Vesk1_report_pdf\nD:\\Vesk2_report_pdf"},
        Case{"file share 2 damaged", [] { flipByte(filePath(2, kName), 100); }, 24, "IIIIDI",
             keelwin::Severity::Warning, "Share folder 2 is damaged: Vesk2_report_pdf", true, false,
             "Restored from share folders 1, 2 and 3:\nD:\\Vesk1_report_pdf\nD:\\Vesk2_report_pdf\n"
             "D:\\Vesk3_report_pdf\nThe file share of share folder 2 is damaged: D:\\Vesk2_report_pdf\\F210_report.pdf\nUntil this is "
             "mended"},
        Case{"file share 2 copied over file share 3",
             [] { copyOver(filePath(2, kName), filePath(3, kName)); }, 24,
             "IIIIIC", keelwin::Severity::Warning,
             "Share folder 3 holds a copy of share folder 2's file share, not its own: Vesk3_report_pdf", true, false,
             "\nRestored from share folders 1 and 2:"},
        Case{"a folder where key share 1 should be", [] { replaceWithFolder(keyPath(1, kName)); }, 24, "RIIIII",
             keelwin::Severity::Warning, "Share folder 1 cannot be read (", true, false,
             "Restored from share folders 1, 2 and 3:\nD:\\Vesk1_report_pdf\nD:\\Vesk2_report_pdf\n"
             "D:\\Vesk3_report_pdf\nThe key share of share folder 1 is missing or cannot be read: D:\\Vesk1_report_pdf\\S110_report.pdf"},
        Case{"share folder 3 missing", removeFolder(3), 24, "IIMIIM", keelwin::Severity::Warning,
             "Share folder 3 is missing: Vesk3_report_pdf", true, false,
             "\nRestored from share folders 1 and 2:\nD:\\Vesk1_report_pdf\nD:\\Vesk2_report_pdf\nShare folder 3 is "
             "missing or cannot be read: D:\\Vesk3_report_pdf\nUntil this is mended"},
        Case{"share folders 2 and 3 missing",
             [] {
                 fs::remove_all(folder(2, kName));
                 fs::remove_all(folder(3, kName));
             },
             23, "UMMUMM", keelwin::Severity::Error, "cannot be restored from these share folders", false, true,
             "Share folder 1 was found: D:\\Vesk1_report_pdf\nShare folder 2 was not found: D:\\Vesk2_report_pdf\n"
             "Share folder 3 was not found: D:\\Vesk3_report_pdf\nTwo share folders are needed to restore "
             "report.pdf, and fewer were found whole.\nFind share folder 2 (Vesk2_report_pdf) or share folder 3 "
             "(Vesk3_report_pdf), on another drive or in a backup for example, and choose Find another share "
             "folder"},
        Case{"two file shares damaged",
             [] {
                 flipByte(filePath(1, kName), 10);
                 flipByte(filePath(2, kName), 10);
             },
             23, "UUUUUU", keelwin::Severity::Error, "cannot be restored from these share folders", false, false,
             "No two of the three share folders give back report.pdf: at least two of them are damaged.\nLook for "
             "other copies of the share folders: any two intact ones restore report.pdf.\nDetails: the share tool "
             "said: "}),
    [](const ::testing::TestParamInfo<Case>& param) {
        std::string name;
        for (const char* p = param.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

}  // namespace
