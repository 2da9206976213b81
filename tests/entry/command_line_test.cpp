// The command line read into a run's request: each command with its
// options, paths as typed from the shell's folder, names that begin with a
// dash, the standard streams, help and version, and every usage error; and
// the request the same as the variables', reaching the same stages.
#include "entry/command_line.h"
#include "entry/entry.h"
#include "entry/usage_text.h"
#include "messages/operations.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using entry::CommandLine;
using entry::parseCommandLine;
using Args = std::vector<std::string>;

const std::string kShell = "/home/ann";

CommandLine parse(const Args& args) { return parseCommandLine(args, kShell, "/", "9.8.7.6"); }

TEST(CommandLine, EachCommandGivesItsRequest) {
    struct Case {
        Args args;
        std::string operation, name, workingFolder;
        std::vector<std::string> shareFolders{};
        std::string restoreTo{};
        // What the command asks beyond the request: "pause", "quiet",
        // "force", "same place", "stdin", "stdout".
        std::vector<std::string> asks{};
    } cases[] = {
        {{"protect", "report.pdf"}, "SPLIT", "report.pdf", ""},
        {{"protect", "docs/report.pdf"}, "SPLIT", "report.pdf", "docs"},
        {{"protect", "../docs//report.pdf"}, "SPLIT", "report.pdf", "../docs"},
        {{"protect", "/srv/data/report.pdf"}, "SPLIT", "report.pdf", "/srv/data"},
        {{"protect", "/report.pdf"}, "SPLIT", "report.pdf", "/"},
        {{"protect", "my report - v2.pdf"}, "SPLIT", "my report - v2.pdf", ""},
        {{"protect", "--", "-draft.pdf"}, "SPLIT", "-draft.pdf", ""},
        {{"protect", "--", "--"}, "SPLIT", "--", ""},
        {{"protect", "--no-pause", "--", "docs/-x"}, "SPLIT", "-x", "docs"},
        {{"protect", "--pause", "r.pdf", "-q"}, "SPLIT", "r.pdf", "", {}, "", {"pause", "quiet"}},
        {{"-q", "--pause", "check", "v"}, "CHECK", "v", "", {}, "", {"pause", "quiet"}},
        {{"--quiet", "restore", "v", "--force"}, "COMBINE", "v", "", {}, "", {"quiet", "force"}},
        // A file read from standard input, protected under its --name in
        // the shell's folder; a restore to standard output.
        {{"protect", "-", "--name", "photos.tar"}, "SPLIT", "photos.tar", "", {}, "", {"stdin"}},
        {{"protect", "--name=n.txt", "--to", "a", "b", "c", "--", "-"}, "SPLIT", "n.txt", "", {"a", "b", "c"}, "", {"stdin"}},
        {{"update", "-", "--name", "n.txt"}, "UPDATE", "n.txt", "", {}, "", {"stdin"}},
        {{"restore", "usb/Vesk1_r_pdf", "--to", "-"}, "COMBINE", "Vesk1_r_pdf", "usb", {}, "", {"stdout"}},
        {{"restore", "Vesk1_r_pdf", "--to=-", "--with=w"}, "COMBINE", "Vesk1_r_pdf", "", {"w"}, "", {"stdout"}},
        // Three places: kept as typed where the run stays in the shell's
        // folder, made absolute from it where the run works in another.
        {{"protect", "r.pdf", "--to", "a", "/b", "c d"}, "SPLIT", "r.pdf", "", {"a", "/b", "c d"}},
        {{"protect", "--to", "a", "/b", "c", "docs/r.pdf"}, "SPLIT", "r.pdf", "docs", {"/home/ann/a", "/b", "/home/ann/c"}},
        {{"protect", "r.pdf", "--replace"}, "UPDATE", "r.pdf", ""},
        {{"protect", "--replace", "x/r.pdf", "--to", "p", "q", "r"}, "UPDATE", "r.pdf", "x",
         {"/home/ann/p", "/home/ann/q", "/home/ann/r"}},
        {{"protect", "r.pdf", "--to", "p", "p", "../p", "--same-place"}, "SPLIT", "r.pdf", "", {"p", "p", "../p"}, "",
         {"same place"}},
        {{"protect", "r.pdf", "--to=p", "q", "r"}, "SPLIT", "r.pdf", "", {"p", "q", "r"}},
        {{"update", "r.pdf"}, "UPDATE", "r.pdf", ""},
        {{"update", "r.pdf", "--to", "p", "q", "r"}, "UPDATE", "r.pdf", "", {"p", "q", "r"}},
        {{"restore", "Vesk2_r_pdf"}, "COMBINE", "Vesk2_r_pdf", ""},
        // A share folder as a shell completes it, with a separator at its end.
        {{"restore", "usb/Vesk2_r_pdf/"}, "COMBINE", "Vesk2_r_pdf", "usb"},
        {{"restore", "Vesk1_r_pdf", "--with", "../b:c/Vesk2_r_pdf", "--with", "/m/Vesk3_r_pdf"}, "COMBINE", "Vesk1_r_pdf", "",
         {"../b:c/Vesk2_r_pdf", "/m/Vesk3_r_pdf"}},
        {{"restore", "usb1/Vesk1_r_pdf", "--with", "usb2/Vesk2_r_pdf", "--to", "out"}, "COMBINE", "Vesk1_r_pdf", "usb1",
         {"/home/ann/usb2/Vesk2_r_pdf"}, "/home/ann/out"},
        {{"restore", "--to", "/tmp", "Vesk1_r_pdf"}, "COMBINE", "Vesk1_r_pdf", "", {}, "/tmp"},
        {{"check", "Vesk3_r_pdf", "--with", "x"}, "CHECK", "Vesk3_r_pdf", "", {"x"}},
        {{"check", "--no-pause", "/a/Vesk3_r_pdf"}, "CHECK", "Vesk3_r_pdf", "/a"},
        {{"--no-pause", "repair", "Vesk1_r_pdf"}, "REPAIR", "Vesk1_r_pdf", ""},
        {{"repair", "s/Vesk1_r_pdf", "--with=t"}, "REPAIR", "Vesk1_r_pdf", "s", {"/home/ann/t"}},
    };
    for (const Case& c : cases) {
        const std::string shown = ::testing::PrintToString(c.args);
        const CommandLine line = parse(c.args);
        ASSERT_EQ(line.kind, CommandLine::Kind::Run) << shown << ": " << line.text;
        EXPECT_EQ(messages::rowOf(line.request.operation).word, c.operation) << shown;
        EXPECT_EQ(line.request.name, c.name) << shown;
        EXPECT_EQ(line.workingFolder, c.workingFolder) << shown;
        EXPECT_EQ(line.request.furtherFolders, c.shareFolders) << shown;
        EXPECT_EQ(line.request.restoreTo, c.restoreTo) << shown;
        std::vector<std::string> asks;
        for (const auto& [asked, word] : {std::pair{line.pause, "pause"}, {line.quiet, "quiet"}, {line.force, "force"},
                                          {line.samePlace, "same place"}, {line.fromStdin, "stdin"},
                                          {line.toStdout, "stdout"}})
            if (asked) asks.push_back(word);
        EXPECT_EQ(asks, c.asks) << shown;
    }
}

