// COMBINE: restoring from whatever shares are there, over real share sets.
#include "stages/stages.h"
#include "platform/fault.h"
#include "core/shamir.h"
#include "share_fixture.h"
#include "passes/stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

using namespace fixture;
using platform::Op;
using test_support::CapturedLog;
using test_support::FaultGuard;
using test_support::ScratchDir;
using test_support::failOn;
using test_support::flipByte;
using test_support::leftoverTemporaries;
using test_support::readFile;
using test_support::Tree;
using test_support::tree;
using test_support::writeFile;

const std::string kName = "report.final.pdf";
const std::string kFolder1 = "Vesk1_report_final_pdf";
const std::string kFolder2 = "Vesk2_report_final_pdf";

// The entries that name pairs, in order: "K12" for a combined key pair,
// "F23" for a combined file pair, "!K31" for a key pair that could not be
// combined, "!F12" likewise, then the outcome words of each try.
std::vector<std::string> story(const Messages& log) {
    std::vector<std::string> out;
    for (const std::string& m : log) {
        int a = 0, b = 0;
        if (std::sscanf(m.c_str(), "\tCombined Key Share %d and Key Share %d", &a, &b) == 2)
            out.push_back("K" + std::to_string(a) + std::to_string(b));
        else if (std::sscanf(m.c_str(), "\tCombined File Share %d and File Share %d", &a, &b) == 2)
            out.push_back("F" + std::to_string(a) + std::to_string(b));
        else if (std::sscanf(m.c_str(), "\tCould not combine Key Share %d and Key Share %d", &a, &b) == 2)
            out.push_back("!K" + std::to_string(a) + std::to_string(b));
        else if (std::sscanf(m.c_str(), "\tCould not combine File Share %d and File Share %d", &a, &b) == 2)
            out.push_back("!F" + std::to_string(a) + std::to_string(b));
        else if (m == "\tEncryptedFileHash mismatch!")
            out.push_back("enc-mismatch");
        else if (m == "\tOrigFileHash mismatch!")
            out.push_back("orig-mismatch");
        else if (m.rfind("\tDecrypt failure: ", 0) == 0)
            out.push_back("decrypt-failure");
        else if (m.rfind("\tWriteFile failure: ", 0) == 0)
            out.push_back("write-failure");
        else if (m.rfind("\tRe-created the original file successfully: ", 0) == 0)
            out.push_back("restored");
        else if (m.rfind("\tAt Least Two Key Shares", 0) == 0)
            out.push_back("two-keys-needed");
        else if (m.rfind("\tAt Least Two File Shares", 0) == 0)
            out.push_back("two-files-needed");
        else if (m.rfind("\tThe combined secret key is too short", 0) == 0)
            out.push_back("record-too-short");
    }
    return out;
}

TEST(Combine, AnIntactSetRestoresWithTheFirstPairsAndTheExactLog) {
    ScratchDir dir;
    const Bytes content = test_support::pseudoRandomBytes(4096, 21);
    splitFile(kName, content);
    fs::remove(kName);
    const ToolRun r = runTool("COMBINE", kFolder2);
    EXPECT_EQ(r.exitCode, 0);
    const std::string plain = toHex(crypto::sha256(content)), sealed = toHex(encryptedHashOf(kName));
    const Messages expected = {
        "\tRead Key Share 1 from disk successfully: " + keyPath(1, kName) + "\n",
        "\tRead Key Share 2 from disk successfully: " + keyPath(2, kName) + "\n",
        "\tRead Key Share 3 from disk successfully: " + keyPath(3, kName) + "\n",
        "\tRead File Share 1 from disk successfully: " + filePath(1, kName) + "\n",
        "\tRead File Share 2 from disk successfully: " + filePath(2, kName) + "\n",
        "\tRead File Share 3 from disk successfully: " + filePath(3, kName) + "\n",
        "\tCombined Key Share 1 and Key Share 2 successfully\n",
        "\tOriginal File's hash: " + plain + "\n",
        "\tEncrypted File's hash: " + sealed + "\n",
        "\tCombined File Share 1 and File Share 2 successfully\n",
        "\tCombined File's (Encrypted one) hash: " + sealed + "\n",
        "\tDecrypted file in memory successfully\n",
        "\tCombined File's (Decrypted one) hash: " + plain + "\n",
        "\tVerified that Original File can be re-created using 2 shares\n",
        "\tRe-created the original file successfully: " + kName + "\n",
        "\tGreat!\n",
    };
    EXPECT_EQ(r.messages, withoutLineFeeds(expected));
    EXPECT_EQ(readFile(kName), content);
    EXPECT_TRUE(leftoverTemporaries().empty());
}

