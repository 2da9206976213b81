// The boxes that end a run before the tool has done anything: plain words
// about what went wrong with which path and what to do, then the system's
// call, number and text as a detail.
#include "logic/ErrorBoxes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using keelwin::Problem;

// Each UTF-16 unit is cut down to one char, which keeps ASCII text intact; a unit above 255 would
// lose its upper bits. The expected texts here are plain ASCII, so the comparison stays exact.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// A row pairs one problem with the subject and system error it came with, and with the complete
// text the box must then show.
struct ProblemCase {
    Problem problem;
    // Shown on a line of its own, though not always the second: for the registry key and the
    // tool's program it follows a sentence of explanation. Empty for ToolNotPrepared, whose text
    // has no line for it, not even a blank one.
    std::u16string subject;
    // Holds the call's name, the error number and the system's text, in that order. Each may shape
    // the last line: with no call name it reads "error 206: ...", and with no text it stops after
    // the number, as in "failed with error 123".
    keelwin::SystemError error;
    // Heading, body and details joined by single line feeds, just as TextOf returns them.
    std::string text;
};

class ProblemBoxTest : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(ProblemBoxTest, SaysWhatWentWrongWithWhichPathWhatToDoAndKeepsTheDetail) {
    const ProblemCase& c = GetParam();
    const keelwin::Box box = keelwin::ProblemBox(c.problem, c.subject, c.error);
    EXPECT_EQ(box.severity, keelwin::Severity::Error);
    EXPECT_EQ(Narrow(keelwin::TextOf(box)), c.text);
    // None of these problems leaves a result to look at, so the box names no folder to open.
    EXPECT_TRUE(box.openFolder.empty());
}

// A new Problem value needs a row of its own here; nothing in the test walks the enumeration by
// itself.
INSTANTIATE_TEST_SUITE_P(
    Problems, ProblemBoxTest,
    ::testing::Values(
        // The system's text loses the line end it comes with.
        ProblemCase{Problem::TargetNotFound, u"C:\\Docs\\missing.pdf",
                    {u"GetFileAttributes", 2, u"File not found.\r\n"},
                    "Tessaron cannot find this file or folder\nC:\\Docs\\missing.pdf\nIt may have been moved, renamed "
                    "or deleted, or be on a drive that is not connected.\nDetails: GetFileAttributes failed with error "
                    "2: File not found."},
        ProblemCase{Problem::TargetDenied, u"C:\\Docs\\x.pdf", {u"GetFileAttributes", 5, u"Access denied."},
                    "Tessaron may not open this file or folder\nC:\\Docs\\x.pdf\nWindows denies access to it: ask "
                    "whoever manages it for access, or copy it to a folder of your own.\nDetails: GetFileAttributes "
                    "failed with error 5: Access denied."},
        ProblemCase{Problem::TargetUnusable, u"C:\\Docs\\a?b", {u"GetFileAttributes", 123, u""},
                    "Tessaron cannot open this file or folder\nC:\\Docs\\a?b\nCheck the path and try again.\nDetails: "
                    "GetFileAttributes failed with error 123"},
        // No call failed: the number and the system's words stay.
        ProblemCase{Problem::FolderTooLong, u"C:\\deep", {u"", 206, u"The filename or extension is too long.\r\n"},
                    "This folder's path is too long for Windows\nC:\\deep\nTessaron works in the folder that holds "
                    "the file or share folder, and Windows starts no program in a folder whose path is longer than "
                    "258 characters. Move it to a folder with a shorter path, or give a folder on the way a shorter "
                    "name.\nDetails: error 206: The filename or extension is too long."},
        ProblemCase{Problem::FolderUnusable, u"C:\\gone", {u"GetFileAttributes", 3, u"Path not found."},
                    "Tessaron cannot work in this folder\nC:\\gone\nCheck that it is there and that you may use "
                    "it.\nDetails: GetFileAttributes failed with error 3: Path not found."},
        ProblemCase{Problem::ToolNotRegistered, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane Inc.\\Tessaron",
                    {u"RegOpenKeyEx", 2, u"File not found."},
                    "Tessaron is not installed correctly\nIts share tool cannot be found: the installation names the "
                    "tool's folder in the registry, and this is missing:\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane "
                    "Inc.\\Tessaron\nReinstall Tessaron.\nDetails: RegOpenKeyEx failed with error 2: File not found."},
        ProblemCase{Problem::ToolNotStarted, u"C:\\Program Files\\Tessaron\\Duonel.exe",
                    {u"CreateProcess", 2, u"File not found."},
                    "Tessaron is not installed correctly\nIts share tool cannot be started:\nC:\\Program "
                    "Files\\Tessaron\\Duonel.exe\nReinstall Tessaron.\nDetails: CreateProcess failed with error 2: "
                    "File not found."},
        ProblemCase{Problem::ToolNotPrepared, u"", {u"CreatePipe", 8, u"Not enough memory."},
                    "Tessaron cannot start its share tool\nWindows did not give it what a run needs. Close some "
                    "programs and try again.\nDetails: CreatePipe failed with error 8: Not enough memory."}));

// TargetProblem turns the system's error number into the Problem that picks the wording. Errors 2
// (file not found) and 3 (path not found) share one answer, because the advice about a moved or
// deleted target fits both.
TEST(ProblemBoxes, ATargetThatCannotBeLookedAtIsToldByItsError) {
    EXPECT_EQ(keelwin::TargetProblem(2), Problem::TargetNotFound);
    EXPECT_EQ(keelwin::TargetProblem(3), Problem::TargetNotFound);
    EXPECT_EQ(keelwin::TargetProblem(21), Problem::TargetNotFound);  // a drive that is not ready
    EXPECT_EQ(keelwin::TargetProblem(53), Problem::TargetNotFound);  // a network path not found
    EXPECT_EQ(keelwin::TargetProblem(5), Problem::TargetDenied);
    // Error 123, an invalid name, is neither a missing target nor a denied one, so it gets the
    // general wording that asks to check the path.
    EXPECT_EQ(keelwin::TargetProblem(123), Problem::TargetUnusable);
}

}  // namespace
