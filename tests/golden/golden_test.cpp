// The default share set's format, frozen: each committed set under
// tests/golden/sets is what today's SPLIT makes of its case with a seeded
// random source (every name and every byte), and today's COMBINE restores
// each committed set
// to its original. README.md beside this file tells how the sets were made
// and how to make them again after a deliberate change of the format.
#include "golden_sets.h"
#include "set_difference.h"
#include "share_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

using golden::Case;
using test_support::ScratchDir;

std::string listed(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "\n  " + l;
    return s;
}

// Copies the folders and files under `from` into the folder `to`, made if
// need be (the Windows C++ library's recursive copy refuses a folder that
// exists).
void copyTree(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& e : fs::recursive_directory_iterator(from)) {
        const fs::path target = to / fs::relative(e.path(), from);
        if (e.is_directory())
            fs::create_directories(target);
        else
            fs::copy_file(e.path(), target);
    }
}

// Makes the case's set in folder `in` (made here), holding the share
// folders alone.
void remakeIn(const Case& c, const fs::path& in) {
    fs::create_directories(in);
    const fs::path here = fs::current_path();
    fs::current_path(in);
    golden::remake(c);
    fs::remove(test_support::u8path(c.fileName));
    fs::current_path(here);
}

// The seam fixes every draw and their order: two splits of one case agree
// in every byte, so a difference from the
// committed set is the format's, not chance's.
TEST(GoldenSets, TwoRemakesAgree) {
    for (const Case& c : golden::cases()) {
        SCOPED_TRACE(c.id);
        ScratchDir dir;
        ASSERT_NO_FATAL_FAILURE(remakeIn(c, "first"));
        ASSERT_NO_FATAL_FAILURE(remakeIn(c, "second"));
        const auto diff = golden::differences("second", "first");
        EXPECT_TRUE(diff.empty()) << "two splits of " << c.fileName << " with the same draws differ:" << listed(diff);
    }
}

// With TESSARON_GOLDEN_WRITE set, the sets made are written there first
// (README.md): the comparison is then with what was just written.
TEST(GoldenSets, TodaysSplitMakesTheCommittedSets) {
    const std::string writeTo = golden::writeFolder();
    for (const Case& c : golden::cases()) {
        SCOPED_TRACE(c.id);
        ScratchDir dir;
        ASSERT_NO_FATAL_FAILURE(remakeIn(c, "made"));
        if (!writeTo.empty()) {
            const fs::path target = golden::committed(c);
            fs::remove_all(target);
            copyTree("made", target);
            std::printf("[ written  ] %s\n", target.string().c_str());
        }
        ASSERT_TRUE(fs::is_directory(golden::committed(c))) << "no committed set at " << golden::committed(c).string();
        const auto diff = golden::differences("made", golden::committed(c));
        EXPECT_TRUE(diff.empty()) << "today's split of " << c.fileName << " differs from the committed set "
                                  << golden::committed(c).string() << ":" << listed(diff);
    }
}

// The committed bytes restore: by the tool's COMBINE from the first folder,
// and by the core and crypto alone from every key pair with every file pair.
TEST(GoldenSets, TodaysRestoreGivesTheOriginalsBack) {
    for (const Case& c : golden::cases()) {
        SCOPED_TRACE(c.id);
        ScratchDir dir;
        ASSERT_TRUE(fs::is_directory(golden::committed(c))) << "no committed set at " << golden::committed(c).string();
        copyTree(golden::committed(c), ".");
        const fixture::ToolRun r = fixture::runTool("COMBINE", fixture::folder(1, c.fileName));
        ASSERT_EQ(r.exitCode, 0) << fixture::dump(r);
        EXPECT_TRUE(test_support::readFile(test_support::u8path(c.fileName)) == c.content)
            << "COMBINE restored other bytes than " << c.fileName << "'s";
        const std::pair<int, int> pairs[] = {{1, 2}, {2, 3}, {3, 1}};
        for (const auto& [a, b] : pairs)
            for (const auto& [f, g] : pairs) {
                const auto back = fixture::restoreIndependently(c.fileName, a, b, f, g);
                EXPECT_TRUE(back && *back == c.content) << "key shares " << a << " and " << b << ", file shares " << f
                                                        << " and " << g;
            }
    }
}

}  // namespace