// What shares are there, and in what state: the restore succeeds exactly
// when two good shares of each kind remain, and writes the right bytes. Each
// case states the pairs the restore tries and their outcomes in order (a
// story), or the entries it must write in order; in every case the share
// set is left as it was and no temporary file remains.
TEST(Combine, RestoresExactlyWhenTwoGoodSharesOfEachKindRemain) {
    const std::uint64_t seed = test_support::testSeed();
    const Bytes content = test_support::pseudoRandomBytes(3 * kChunkSize + 7, seed);
    const Bytes other = test_support::pseudoRandomBytes(3 * kChunkSize + 7, seed + 1);
    const auto F = [](int n) { return filePath(n, kName); };
    const auto S = [](int n) { return keyPath(n, kName); };
    const auto removeFolder = [](int n) { fs::remove_all(folder(n, kName)); };
    const std::string restored = "\tRe-created the original file successfully: " + kName;
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string folderName;
        int exitCode;
        std::vector<std::string> story = {};    // empty: not checked
        std::vector<std::string> entries = {};  // in order, others between; empty: not checked
        const Bytes* existing = nullptr;   // a file of the restored name before the run
    } cases[] = {
        {"folder 1 gone, folder 2 named", [&] { removeFolder(1); }, kFolder2, 0, {"K23", "F23", "restored"}},
        {"a single folder left", [&] { removeFolder(1), removeFolder(3); }, kFolder2, 23, {"two-keys-needed"}},
        {"key shares in 1 and 2, file shares in 2 and 3",
         [&] {
             fs::remove(S(3));
             fs::remove(F(1));
         },
         "Vesk3_report_final_pdf", 0, {"K12", "F23", "restored"}},
        {"file shares 1 and 3 missing", [&] { fs::remove(F(1)), fs::remove(F(3)); }, kFolder2, 23,
         {"two-files-needed"}},
        {"file share 1 a folder", [&] { test_support::replaceWithFolder(F(1)); }, kFolder1, 0,
         {"K12", "F23", "restored"},
         {"\tCould not read File Share 1 from disk: " + F(1), "\tCombined File Share 2 and File Share 3 successfully",
          restored}},
        {"key share 2 a folder", [&] { test_support::replaceWithFolder(S(2)); }, kFolder1, 0,
         {"K31", "F12", "restored"},
         {"\tCould not read Key Share 2 from disk: " + S(2), "\tCombined Key Share 3 and Key Share 1 successfully",
          restored}},
        {"file share 1 changed", [&] { flipByte(F(1), 10); }, kFolder2, 0,
         {"K12", "F12", "enc-mismatch", "F23", "restored"}},
        {"key share 1 changed in its first 108 bytes", [&] { flipByte(S(1), 40); }, kFolder2, 0,
         {"K12", "F12", "decrypt-failure", "F23", "decrypt-failure", "F31", "decrypt-failure", "K23", "F12", "restored"}},
        {"key share 1 changed in its stored hash", [&] { flipByte(S(1), 80); }, kFolder2, 0,
         {"K12", "F12", "enc-mismatch", "F23", "enc-mismatch", "F31", "enc-mismatch", "K23", "F12", "restored"}},
        {"key share 1 changed only in bytes 108 to 510",
         [&] {
             for (std::uint64_t at : {108u, 200u, 510u}) flipByte(S(1), at);
         },
         kFolder2, 0, {"K12", "F12", "restored"}},
        {"key share 1 one byte short", [&] { test_support::truncateTo(S(1), 511); }, kFolder1, 0,
         {"!K12", "K23", "F12", "restored"},
         {"\tCould not combine Key Share 1 and Key Share 2", "\tCombined Key Share 2 and Key Share 3 successfully",
          restored}},
        {"key share 1 empty", [&] { test_support::truncateTo(S(1), 0); }, kFolder1, 0,
         {"!K12", "K23", "F12", "restored"}},
        {"key share 1 with bytes appended", [&] { test_support::appendBytes(S(1), "tail"); }, kFolder1, 0,
         {"!K12", "K23", "F12", "restored"}},
        {"key share 1 with x-coordinate 0", [&] { test_support::setLastByte(S(1), 0); }, kFolder1, 0, {},
         {"\tCombined Key Share 1 and Key Share 2 successfully", "\tCombined Key Share 2 and Key Share 3 successfully",
          restored}},
        {"file share 3 of another length", [&] { fs::resize_file(F(3), 10); }, kFolder2, 0, {"K12", "F12", "restored"}},
        {"file share 2 cut to half", [&] { test_support::truncateTo(F(2), content.size() / 2); }, kFolder1, 0,
         {"K12", "!F12", "!F23", "F31", "restored"}},
        {"file share 1 empty", [&] { test_support::truncateTo(F(1), 0); }, kFolder2, 0,
         {"K12", "!F12", "F23", "restored"},
         {"\tCould not combine File Share 1 and File Share 2", "\tCombined File Share 2 and File Share 3 successfully",
          restored}},
        {"file share 1 with bytes appended", [&] { test_support::appendBytes(F(1), "tail"); }, kFolder1, 0,
         {"K12", "!F12", "F23", "restored"}},
        {"file share 1 with x-coordinate 0", [&] { test_support::setLastByte(F(1), 0); }, kFolder1, 0,
         {"K12", "F12", "enc-mismatch", "F23", "restored"}},
        {"file share 1 copied over file share 2",
         [&] {
             fs::remove(F(2));
             fs::copy_file(F(1), F(2));
         },
         kFolder2, 0, {"K12", "!F12", "F23", "restored"}},
        {"folder 1 copied over folder 2", [&] { copyFolder(kName, 1, 2); }, kFolder1, 0,
         {"!K12", "K23", "!F12", "F23", "restored"}},
        {"only folder 1 and its copy",
         [&] {
             copyFolder(kName, 1, 2);
             removeFolder(3);
         },
         kFolder1, 23, {"!K12"}},
        {"folder 1 from another split",
         [&] {
             splitAgainInOther(kName, content, 1);
             removeFolder(1);
             fs::rename(fs::path("other") / folder(1, kName), folder(1, kName));
             fs::remove_all("other");
         },
         kFolder1, 0,
         {"K12", "F12", "enc-mismatch", "F23", "enc-mismatch", "F31", "enc-mismatch", "K23", "F12", "enc-mismatch", "F23",
          "restored"}},
        {"key records shorter than their fields", [&] { shortenKeyRecords(kName); }, kFolder1, 23,
         {"K12", "record-too-short", "K23", "record-too-short", "K31", "record-too-short"},
         std::vector<std::string>(3, "\tThe combined secret key is too short: 59 bytes")},
        {"a writable file of that name", [&] { writeFile(kName, other); }, kFolder2, 0, {"K12", "F12", "restored"}, {},
         &other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        splitFile(kName, content);
        fs::remove(kName);
        c.arrange();
        Tree before = tree();
        before.erase(kName);
        const ToolRun r = runTool("COMBINE", c.folderName);
        EXPECT_EQ(r.exitCode, c.exitCode) << dump(r);
        if (!c.story.empty()) {
            EXPECT_EQ(story(r.messages), c.story) << dump(r);
        }
        expectInOrder(r, c.entries);
        if (c.exitCode == 0) {
            EXPECT_TRUE(readFile(kName) == content) << "restored bytes differ from the original";
            EXPECT_EQ(r.messages.back(), "\tGreat!");
        } else if (c.existing) {
            EXPECT_TRUE(readFile(kName) == *c.existing);
        } else {
            EXPECT_FALSE(fs::exists(kName)) << "a failed restore wrote the file";
        }
        Tree after = tree();
        after.erase(kName);
        EXPECT_EQ(after, before) << "the restore changed the share set";
        EXPECT_TRUE(leftoverTemporaries().empty());
    }
}