TEST(CommandLine, WindowsPathsAreCutAtEitherSeparator) {
    const auto line = parseCommandLine({"restore", "E:\\usb\\Vesk1_r_pdf\\", "--with", "F:\\Vesk2_r_pdf", "--with", "x\\y"},
                                       "C:\\Users\\ann", "/\\", "1");
    ASSERT_EQ(line.kind, CommandLine::Kind::Run) << line.text;
    EXPECT_EQ(line.workingFolder, "E:\\usb");
    EXPECT_EQ(line.request.name, "Vesk1_r_pdf");
    EXPECT_EQ(line.request.furtherFolders, (std::vector<std::string>{"F:\\Vesk2_r_pdf", "C:\\Users\\ann/x\\y"}));
    const auto root = parseCommandLine({"protect", "E:\\r.pdf"}, "C:\\", "/\\", "1");
    EXPECT_EQ(root.workingFolder, "E:\\");
}

// A usage error touches nothing: it names what was wrong and points to the
// help of the command it was in.
TEST(CommandLine, UsageErrorsNameWhatWasWrong) {
    struct Case {
        Args args;
        std::string says, pointsTo;
    } cases[] = {
        {{"split", "r.pdf"}, "unknown command 'split'", "duonel --help"},
        {{"Protect", "r.pdf"}, "unknown command 'Protect'", "duonel --help"},
        {{"--bogus"}, "unknown option '--bogus'", "duonel --help"},
        {{"--no-pause"}, "a command is needed", "duonel --help"},
        {{"--no-pause", "--bogus", "check", "v"}, "unknown option '--bogus'", "duonel --help"},
        {{"--no-pause", "frob", "v"}, "unknown command 'frob'", "duonel --help"},
        {{"protect"}, "FILE is required", "duonel protect --help"},
        {{"protect", "a", "b"}, "one argument too many: 'b'", "duonel protect --help"},
        {{"protect", "a", "--", "b"}, "one argument too many: 'b'", "duonel protect --help"},
        {{"protect", "--", "a", "b"}, "one argument too many: 'b'", "duonel protect --help"},
        {{"protect", "-draft.pdf"}, "unknown option '-draft.pdf'", "duonel protect --help"},
        {{"protect", "a", "--with", "x"}, "unknown option '--with'", "duonel protect --help"},
        {{"protect", "a", "--to", "x", "y"}, "--to takes three folders", "duonel protect --help"},
        {{"protect", "a", "--to", "x", "y", "z", "w"}, "--to takes three folders", "duonel protect --help"},
        {{"update", "a", "--to"}, "--to takes three folders", "duonel update --help"},
        {{"protect", ""}, "the name given is empty", "duonel protect --help"},
        {{"protect", "/"}, "'/' names no file", "duonel protect --help"},
        {{"restore", "."}, "'.' names no share folder", "duonel restore --help"},
        {{"check", "a/../"}, "'a/../' names no share folder", "duonel check --help"},
        {{"update", "a", "--replace"}, "unknown option '--replace'", "duonel update --help"},
        {{"restore"}, "SHARE-FOLDER is required", "duonel restore --help"},
        {{"restore", "v", "--to"}, "--to takes a FOLDER after it", "duonel restore --help"},
        {{"check", "v", "--with"}, "--with takes a FOLDER after it", "duonel check --help"},
        {{"protect", "-", "--name"}, "--name takes a NAME after it", "duonel protect --help"},
        {{"restore", "v", "--to", "a", "b"}, "one argument too many: 'b'", "duonel restore --help"},
        {{"restore", "v", "--with", "a", "b"}, "one argument too many: 'b'", "duonel restore --help"},
        {{"check", "v", "--to", "a"}, "unknown option '--to'", "duonel check --help"},
        {{"check", "v", "--", "--no-pause"}, "one argument too many: '--no-pause'", "duonel check --help"},
        {{"repair", "v", "-x"}, "unknown option '-x'", "duonel repair --help"},
        {{"repair", "v", "--replace"}, "unknown option '--replace'", "duonel repair --help"},
        {{"restore", "v", "--to", "a", "--to", "b"}, "--to is given more than once; it takes one folder",
         "duonel restore --help"},
        {{"protect", "a", "--to", "x", "y", "z", "--to", "u", "v", "w"}, "--to takes three folders", "duonel protect --help"},
        {{"protect", "a", "--force"}, "unknown option '--force'", "duonel protect --help"},
        {{"check", "v", "--same-place"}, "unknown option '--same-place'", "duonel check --help"},
        {{"repair", "v", "--name", "n"}, "unknown option '--name'", "duonel repair --help"},
        // Standard input needs a name; a name is for standard input alone.
        {{"protect", "-"}, "needs the name it is protected under: protect - --name NAME", "duonel protect --help"},
        {{"protect", "a", "--name", "b"}, "--name names a file read from standard input", "duonel protect --help"},
        {{"protect", "-", "--name", "x/y"}, "--name takes a file's name, without a folder: 'x/y'", "duonel protect --help"},
        {{"protect", "-", "--name", ".."}, "--name takes a file's name, without a folder: '..'", "duonel protect --help"},
        {{"protect", "-", "--name", "a", "--name", "b"}, "--name is given more than once", "duonel protect --help"},
        {{"restore", "-"}, "'-' names no share folder", "duonel restore --help"},
        {{"check", "--", "-"}, "'-' names no share folder", "duonel check --help"},
    };
    for (const Case& c : cases) {
        const std::string shown = ::testing::PrintToString(c.args);
        const CommandLine line = parse(c.args);
        ASSERT_EQ(line.kind, CommandLine::Kind::UsageError) << shown;
        EXPECT_NE(line.text.find(c.says), std::string::npos) << shown << ": " << line.text;
        EXPECT_NE(line.text.find("Try '" + c.pointsTo + "'"), std::string::npos) << shown << ": " << line.text;
        EXPECT_EQ(std::count(line.text.begin(), line.text.end(), '\n'), 2) << shown << ": " << line.text;
    }
}

