// The run protocol with stand-in stages: inputs, dispatch, pauses, exit codes.
#include "entry/entry.h"
#include "messages/operations.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct Harness {
    std::map<std::string, std::string> env;
    std::vector<std::string> calls;  // stage names and "pause N" in order
    std::map<std::string, bool> results{
        {"CreateShareFolders", true}, {"SplitFile", true}, {"CombineAndVerifySplittedFiles", true}, {"CombineFiles", true}};

    // The split's stages show the share set they were handed: the file's
    // name and the first share folder.
    entry::SplitStage splitStage(const std::string& name) {
        return [this, name](const share_set::ShareSet& set) {
            calls.push_back(name + "(" + set.name() + " in " + set.folder(1) + ")");
            return results[name];
        };
    }
    static std::string shown(const entry::RestoreTarget& t) {
        std::string s = t.folderName;
        for (const auto& f : t.furtherFolders) s += " +" + f;
        if (!t.restoreTo.empty()) s += " to " + t.restoreTo;
        for (const auto& f : t.repairTo) s += " rebuilt in " + f;
        return s;
    }
    entry::CheckStage checkStage() {
        return [this](const entry::RestoreTarget& t) {
            calls.push_back("CheckShares(" + shown(t) + ")");
            return check;
        };
    }
    CheckResult check = CheckResult::Intact;
    RepairResult repair = RepairResult::Repaired;
    bool placesRefused = false;
    bool busy = false;  // another run holds the set
    // The set a split makes, in its places; a refusal is the stage's own.
    entry::PlacesStage placesStage() {
        return [this](const entry::SplitTarget& t) -> std::optional<share_set::ShareSet> {
            if (placesRefused) {
                calls.push_back("ShareFoldersToMake refused");
                return std::nullopt;
            }
            return share_set::ShareSet::ofFile(t.fileName, t.places);
        };
    }
    entry::RepairStage repairStage() {
        return [this](const entry::RestoreTarget& t) {
            calls.push_back("RepairShares(" + shown(t) + ")");
            return repair;
        };
    }
    entry::RestoreStage restoreStage(const std::string& name) {
        return [this, name](const entry::RestoreTarget& t) {
            calls.push_back(name + "(" + shown(t) + ")");
            return results[name];
        };
    }

    // An update's plan: over an earlier set (its new set under marked
    // names), or none there (a split).
    bool earlierSet = true;
    entry::ReplacementStage replacementStage() {
        return [this](const entry::SplitTarget& t) -> std::optional<Replacement> {
            Replacement r;
            r.split = !earlierSet;
            r.set = share_set::ShareSet::ofFile(t.fileName, t.places);
            std::vector<std::string> marked;
            for (int n = 1; n <= r.set.shares(); ++n) marked.push_back(r.set.folder(n) + ".new");
            r.marked = share_set::ShareSet::inFolderPaths(t.fileName, marked, r.set.shape());
            return r;
        };
    }
    entry::ReplaceStage replaceStage(const std::string& name) {
        return [this, name](const Replacement& r) {
            calls.push_back(name + "(" + r.set.folder(1) + ")");
            return results.contains(name) ? results[name] : true;
        };
    }

    int run() {
        entry::RunContext ctx;
        ctx.stages = {placesStage(),       splitStage("CreateShareFolders"), splitStage("SplitFile"),
                      splitStage("CombineAndVerifySplittedFiles"), restoreStage("CombineFiles"), checkStage(),
                      repairStage(), replacementStage(), replaceStage("DiscardReplacement"),
                      replaceStage("PutReplacementInPlace")};
        ctx.getEnv = [this](const char* name) {
            auto it = env.find(name);
            return it == env.end() ? std::string() : it->second;
        };
        ctx.pause = [this](unsigned ms) { calls.push_back("pause " + std::to_string(ms)); };
        ctx.pathListSeparator = ';';
        ctx.prepare = [this] { calls.push_back("prepare"); };
        ctx.holdSets = [this](const entry::Request& r) {
            calls.push_back("holdSets(" + r.name + ")");
            return !busy;
        };
        return entry::run(ctx);
    }
};

// The calls without the sets' hold, which every run with a request takes
// right after readying (AnotherRunOnTheSetIsRefusedBeforeAnyStage).
std::vector<std::string> withoutTheHold(std::vector<std::string> calls) {
    std::erase_if(calls, [](const std::string& c) { return c.starts_with("holdSets("); });
    return calls;
}