TEST(Combine, KeySharesOfOneSplitWithFileSharesOfAnotherWriteNothing) {
    ScratchDir dir;
    splitFile(kName, test_support::pseudoRandomBytes(1000, 31));
    for (int n = 1; n <= fixture::kShares; ++n) fs::copy_file(keyPath(n, kName), "key" + std::to_string(n));
    for (int n = 1; n <= fixture::kShares; ++n) fs::remove_all(folder(n, kName));
    splitFile(kName, test_support::pseudoRandomBytes(1000, 31));
    fs::remove(kName);
    for (int n = 1; n <= fixture::kShares; ++n) {
        fs::remove(keyPath(n, kName));
        fs::copy_file("key" + std::to_string(n), keyPath(n, kName));
    }
    const ToolRun r = runTool("COMBINE", kFolder2);
    EXPECT_EQ(r.exitCode, 23);
    std::vector<std::string> expected;
    for (const char* k : {"K12", "K23", "K31"}) {
        expected.push_back(k);
        for (const char* f : {"F12", "F23", "F31"}) expected.insert(expected.end(), {f, "enc-mismatch"});
    }
    EXPECT_EQ(story(r.messages), expected);
    EXPECT_FALSE(fs::exists(kName));
    EXPECT_TRUE(leftoverTemporaries().empty());
}

