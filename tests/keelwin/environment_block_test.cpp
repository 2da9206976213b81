// The environment the share tool starts with: the front-end's own with the
// tool's variables set, replaced or removed, as a block CreateProcessW takes.
#include "logic/EnvironmentBlock.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace {

using keelwin::ChildEnvironment;
using keelwin::VariableChange;

// A block written as its entries; each is ended by a zero, the block by one
// more.
std::u16string blockOf(const std::vector<std::u16string>& entries) {
    std::u16string block;
    // The zero is added as a character, so it becomes part of the string's length: {A=1, B=2}
    // gives four units for each entry and one closing zero, nine in all.
    for (const std::u16string& entry : entries) block += entry + u'\0';
    // With no entries this is a single zero, which is enough as a parent. As an expected child it
    // would fail, because ChildEnvironment ends even an empty block with two zeros; a result with
    // no entries is therefore checked in EndsWithTwoZerosHoweverTheParentEnds instead of in a row
    // of the table.
    return block + u'\0';
}

// Prints a block readably: zeros as "|".
std::string shown(const std::u16string& block) {
    std::string out;
    // Each UTF-16 unit outside ASCII becomes one "?", so two different values can print alike.
    // This text only helps to read a failure; the comparison is made on the blocks themselves. A=1
    // with both its zeros prints as "A=1||".
    for (char16_t c : block) out += c == u'\0' ? '|' : c < 128 ? static_cast<char>(c) : '?';
    return out;
}

VariableChange set(std::u16string name, std::u16string value) { return {std::move(name), std::move(value)}; }
// A missing value asks for removal, which is not the same as an empty one: set with u"" must leave
// "NAME=" in the block.
VariableChange removed(std::u16string name) { return {std::move(name), std::nullopt}; }

// One row of the table: the parent's entries and the changes go in, and the child's entries must
// come out in exactly the order listed.
struct EnvironmentCase {
    const char* what;
    // Listed in the order the block holds them, which need not be sorted. A replaced variable
    // keeps its position even among unsorted entries, as VESKFILELIST does between A and B.
    std::vector<std::u16string> parent;
    // These need not be sorted: the row with all the tool's variables sets VESKOPERATION before
    // VESKFILELIST, yet the child has VESKFILELIST first.
    std::vector<VariableChange> changes;
    std::vector<std::u16string> child;
};

class ChildEnvironmentTest : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(ChildEnvironmentTest, IsTheParentsWithTheToolsVariables) {
    const EnvironmentCase& c = GetParam();
    const std::u16string block = ChildEnvironment(blockOf(c.parent), c.changes);
    // The whole block is compared, so the order of entries, the spelling of names and the closing
    // zeros all count. A replaced variable takes the spelling of the change: veskShareFolders
    // comes out as VESKSHAREFOLDERS.
    EXPECT_EQ(block, blockOf(c.child)) << c.what << ": " << shown(block);
}