TEST(CommandLine, HelpAndVersionComeBeforeEverythingElse) {
    struct Case {
        Args args;
        CommandLine::Kind kind;
        std::string begins;
    } cases[] = {
        {{"--help"}, CommandLine::Kind::Help, "Usage: duonel COMMAND"},
        {{"-h"}, CommandLine::Kind::Help, "Usage: duonel COMMAND"},
        {{"-q", "--help"}, CommandLine::Kind::Help, "Usage: duonel COMMAND"},
        {{"protect", "--help"}, CommandLine::Kind::Help, "Usage: duonel protect FILE"},
        {{"restore", "-h", "x", "y", "z"}, CommandLine::Kind::Help, "Usage: duonel restore SHARE-FOLDER"},
        {{"check", "v", "--help"}, CommandLine::Kind::Help, "Usage: duonel check SHARE-FOLDER"},
        {{"repair", "--help"}, CommandLine::Kind::Help, "Usage: duonel repair SHARE-FOLDER"},
        {{"update", "--help"}, CommandLine::Kind::Help, "Usage: duonel update FILE"},
        {{"--version"}, CommandLine::Kind::Version, "duonel 9.8.7.6\n"},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.args);
        EXPECT_EQ(line.kind, c.kind) << ::testing::PrintToString(c.args);
        EXPECT_TRUE(line.text.starts_with(c.begins)) << ::testing::PrintToString(c.args) << ": " << line.text;
    }
    // The tool's page lists every command and every exit code; each
    // command's page gives an example of it.
    const std::string_view tool = entry::kHelpPages[0].text;
    for (const char* command : {"protect", "restore", "check", "repair", "update"}) {
        EXPECT_NE(tool.find(std::string("\n  ") + command + " "), std::string_view::npos) << command;
        const std::string page = parse({command, "--help"}).text;
        EXPECT_NE(page.find("Example"), std::string::npos) << command;
        EXPECT_NE(page.find(std::string(":\n  duonel ") + command), std::string::npos) << command;
    }
    for (const char* code : {"0", "1", "2", "20", "21", "22", "23", "24", "130"})
        EXPECT_NE(tool.find(std::string("\n  ") + code + " "), std::string_view::npos) << code;
}