// The restored file cannot be written: every combination that passes its
// checks tries and fails (nine with an intact set), a file or folder of that
// name is left byte for byte as it was, and nothing else changes.
TEST(Combine, ARestoreThatCannotWriteLeavesTheFolderAsItWas) {
    const Bytes content = test_support::pseudoRandomBytes(300 * 1024 + 7, 41);
    const Bytes existing = test_support::pseudoRandomBytes(4096, 42);
    // For the fault seam a staged file's path is its final one.
    const std::string temporary = kName;
    struct Case {
        const char* what;
        std::function<void()> arrange;
        platform::FaultInjector fault;
        std::string failure;  // the last entry, or its beginning up to the system's text
    } cases[] = {
        {"a read-only file of that name",
         [&] {
             writeFile(kName, existing);
             fs::permissions(kName, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                             fs::perm_options::remove);
         },
         {}, "\tWriteFile failure:  "},
        {"a folder of that name",
         [&] {
             fs::create_directories(fs::path(kName) / "inside");
             writeFile(fs::path(kName) / "inside" / "note", existing);
         },
         {}, "\tWriteFile failure:  "},
        {"the temporary file cannot be created", [&] { writeFile(kName, existing); }, failOn(Op::CreateNew, temporary),
         "\tWriteFile failure:  injected fault"},
        {"a write fails half-way", [&] { writeFile(kName, existing); },
         failOn(Op::Write, temporary, "No space left on device"), "\tWriteFile failure:  No space left on device"},
        {"the flush fails", [&] { writeFile(kName, existing); }, failOn(Op::Flush, temporary),
         "\tWriteFile failure:  injected fault"},
        {"the close fails", [&] { writeFile(kName, existing); }, failOn(Op::Close, temporary),
         "\tWriteFile failure:  injected fault"},
        {"the move into place fails", [&] { writeFile(kName, existing); }, failOn(Op::Rename, kName),
         "\tWriteFile failure:  injected fault"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        splitFile(kName, content);
        fs::remove(kName);
        c.arrange();
        const Tree before = tree();
        ToolRun r;
        {
            FaultGuard guard(c.fault);
            r = runTool("COMBINE", kFolder1);
        }
        EXPECT_EQ(r.exitCode, 23) << dump(r);
        std::vector<std::string> expected;
        for (const char* k : {"K12", "K23", "K31"}) {
            expected.push_back(k);
            for (const char* f : {"F12", "F23", "F31"}) expected.insert(expected.end(), {f, "write-failure"});
        }
        EXPECT_EQ(story(r.messages), expected) << dump(r);
        EXPECT_TRUE(r.messages.back().starts_with(c.failure)) << dump(r);
        for (const std::string& m : r.messages) {
            if (m.starts_with("\tWriteFile failure:  ")) {
                EXPECT_EQ(m, r.messages.back()) << "one reason throughout";
            }
        }
        fs::permissions(kName, fs::perms::owner_write, fs::perm_options::add);
        EXPECT_EQ(tree(), before) << "the folder changed";
        EXPECT_TRUE(leftoverTemporaries().empty());
    }
}

TEST(Combine, FolderNames) {
    ScratchDir dir;
    const Bytes content = test_support::pseudoRandomBytes(300, 51);
    splitFile(kName, content);
    struct Case {
        std::string folderName;
        int exitCode;
        std::string firstEntry;
    } cases[] = {
        {"vesk2_report_final_pdf", 23, "\tFolder Name should start with Vesk but it is: vesk2_report_final_pdf"},
        {"Ves", 23, "\tFolder Name should start with Vesk but it is: Ves"},
        {"Vesk2", 23, "\tFolder Name is not in expected format: Vesk2"},
        {"Vesk2_", 23, "\tFolder Name does not name a file in this folder: Vesk2_"},
        {"Vesk2__", 23, "\tFolder Name does not name a file in this folder: Vesk2__"},
        {"Vesk2_x/../y", 23, "\tFolder Name does not name a file in this folder: Vesk2_x/../y"},
        {"Vesk1_../x", 23, "\tFolder Name does not name a file in this folder: Vesk1_../x"},
        {"Vesk2_a\\b", 23, "\tFolder Name does not name a file in this folder: Vesk2_a\\b"},
        {"Vesk_report_final_pdf", 0, "\tRead Key Share 1 from disk successfully: " + keyPath(1, kName)},
        {"Vesk7_report_final_pdf", 0, "\tRead Key Share 1 from disk successfully: " + keyPath(1, kName)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folderName);
        fs::remove(kName);
        const Tree before = tree();
        const ToolRun r = runTool("COMBINE", c.folderName);
        EXPECT_EQ(r.exitCode, c.exitCode);
        ASSERT_FALSE(r.messages.empty());
        EXPECT_EQ(r.messages[0], c.firstEntry);
        if (c.exitCode != 0) {
            EXPECT_EQ(r.messages.size(), 1u);
            EXPECT_EQ(tree(), before);
        } else {
            EXPECT_TRUE(readFile(kName) == content);
        }
    }
}

// A folder's name cannot tell a "_" of the file's name from a "." that
// became one. The name made of dots comes first; when no share file is there
// under it, the restore finds the name from the share files that are, so
// every set that a split verified restores, whatever its name. Two names
// that both fit are refused.
TEST(Combine, ANameThatHeldAnUnderscoreRestoresUnderItsOwnName) {
    const Bytes content = test_support::pseudoRandomBytes(5000, 61);
    for (const std::string name : {"my_notes.txt", "my_notes.final.txt", "a_b_c", "_", "x_.y"}) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        writeFile(name, content);
        ASSERT_EQ(runTool("SPLIT", name).exitCode, 0);
        for (int n = 1; n <= fixture::kShares; ++n) {
            fs::remove(name);
            const ToolRun r = runTool("COMBINE", folder(n, name));
            EXPECT_EQ(r.exitCode, 0) << dump(r);
            EXPECT_EQ(r.messages.front(), "\tRead Key Share 1 from disk successfully: " + keyPath(1, name));
            EXPECT_EQ(r.messages[r.messages.size() - 2], "\tRe-created the original file successfully: " + name);
            EXPECT_TRUE(readFile(name) == content);
        }
    }
}