TEST(Entry, InputsDecideWhatRuns) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
        int code;
        std::vector<std::string> calls;
    } cases[] = {
        {"nothing set", {}, 2, {}},
        {"operation empty", {{"VESKOPERATION", ""}, {"VESKFILELIST", "a.txt"}}, 2, {}},
        {"file name empty", {{"VESKOPERATION", "SPLIT"}, {"VESKFILELIST", ""}}, 2, {}},
        {"file name unset", {{"VESKOPERATION", "COMBINE"}}, 2, {}},
        {"lower-case operation", {{"VESKOPERATION", "split"}, {"VESKFILELIST", "a.txt"}}, 0, {"prepare", "pause 2000"}},
        {"unknown operation", {{"VESKOPERATION", "SPLIT "}, {"VESKFILELIST", "a.txt"}}, 0, {"prepare", "pause 2000"}},
        {"split",
         {{"VESKOPERATION", "SPLIT"}, {"VESKFILELIST", "r.pdf"}},
         0,
         {"prepare", "CreateShareFolders(r.pdf in Vesk1_r_pdf)", "pause 1000", "SplitFile(r.pdf in Vesk1_r_pdf)",
          "pause 1000", "CombineAndVerifySplittedFiles(r.pdf in Vesk1_r_pdf)", "pause 2000"}},
        {"combine",
         {{"VESKOPERATION", "COMBINE"}, {"VESKFILELIST", "Vesk2_r_pdf"}},
         0,
         {"prepare", "CombineFiles(Vesk2_r_pdf)", "pause 2000"}},
        {"combine with further share folders",
         {{"VESKOPERATION", "COMBINE"}, {"VESKFILELIST", "Vesk2_r_pdf"}, {"VESKSHAREFOLDERS", "E:\\x;;F:\\y z;"}},
         0,
         {"prepare", "CombineFiles(Vesk2_r_pdf +E:\\x +F:\\y z)", "pause 2000"}},
        {"split to three places",
         {{"VESKOPERATION", "SPLIT"}, {"VESKFILELIST", "r.pdf"}, {"VESKSHAREFOLDERS", "E:\\;F:\\b;G:\\c"}},
         0,
         {"prepare", "CreateShareFolders(r.pdf in E:\\Vesk1_r_pdf)", "pause 1000", "SplitFile(r.pdf in E:\\Vesk1_r_pdf)",
          "pause 1000", "CombineAndVerifySplittedFiles(r.pdf in E:\\Vesk1_r_pdf)", "pause 2000"}},
        {"repair",
         {{"VESKOPERATION", "REPAIR"}, {"VESKFILELIST", "Vesk2_r_pdf"}, {"VESKSHAREFOLDERS", "E:\\x"}},
         0,
         {"prepare", "RepairShares(Vesk2_r_pdf +E:\\x)", "pause 2000"}},
        {"combine to a chosen folder",
         {{"VESKOPERATION", "COMBINE"}, {"VESKFILELIST", "Vesk2_r_pdf"}, {"VESKRESTORETO", "D:\\safe"}},
         0,
         {"prepare", "CombineFiles(Vesk2_r_pdf to D:\\safe)", "pause 2000"}},
        {"update over an earlier set",
         {{"VESKOPERATION", "UPDATE"}, {"VESKFILELIST", "r.pdf"}},
         0,
         {"prepare", "CreateShareFolders(r.pdf in Vesk1_r_pdf.new)", "pause 1000", "SplitFile(r.pdf in Vesk1_r_pdf.new)",
          "pause 1000", "CombineAndVerifySplittedFiles(r.pdf in Vesk1_r_pdf.new)", "PutReplacementInPlace(Vesk1_r_pdf)",
          "pause 2000"}},
        {"check, all intact",
         {{"VESKOPERATION", "CHECK"}, {"VESKFILELIST", "Vesk1_r_pdf"}, {"VESKSHAREFOLDERS", "G:\\s"}},
         0,
         {"prepare", "CheckShares(Vesk1_r_pdf +G:\\s)", "pause 2000"}},
    };
    for (const Case& c : cases) {
        Harness h;
        h.env = c.env;
        EXPECT_EQ(h.run(), c.code) << c.name;
        EXPECT_EQ(withoutTheHold(h.calls), c.calls) << c.name;
    }
}