// The stages a run calls, with what they are given, from stand-ins.
struct Calls {
    std::vector<std::string> calls;
    entry::RunContext context() {
        entry::RunContext ctx;
        auto restore = [this](const char* stage) {
            return [this, stage](const entry::RestoreTarget& t) {
                std::string s = std::string(stage) + "(" + t.folderName;
                for (const auto& f : t.furtherFolders) s += " +" + f;
                if (!t.restoreTo.empty()) s += " to " + t.restoreTo;
                calls.push_back(s + ")");
            };
        };
        auto split = [this](const char* stage) {
            return [this, stage](const share_set::ShareSet& set) {
                std::string s = std::string(stage) + "(" + set.name();
                for (int n = 1; n <= set.shares(); ++n) s += " in " + set.folder(n);
                calls.push_back(s + ")");
                return true;
            };
        };
        ctx.stages = {[](const entry::SplitTarget& t) { return share_set::ShareSet::ofFile(t.fileName, t.places); },
                      split("CreateShareFolders"),
                      split("SplitFile"),
                      split("CombineAndVerifySplittedFiles"),
                      [r = restore("CombineFiles")](const entry::RestoreTarget& t) { r(t); return true; },
                      [r = restore("CheckShares")](const entry::RestoreTarget& t) { r(t); return CheckResult::Intact; },
                      [r = restore("RepairShares")](const entry::RestoreTarget& t) { r(t); return RepairResult::Repaired; },
                      [this](const entry::SplitTarget& t) -> std::optional<Replacement> {
                          calls.push_back("ReplacementToMake(" + t.fileName + ")");
                          Replacement r;
                          r.split = true;  // no earlier set: the update is a split
                          return r;
                      },
                      [](const Replacement&) { return true; },
                      [](const Replacement&) { return true; }};
        // A run of the arguments reads no variable.
        ctx.getEnv = [](const char* name) {
            ADD_FAILURE() << "read " << name;
            return std::string();
        };
        ctx.pause = [this](unsigned ms) { calls.push_back("pause " + std::to_string(ms)); };
        ctx.prepare = [this] { calls.push_back("prepare"); };
        return ctx;
    }
};

using Variables = std::map<std::string, std::string>;

std::function<std::string(const char*)> reading(const Variables& variables) {
    return [&variables](const char* name) {
        const auto it = variables.find(name);
        return it == variables.end() ? std::string() : it->second;
    };
}