TEST(Combine, TheNameMadeOfDotsComesFirstAndTwoNamesThatFitAreRefused) {
    ScratchDir dir;
    // x.y.z, x_y_z and x.y_z all have the share folders Vesk<n>_x_y_z. Each
    // is split on its own; their share files are then gathered in one set of
    // folders.
    const std::vector<std::string> names{"x.y.z", "x_y_z", "x.y_z"};
    std::map<std::string, Bytes> content;
    for (std::size_t i = 0; i < names.size(); ++i) {
        content[names[i]] = test_support::pseudoRandomBytes(300 + i, 62 + i);
        writeFile(names[i], content[names[i]]);
        ASSERT_EQ(runTool("SPLIT", names[i]).exitCode, 0);
        for (int n = 1; n <= fixture::kShares; ++n) {
            fs::create_directories("gathered" + std::to_string(n));
            for (const auto& e : fs::directory_iterator(folder(n, names[i])))
                fs::rename(e.path(), fs::path("gathered" + std::to_string(n)) / e.path().filename());
            fs::remove(folder(n, names[i]));
        }
        fs::remove(names[i]);
    }
    for (int n = 1; n <= fixture::kShares; ++n) fs::rename("gathered" + std::to_string(n), folder(n, "x.y.z"));

    // The name made of dots has shares here: it is the one restored.
    ToolRun r = runTool("COMBINE", folder(2, "x.y.z"));
    EXPECT_EQ(r.exitCode, 0) << dump(r);
    EXPECT_TRUE(readFile("x.y.z") == content["x.y.z"]);
    EXPECT_FALSE(fs::exists("x_y_z") || fs::exists("x.y_z"));

    // Without it, two names fit: the restore names them and writes nothing.
    fs::remove("x.y.z");
    for (int n = 1; n <= fixture::kShares; ++n) {
        fs::remove(keyPath(n, "x.y.z"));
        fs::remove(filePath(n, "x.y.z"));
    }
    const Tree before = tree();
    r = runTool("COMBINE", folder(2, "x.y.z"));
    EXPECT_EQ(r.exitCode, 23) << dump(r);
    EXPECT_EQ(r.messages, (Messages{"\tThe share folders hold the shares of more than one file: x.y_z, x_y_z"}));
    EXPECT_TRUE(tree() == before) << "the restore changed the folder";

    // With one of them gone, the other is restored.
    for (int n = 1; n <= fixture::kShares; ++n) {
        fs::remove(keyPath(n, "x_y_z"));
        fs::remove(filePath(n, "x_y_z"));
    }
    r = runTool("COMBINE", folder(1, "x.y.z"));
    EXPECT_EQ(r.exitCode, 0) << dump(r);
    EXPECT_TRUE(readFile("x.y_z") == content["x.y_z"]);
}

