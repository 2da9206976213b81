// SPLIT's third stage: the shares read back from disk, all nine combinations.
#include "stages/stages.h"
#include "share_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace fixture;
using test_support::CapturedLog;
using test_support::ScratchDir;
using test_support::readFile;
using test_support::tree;
using test_support::writeFile;

const std::string kName = "notes.final.txt";

TEST(Verify, AnIntactSetPassesWithTheExactLog) {
    for (std::size_t size : {std::size_t{0}, std::size_t{777}}) {
        ScratchDir dir;
        const Bytes content = test_support::pseudoRandomBytes(size, 11);
        splitFile(kName, content);
        CapturedLog log;
        EXPECT_TRUE(CombineAndVerifySplittedFiles(share_set::ShareSet::ofFile(kName)));
        EXPECT_EQ(log.messages(), expectedVerify(kName, crypto::sha256(content), encryptedHashOf(kName)));
    }
}

// The shares are changed between the split and the verification. The
// verification stops at the first fault with one entry (the entries before
// it are those of a passing run), or ends the tool with the fatal entry of a
// key pair that cannot be combined; it only reads: the folder is as the
// damage left it, and the original file is untouched.
TEST(Verify, ADamagedSetFailsAtTheFirstFaultAndOnlyReads) {
    const Bytes content = test_support::pseudoRandomBytes(5000, 12);
    const auto F = [](int n) { return filePath(n, kName); };
    const auto S = [](int n) { return keyPath(n, kName); };
    constexpr std::size_t split = 28, reads = 6, keyPair = 3, filePair = 6;
    struct Case {
        const char* what;
        std::function<void()> damage;
        int exitCode;
        std::size_t entriesBefore;  // of a passing run's entries, the split's included
        std::string failure;        // the last entry, or its beginning up to the system's text
    } cases[] = {
        {"key share 2 removed", [&] { fs::remove(S(2)); }, 22, split + 1, "\tReadFile failure:  "},
        {"file share 1 is a folder", [&] { test_support::replaceWithFolder(F(1)); }, 22, split + 3,
         "\tReadFile failure:  "},
        {"file share 2 is a folder", [&] { test_support::replaceWithFolder(F(2)); }, 22, split + 4,
         "\tReadFile failure:  "},
        {"one byte of file share 3 changed", [&] { test_support::flipByte(F(3), 100); }, 22,
         split + reads + keyPair + filePair + 2, "\tEncrypted File Hash mismatch!"},
        {"file share 3 with x-coordinate 0", [&] { test_support::setLastByte(F(3), 0); }, 22,
         split + reads + keyPair + filePair + 2, "\tEncrypted File Hash mismatch!"},
        {"the tag of every file share changed",
         [&] {
             for (int n = 1; n <= fixture::kShares; ++n) test_support::flipByte(F(n), 5000 + 3);
         },
         22, split + reads + keyPair + 2, "\tEncrypted File Hash mismatch!"},
        {"key share 2 cut short", [&] { fs::resize_file(S(2), 300); }, 1, split + reads,
         "all parts must be the same length"},
        {"the same share twice (folder 1 copied over folder 2)", [&] { copyFolder(kName, 1, 2); }, 1, split + reads,
         "duplicate part detected"},
        {"file share 1 empty", [&] { test_support::truncateTo(F(1), 0); }, 22, split + reads + keyPair,
         "\tCombine failure:  parts must be at least two bytes"},
        {"file share 2 one byte longer",
         [&] {
             Bytes b = readFile(F(2));
             b.insert(b.begin(), 0);
             writeFile(F(2), b);
         },
         22, split + reads + keyPair, "\tCombine failure:  all parts must be the same length"},
        {"file share 3 with a byte appended", [&] { test_support::appendBytes(F(3), "x"); }, 22,
         split + reads + keyPair + filePair, "\tCombine failure:  all parts must be the same length"},
        {"file shares 1 and 2 with one x-coordinate",
         [&] { test_support::setLastByte(F(2), readFile(F(1)).back()); }, 22, split + reads + keyPair,
         "\tCombine failure:  duplicate part detected"},
        {"folder 2 from another split of the same file",
         [&] {
             splitAgainInOther(kName, content, 2);
             fs::remove_all(folder(2, kName));
             fs::rename(fs::path("other") / folder(2, kName), folder(2, kName));
             fs::remove_all("other");
         },
         22, split + reads + keyPair + 2, "\tEncrypted File Hash mismatch!"},
        {"key records shorter than their fields", [&] { shortenKeyRecords(kName); }, 22, split + reads + 1,
         "\tThe combined secret key is too short: 59 bytes"},
        {"the marker and the fill of key share 2 changed",
         [&] {
             for (std::uint64_t at : {108u, 300u, 510u}) test_support::flipByte(S(2), at);
         },
         0, split + 77, "\tGreat!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        writeFile(kName, content);
        test_support::Tree damaged;
        const ToolRun r = runTool("SPLIT", kName, [&] {
            c.damage();
            damaged = tree();
        });
        EXPECT_EQ(r.exitCode, c.exitCode) << dump(r);
        ASSERT_EQ(r.messages.size(), c.entriesBefore + 1) << dump(r);
        expectSameStepsAs(r.messages, fullSplit(kName), c.entriesBefore);
        EXPECT_TRUE(r.messages.back().starts_with(c.failure)) << dump(r);
        EXPECT_EQ(tree(), damaged) << "the verification changed the folder";
        EXPECT_TRUE(readFile(kName) == content);
        EXPECT_TRUE(test_support::leftoverTemporaries().empty());
    }
}

}  // namespace