// Each command gives the request its variables give, and runs the very
// stages, pauses and readying that the variables run; paths typed from the
// shell's folder reach the stages made absolute, as a caller of the
// variables gives them.
TEST(CommandLine, TheArgumentsRunWhatTheVariablesRun) {
    struct Case {
        Args args;
        Variables variables;
    } cases[] = {
        {{"protect", "r.pdf"}, {{"VESKOPERATION", "SPLIT"}, {"VESKFILELIST", "r.pdf"}}},
        {{"protect", "r.pdf", "--to", "/m/a", "/m/b", "/m/c"},
         {{"VESKOPERATION", "SPLIT"}, {"VESKFILELIST", "r.pdf"}, {"VESKSHAREFOLDERS", "/m/a:/m/b:/m/c"}}},
        {{"protect", "--replace", "docs/r.pdf", "--to", "p", "/q", "r"},
         {{"VESKOPERATION", "UPDATE"}, {"VESKFILELIST", "r.pdf"}, {"VESKSHAREFOLDERS", "/home/ann/p:/q:/home/ann/r"}}},
        {{"update", "r.pdf"}, {{"VESKOPERATION", "UPDATE"}, {"VESKFILELIST", "r.pdf"}}},
        {{"restore", "Vesk1_r_pdf", "--with", "/m/Vesk2_r_pdf", "--with", "/n/Vesk3_r_pdf"},
         {{"VESKOPERATION", "COMBINE"}, {"VESKFILELIST", "Vesk1_r_pdf"}, {"VESKSHAREFOLDERS", "/m/Vesk2_r_pdf:/n/Vesk3_r_pdf"}}},
        {{"restore", "v/Vesk1_r_pdf", "--with", "w/Vesk2_r_pdf", "--to", "out"},
         {{"VESKOPERATION", "COMBINE"},
          {"VESKFILELIST", "Vesk1_r_pdf"},
          {"VESKSHAREFOLDERS", "/home/ann/w/Vesk2_r_pdf"},
          {"VESKRESTORETO", "/home/ann/out"}}},
        {{"check", "Vesk1_r_pdf"}, {{"VESKOPERATION", "CHECK"}, {"VESKFILELIST", "Vesk1_r_pdf"}}},
        {{"repair", "Vesk1_r_pdf", "--with", "/m/Vesk2_r_pdf"},
         {{"VESKOPERATION", "REPAIR"}, {"VESKFILELIST", "Vesk1_r_pdf"}, {"VESKSHAREFOLDERS", "/m/Vesk2_r_pdf"}}},
    };
    for (const Case& c : cases) {
        const std::string shown = ::testing::PrintToString(c.args);
        const CommandLine line = parse(c.args);
        ASSERT_EQ(line.kind, CommandLine::Kind::Run) << shown << ": " << line.text;
        const auto byName = entry::requestFromVariables(reading(c.variables), ':');
        ASSERT_TRUE(byName) << shown;
        EXPECT_EQ(line.request, *byName) << shown;

        Calls byArguments, byVariables;
        EXPECT_EQ(entry::runRequest(byArguments.context(), line.request), entry::Success) << shown;
        entry::RunContext variablesRun = byVariables.context();
        variablesRun.getEnv = reading(c.variables);
        variablesRun.pathListSeparator = ':';
        EXPECT_EQ(entry::run(variablesRun), entry::Success) << shown;
        EXPECT_EQ(byArguments.calls, byVariables.calls) << shown;
        EXPECT_GE(byArguments.calls.size(), 3u) << shown;
    }
}

// Further folders stay whole whatever they hold: the ':' and ';' that
// separate the variables' list reach the stages inside the folders typed.
TEST(CommandLine, FurtherFoldersStayWhole) {
    const CommandLine restore = parse({"restore", "Vesk1_r_pdf", "--with", "/m/a:b/Vesk2_r_pdf", "--with", "c;d"});
    Calls calls;
    EXPECT_EQ(entry::runRequest(calls.context(), restore.request), entry::Success);
    EXPECT_EQ(calls.calls,
              (std::vector<std::string>{"prepare", "CombineFiles(Vesk1_r_pdf +/m/a:b/Vesk2_r_pdf +c;d)", "pause 2000"}));

    const CommandLine protect = parse({"protect", "r.pdf", "--to", "/m/a:b", "c;d", "/e"});
    Calls split;
    EXPECT_EQ(entry::runRequest(split.context(), protect.request), entry::Success);
    ASSERT_FALSE(split.calls.empty());
    EXPECT_EQ(split.calls[1], "CreateShareFolders(r.pdf in /m/a:b/Vesk1_r_pdf in c;d/Vesk2_r_pdf in /e/Vesk3_r_pdf)");
}

}  // namespace