// A share set laid out by hand from the core's Split and the crypto layer,
// with none of the split stage's code, restores.
TEST(Combine, AShareSetMadeIndependentlyRestores) {
    ScratchDir dir;
    const Bytes content = test_support::pseudoRandomBytes(kChunkSize + 100, 71);
    Bytes key(32), nonce(12);
    ASSERT_TRUE(crypto::randomBytes(key) && crypto::randomBytes(nonce));
    auto sealed = crypto::seal(key, nonce, content);
    ASSERT_TRUE(sealed);
    Bytes record(511, 0xAA);
    const crypto::Digest plainHash = crypto::sha256(content), sealedHash = crypto::sha256(*sealed);
    std::memcpy(&record[0], key.data(), 32);
    std::memcpy(&record[32], nonce.data(), 12);
    std::memcpy(&record[44], plainHash.data(), 32);
    std::memcpy(&record[76], sealedHash.data(), 32);
    auto fileShares = shamir::Split(*sealed, 3, 2);
    auto keyShares = shamir::Split(record, 3, 2);
    ASSERT_TRUE(fileShares && keyShares);
    for (int n = 1; n <= fixture::kShares; ++n) {
        fs::create_directory("Vesk" + std::to_string(n) + "_photo_jpg");
        writeFile("Vesk" + std::to_string(n) + "_photo_jpg/F" + std::to_string(n) + "10_photo.jpg", (*fileShares)[n - 1]);
        writeFile("Vesk" + std::to_string(n) + "_photo_jpg/S" + std::to_string(n) + "10_photo.jpg", (*keyShares)[n - 1]);
    }
    EXPECT_EQ(runTool("COMBINE", "Vesk3_photo_jpg").exitCode, 0);
    EXPECT_EQ(readFile("photo.jpg"), content);
}

}  // namespace
