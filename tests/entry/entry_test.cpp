// The run protocol with stand-in stages: inputs, dispatch, pauses, exit codes.
#include "entry/entry.h"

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
        return s;
    }
    entry::CheckStage checkStage() {
        return [this](const entry::RestoreTarget& t) {
            calls.push_back("CheckShares(" + shown(t) + ")");
            return check;
        };
    }
    CheckResult check = CheckResult::Intact;
    entry::RestoreStage restoreStage(const std::string& name) {
        return [this, name](const entry::RestoreTarget& t) {
            calls.push_back(name + "(" + shown(t) + ")");
            return results[name];
        };
    }

    int run() {
        entry::RunContext ctx;
        ctx.stages = {splitStage("CreateShareFolders"), splitStage("SplitFile"),
                      splitStage("CombineAndVerifySplittedFiles"), restoreStage("CombineFiles"), checkStage()};
        ctx.getEnv = [this](const char* name) {
            auto it = env.find(name);
            return it == env.end() ? std::string() : it->second;
        };
        ctx.pause = [this](unsigned ms) { calls.push_back("pause " + std::to_string(ms)); };
        ctx.pathListSeparator = ';';
        ctx.prepare = [this] { calls.push_back("prepare"); };
        return entry::run(ctx);
    }
};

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
        {"check, all intact",
         {{"VESKOPERATION", "CHECK"}, {"VESKFILELIST", "Vesk1_r_pdf"}, {"VESKSHAREFOLDERS", "G:\\s"}},
         0,
         {"prepare", "CheckShares(Vesk1_r_pdf +G:\\s)", "pause 2000"}},
    };
    for (const Case& c : cases) {
        Harness h;
        h.env = c.env;
        EXPECT_EQ(h.run(), c.code) << c.name;
        EXPECT_EQ(h.calls, c.calls) << c.name;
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
    };
    for (const Case& c : cases) {
        Harness h;
        h.env = {{"VESKOPERATION", c.operation}, {"VESKFILELIST", "f"}};
        h.results[c.failing] = false;
        EXPECT_EQ(h.run(), c.code) << c.failing;
        EXPECT_EQ(h.calls, c.calls) << c.failing;
    }
}

// A check's three outcomes: all intact is a success (with its pause); a set
// that still restores but lost a share, and one that does not restore, end
// at once with their own codes.
TEST(Entry, ACheckEndsWithTheCodeOfWhatItFound) {
    struct Case {
        CheckResult found;
        int code;
        std::vector<std::string> calls;
    } cases[] = {
        {CheckResult::Intact, 0, {"prepare", "CheckShares(Vesk1_f)", "pause 2000"}},
        {CheckResult::Restorable, 24, {"prepare", "CheckShares(Vesk1_f)"}},
        {CheckResult::Lost, 23, {"prepare", "CheckShares(Vesk1_f)"}},
    };
    for (const Case& c : cases) {
        Harness h;
        h.env = {{"VESKOPERATION", "CHECK"}, {"VESKFILELIST", "Vesk1_f"}};
        h.check = c.found;
        EXPECT_EQ(h.run(), c.code);
        EXPECT_EQ(h.calls, c.calls);
    }
}

}  // namespace