// Some rows are chosen to tell close rules apart. By plain character codes "Zebra" sorts before
// "apple", so VESKSTOP lands between apple and Zebra only if case is ignored. Where VESKSTOP
// appears twice, the new value takes the place of the first and the second is dropped; removing
// both and inserting by name would put it after M.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ChildEnvironmentTest,
    ::testing::Values(
        EnvironmentCase{"nothing to change", {u"A=1", u"PATH=C:\\bin"}, {}, {u"A=1", u"PATH=C:\\bin"}},
        EnvironmentCase{"a new variable goes where its name sorts",
                        {u"ALLUSERSPROFILE=C:\\ProgramData", u"PATH=C:\\bin", u"WINDIR=C:\\windows"},
                        {set(u"VESKOPERATION", u"SPLIT")},
                        {u"ALLUSERSPROFILE=C:\\ProgramData", u"PATH=C:\\bin", u"VESKOPERATION=SPLIT",
                         u"WINDIR=C:\\windows"}},
        EnvironmentCase{"sorting ignores case",
                        {u"apple=1", u"Zebra=2"},
                        {set(u"VESKSTOP", u"88")},
                        {u"apple=1", u"VESKSTOP=88", u"Zebra=2"}},
        EnvironmentCase{"after every entry", {u"A=1"}, {set(u"VESKSTOP", u"88")}, {u"A=1", u"VESKSTOP=88"}},
        EnvironmentCase{"a variable already there is replaced in its place",
                        {u"A=1", u"VESKFILELIST=old.pdf", u"B=2"},
                        {set(u"VESKFILELIST", u"report.pdf")},
                        {u"A=1", u"VESKFILELIST=report.pdf", u"B=2"}},
        EnvironmentCase{"names are the same whatever their case",
                        {u"A=1", u"veskShareFolders=D:\\old", u"Z=2"},
                        {set(u"VESKSHAREFOLDERS", u"E:\\new")},
                        {u"A=1", u"VESKSHAREFOLDERS=E:\\new", u"Z=2"}},
        EnvironmentCase{"removed, whatever its case",
                        {u"A=1", u"VeskShareFolders=D:\\old", u"Z=2"},
                        {removed(u"VESKSHAREFOLDERS")},
                        {u"A=1", u"Z=2"}},
        EnvironmentCase{"removing what is not there changes nothing",
                        {u"A=1"},
                        {removed(u"VESKSHAREFOLDERS")},
                        {u"A=1"}},
        EnvironmentCase{"a name is all of it up to its =, not a prefix",
                        {u"VESK=2", u"VESKSTOPPED=1"},
                        {set(u"VESKSTOP", u"88"), removed(u"VESKSTOPP")},
                        {u"VESK=2", u"VESKSTOP=88", u"VESKSTOPPED=1"}},
        EnvironmentCase{"an old value of the same name appearing twice goes entirely",
                        {u"VESKSTOP=1", u"M=2", u"veskstop=3"},
                        {set(u"VESKSTOP", u"88")},
                        {u"VESKSTOP=88", u"M=2"}},
        EnvironmentCase{"an empty value is a value",
                        {u"A=1"},
                        {set(u"VESKFILELIST", u"")},
                        {u"A=1", u"VESKFILELIST="}},
        EnvironmentCase{"a value may hold = and ;",
                        {},
                        {set(u"VESKSHAREFOLDERS", u"D:\\a=b;E:\\c")},
                        {u"VESKSHAREFOLDERS=D:\\a=b;E:\\c"}},
        // The system keeps each drive's current folder under a name that
        // begins with "=": such entries stay as they are, first.
        EnvironmentCase{"drive entries are kept",
                        {u"=C:=C:\\dir", u"=D:=D:\\", u"=ExitCode=00000000", u"PATH=C:\\bin"},
                        {set(u"VESKOPERATION", u"COMBINE"), removed(u"VESKSHAREFOLDERS")},
                        {u"=C:=C:\\dir", u"=D:=D:\\", u"=ExitCode=00000000", u"PATH=C:\\bin",
                         u"VESKOPERATION=COMBINE"}},
        EnvironmentCase{"a change does not touch a drive entry",
                        {u"=C:=C:\\dir", u"C:=x"},
                        {removed(u"C:")},
                        {u"=C:=C:\\dir"}},
        EnvironmentCase{"the whole of the tool's variables, some there before",
                        {u"COMSPEC=C:\\windows\\cmd.exe", u"VESKPROGRESS=12", u"VESKSHAREFOLDERS=D:\\x",
                         u"WINDIR=C:\\windows"},
                        {set(u"VESKOPERATION", u"SPLIT"), set(u"VESKFILELIST", u"report.pdf"),
                         removed(u"VESKSHAREFOLDERS"), set(u"VESKPROGRESS", u"340"), set(u"VESKSTOP", u"344")},
                        {u"COMSPEC=C:\\windows\\cmd.exe", u"VESKFILELIST=report.pdf", u"VESKOPERATION=SPLIT",
                         u"VESKPROGRESS=340", u"VESKSTOP=344", u"WINDIR=C:\\windows"}},
        EnvironmentCase{"non-ASCII values pass unchanged",
                        {u"NAME=Gr\u00f6\u00dfe \u65e5\u672c"},
                        {set(u"VESKFILELIST", u"\u65e5\u672c.pdf")},
                        {u"NAME=Gr\u00f6\u00dfe \u65e5\u672c", u"VESKFILELIST=\u65e5\u672c.pdf"}}),
    [](const ::testing::TestParamInfo<EnvironmentCase>& row) {
        // GoogleTest takes only letters, digits and underscores in these names and needs each to
        // be unique, so two descriptions must differ in more than spaces and punctuation. "after
        // every entry" becomes "aftereveryentry".
        std::string name;
        // The cast matters because isalnum is undefined for a negative char other than EOF.
        for (const char* c = row.param.what; *c != '\0'; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

// What the system lists and what the block must end with: the list may come
// with or without its final zero, and an empty one still makes a block.
TEST(ChildEnvironment, EndsWithTwoZerosHoweverTheParentEnds) {
    const std::u16string two = std::u16string(2, u'\0');
    // The explicit length keeps the zeros: built from the literal alone, the string would end at
    // the first one. Here 4 counts A, =, 1 and one zero, a list without its final zero.
    EXPECT_EQ(ChildEnvironment(std::u16string(u"A=1\0", 4), {}), std::u16string(u"A=1\0\0", 5));
    EXPECT_EQ(ChildEnvironment(std::u16string(u"A=1\0\0", 5), {}), std::u16string(u"A=1\0\0", 5));
    EXPECT_EQ(ChildEnvironment(u"A=1", {}), std::u16string(u"A=1\0\0", 5));
    EXPECT_EQ(ChildEnvironment(u"", {}), two);
    EXPECT_EQ(ChildEnvironment(two, {}), two);
    // Removing the last variable must leave the same two zeros as an empty parent, not a single
    // one.
    EXPECT_EQ(ChildEnvironment(std::u16string(u"A=1\0\0", 5), {removed(u"A")}), two);
    // Whatever follows the empty entry that ends the list does not belong to it.
    EXPECT_EQ(ChildEnvironment(std::u16string(u"A=1\0\0B=2\0\0", 10), {}), std::u16string(u"A=1\0\0", 5));
}

TEST(VariableNames, AreComparedAsWindowsComparesThem) {
    EXPECT_TRUE(keelwin::SameVariableName(u"VeskStop", u"VESKSTOP"));
    EXPECT_TRUE(keelwin::SameVariableName(u"path", u"Path"));
    // One name being the start of the other is not enough; the lengths must agree too.
    EXPECT_FALSE(keelwin::SameVariableName(u"VESKSTOP", u"VESKSTOPS"));
    EXPECT_FALSE(keelwin::SameVariableName(u"VESK_STOP", u"VESKSTOP"));
    // "[" and "{" are not a case pair, though they are 32 apart as letters are.
    EXPECT_FALSE(keelwin::SameVariableName(u"A[", u"A{"));

    EXPECT_EQ(keelwin::VariableNameOf(u"PATH=C:\\bin"), u"PATH");
    // An "=" in first position belongs to the name, so the one that ends it is looked for after
    // that. This keeps "=C:" distinct from a variable named "C:", which the drive entry row relies
    // on.
    EXPECT_EQ(keelwin::VariableNameOf(u"=C:=C:\\dir"), u"=C:");
    // The first "=" after the start ends the name, and the second already belongs to the value,
    // "=b".
    EXPECT_EQ(keelwin::VariableNameOf(u"A==b"), u"A");
    // Without any "=" the whole entry counts as the name.
    EXPECT_EQ(keelwin::VariableNameOf(u"LONELY"), u"LONELY");
}

}  // namespace