TEST(Entry, AFailedStageEndsTheRunAtOnceWithItsCode) {
    struct Case {
        const char* operation;
        const char* failing;
        int code;
        std::vector<std::string> calls;
    } cases[] = {
        {"SPLIT", "CreateShareFolders", 20, {"prepare", "CreateShareFolders(f in Vesk1_f)"}},
        {"SPLIT", "SplitFile", 21, {"prepare", "CreateShareFolders(f in Vesk1_f)", "pause 1000", "SplitFile(f in Vesk1_f)"}},
        {"SPLIT",
         "CombineAndVerifySplittedFiles",
         22,
         {"prepare", "CreateShareFolders(f in Vesk1_f)", "pause 1000", "SplitFile(f in Vesk1_f)", "pause 1000",
          "CombineAndVerifySplittedFiles(f in Vesk1_f)"}},
        {"COMBINE", "CombineFiles", 23, {"prepare", "CombineFiles(f)"}},
        // An update that fails before its new set is in place removes it.
        {"UPDATE", "SplitFile", 21,
         {"prepare", "CreateShareFolders(f in Vesk1_f.new)", "pause 1000", "SplitFile(f in Vesk1_f.new)",
          "DiscardReplacement(Vesk1_f)"}},
        {"UPDATE", "CombineAndVerifySplittedFiles", 22,
         {"prepare", "CreateShareFolders(f in Vesk1_f.new)", "pause 1000", "SplitFile(f in Vesk1_f.new)", "pause 1000",
          "CombineAndVerifySplittedFiles(f in Vesk1_f.new)", "DiscardReplacement(Vesk1_f)"}},
        {"UPDATE", "PutReplacementInPlace", 21,
         {"prepare", "CreateShareFolders(f in Vesk1_f.new)", "pause 1000", "SplitFile(f in Vesk1_f.new)", "pause 1000",
          "CombineAndVerifySplittedFiles(f in Vesk1_f.new)", "PutReplacementInPlace(Vesk1_f)"}},
    };
    for (const Case& c : cases) {
        Harness h;
        h.env = {{"VESKOPERATION", c.operation}, {"VESKFILELIST", "f"}};
        h.results[c.failing] = false;
        EXPECT_EQ(h.run(), c.code) << c.failing;
        EXPECT_EQ(withoutTheHold(h.calls), c.calls) << c.failing;
    }
}

// A check's three outcomes: all intact is a success (with its pause); a set
// that still restores but lost a share, and one that does not restore, end
// at once with their own codes.
// An update with no earlier set there is a split, stage for stage.
TEST(Entry, AnUpdateWithNoEarlierSetIsASplit) {
    Harness update, split;
    update.env = {{"VESKOPERATION", "UPDATE"}, {"VESKFILELIST", "f"}};
    update.earlierSet = false;
    split.env = {{"VESKOPERATION", "SPLIT"}, {"VESKFILELIST", "f"}};
    EXPECT_EQ(update.run(), 0);
    EXPECT_EQ(split.run(), 0);
    EXPECT_EQ(update.calls, split.calls);
}

// Places a split cannot use are refused before any stage runs.
TEST(Entry, RefusedPlacesEndASplitWithTwenty) {
    Harness h;
    h.env = {{"VESKOPERATION", "SPLIT"}, {"VESKFILELIST", "f"}, {"VESKSHAREFOLDERS", "a;b"}};
    h.placesRefused = true;
    EXPECT_EQ(h.run(), 20);
    EXPECT_EQ(h.calls, (std::vector<std::string>{"prepare", "holdSets(f)", "ShareFoldersToMake refused"}));
}

// A set another run holds: the run is refused with 26 before any stage, and
// its one entry names the file (for a share folder, the file its name
// spells), for every operation.
TEST(Entry, AnotherRunOnTheSetIsRefusedBeforeAnyStage) {
    for (const auto& [operation, name, file] :
         {std::tuple{"SPLIT", "r.pdf", "r.pdf"}, {"UPDATE", "r.pdf", "r.pdf"}, {"COMBINE", "Vesk2_r_pdf", "r.pdf"},
          {"CHECK", "Vesk1_r_pdf", "r.pdf"}, {"REPAIR", "Vesk3_r_pdf", "r.pdf"}}) {
        Harness h;
        h.env = {{"VESKOPERATION", operation}, {"VESKFILELIST", name}};
        h.busy = true;
        test_support::CapturedLog log;
        EXPECT_EQ(h.run(), 26) << operation;
        EXPECT_EQ(h.calls, (std::vector<std::string>{"prepare", "holdSets(" + std::string(name) + ")"})) << operation;
        EXPECT_EQ(log.messages(), std::vector<std::string>{"\tAnother run is working on the shares of " +
                                                           std::string(file) + "\n"})
            << operation;
    }
}

// A repair's outcomes and their codes: rebuilt or nothing to rebuild is a
// success (with its pause); the others end at once.
TEST(Entry, ARepairEndsWithTheCodeOfItsOutcome) {
    struct Case {
        RepairResult outcome;
        int code;
        std::vector<std::string> calls;
    } cases[] = {
        {RepairResult::Repaired, 0, {"prepare", "RepairShares(Vesk1_f)", "pause 2000"}},
        {RepairResult::NothingToRepair, 0, {"prepare", "RepairShares(Vesk1_f)", "pause 2000"}},
        {RepairResult::Lost, 23, {"prepare", "RepairShares(Vesk1_f)"}},
        {RepairResult::WriteFailed, 21, {"prepare", "RepairShares(Vesk1_f)"}},
        {RepairResult::VerifyFailed, 22, {"prepare", "RepairShares(Vesk1_f)"}},
    };
    for (const Case& c : cases) {
        Harness h;
        h.env = {{"VESKOPERATION", "REPAIR"}, {"VESKFILELIST", "Vesk1_f"}};
        h.repair = c.outcome;
        EXPECT_EQ(h.run(), c.code);
        EXPECT_EQ(withoutTheHold(h.calls), c.calls);
    }
}

TEST(Entry, ACheckEndsWithTheCodeOfWhatItFound) {
    struct Case {
        CheckResult found;
        int code;
        std::vector<std::string> calls;
    } cases[] = {
        {CheckResult::Intact, 0, {"prepare", "CheckShares(Vesk1_f)", "pause 2000"}},
        {CheckResult::Restorable, 24, {"prepare", "CheckShares(Vesk1_f)"}},
        {CheckResult::Lost, 23, {"prepare", "CheckShares(Vesk1_f)"}},
        {CheckResult::Interrupted, 25, {"prepare", "CheckShares(Vesk1_f)"}},
    };
    for (const Case& c : cases) {
        Harness h;
        h.env = {{"VESKOPERATION", "CHECK"}, {"VESKFILELIST", "Vesk1_f"}};
        h.check = c.found;
        EXPECT_EQ(h.run(), c.code);
        EXPECT_EQ(withoutTheHold(h.calls), c.calls);
    }
}

// Every row of the table of operations reaches, by its word, the stages of
// its own operation and no other's: a row added without its stages, or a
// table of stages out of step with the rows, fails here.
TEST(Entry, EveryOperationsWordRunsItsOwnStages) {
    const std::map<messages::Operation, std::vector<std::string>> stagesOf{
        {messages::Operation::Split,
         {"CreateShareFolders(f in Vesk1_f)", "SplitFile(f in Vesk1_f)", "CombineAndVerifySplittedFiles(f in Vesk1_f)"}},
        {messages::Operation::Combine, {"CombineFiles(f)"}},
        {messages::Operation::Check, {"CheckShares(f)"}},
        {messages::Operation::Repair, {"RepairShares(f)"}},
        {messages::Operation::Update,
         {"CreateShareFolders(f in Vesk1_f.new)", "SplitFile(f in Vesk1_f.new)",
          "CombineAndVerifySplittedFiles(f in Vesk1_f.new)", "PutReplacementInPlace(Vesk1_f)"}},
    };
    for (const messages::OperationRow& row : messages::kOperations) {
        Harness h;
        h.env = {{"VESKOPERATION", std::string(row.word)}, {"VESKFILELIST", "f"}};
        EXPECT_EQ(h.run(), 0) << row.word;
        std::vector<std::string> stages;
        for (const std::string& call : withoutTheHold(h.calls))
            if (call != "prepare" && !call.starts_with("pause ")) stages.push_back(call);
        const auto expected = stagesOf.find(row.operation);
        ASSERT_NE(expected, stagesOf.end()) << row.word << " has no stages in this test";
        EXPECT_EQ(stages, expected->second) << row.word;
    }
}

}  // namespace
