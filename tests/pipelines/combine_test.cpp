// COMBINE: restoring from whatever shares are there, over real share sets.
#include "pipelines.h"
#include "platform.h"
#include "shamir.h"
#include "share_fixture.h"
#include "stream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace fixture;
using testing_support::CapturedLog;
using testing_support::ScratchDir;
using testing_support::readFile;
using testing_support::writeFile;

const std::string kName = "report.final.pdf";
const std::string kFolder2 = "Vesk2_report_final_pdf";

struct Restore {
    bool result;
    Messages log;
};

Restore restore(const std::string& folderName) {
    CapturedLog log;
    bool ok = CombineFiles(folderName);
    return {ok, log.messages()};
}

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
        else if (m == "\tEncryptedFileHash mismatch!\n")
            out.push_back("enc-mismatch");
        else if (m == "\tOrigFileHash mismatch!\n")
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
    const Bytes content = testing_support::pseudoRandomBytes(4096, 21);
    splitFile(kName, content);
    fs::remove(kName);
    Restore r = restore(kFolder2);
    EXPECT_TRUE(r.result);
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
    EXPECT_EQ(r.log, expected);
    EXPECT_EQ(readFile(kName), content);
    EXPECT_TRUE(leftoverTemporaries().empty());
}

TEST(Combine, ShareSetStates) {
    const std::uint64_t seed = testing_support::testSeed();
    const Bytes content = testing_support::pseudoRandomBytes(3 * kChunkSize + 7, seed);
    const Bytes other = testing_support::pseudoRandomBytes(3 * kChunkSize + 7, seed + 1);
    auto removeFolder = [](int n) { fs::remove_all(folder(n, kName)); };
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string folderName;
        bool result;
        std::vector<std::string> story;
        const Bytes* restored;  // what the restored name must hold afterwards (nullptr: absent)
    } cases[] = {
        {"folder 1 gone, folder 2 named", [&] { removeFolder(1); }, kFolder2, true, {"K23", "F23", "restored"}, &content},
        {"a single folder left", [&] { removeFolder(1), removeFolder(3); }, kFolder2, false, {"two-keys-needed"}, nullptr},
        {"key shares in 1 and 2, file shares in 2 and 3",
         [] {
             fs::remove(keyPath(3, kName));
             fs::remove(filePath(1, kName));
         },
         "Vesk3_report_final_pdf", true, {"K12", "F23", "restored"}, &content},
        {"file shares 1 and 3 missing", [] { fs::remove(filePath(1, kName)), fs::remove(filePath(3, kName)); }, kFolder2,
         false, {"two-files-needed"}, nullptr},
        {"file share 1 changed", [] { flipByte(filePath(1, kName), 10); }, kFolder2, true,
         {"K12", "F12", "enc-mismatch", "F23", "restored"}, &content},
        {"key share 1 changed in its first 108 bytes", [] { flipByte(keyPath(1, kName), 40); }, kFolder2, true,
         {"K12", "F12", "decrypt-failure", "F23", "decrypt-failure", "F31", "decrypt-failure", "K23", "F12", "restored"},
         &content},
        {"key share 1 changed in its stored hash", [] { flipByte(keyPath(1, kName), 80); }, kFolder2, true,
         {"K12", "F12", "enc-mismatch", "F23", "enc-mismatch", "F31", "enc-mismatch", "K23", "F12", "restored"},
         &content},
        {"key share 1 changed only in bytes 108 to 510",
         [] {
             for (std::uint64_t at : {108u, 200u, 510u}) flipByte(keyPath(1, kName), at);
         },
         kFolder2, true, {"K12", "F12", "restored"}, &content},
        {"key share 1 of another length", [] { fs::resize_file(keyPath(1, kName), 400); }, kFolder2, true,
         {"!K12", "K23", "F12", "restored"}, &content},
        {"file share 3 of another length", [] { fs::resize_file(filePath(3, kName), 10); }, kFolder2, true,
         {"K12", "F12", "restored"}, &content},
        {"file share 1 empty", [] { fs::resize_file(filePath(1, kName), 0); }, kFolder2, true,
         {"K12", "!F12", "F23", "restored"}, &content},
        {"the same share in two folders",
         [] {
             fs::remove(filePath(2, kName));
             fs::copy_file(filePath(1, kName), filePath(2, kName));
         },
         kFolder2, true, {"K12", "!F12", "F23", "restored"}, &content},
        {"a file of that name exists and is writable", [&] { writeFile(kName, other); }, kFolder2, true,
         {"K12", "F12", "restored"}, &content},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        splitFile(kName, content);
        fs::remove(kName);
        c.arrange();
        Restore r = restore(c.folderName);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(story(r.log), c.story);
        if (c.restored)
            EXPECT_TRUE(readFile(kName) == *c.restored);
        else
            EXPECT_FALSE(fs::exists(kName));
        EXPECT_TRUE(leftoverTemporaries().empty());
    }
}

TEST(Combine, KeySharesOfOneSplitWithFileSharesOfAnotherWriteNothing) {
    ScratchDir dir;
    splitFile(kName, testing_support::pseudoRandomBytes(1000, 31));
    for (int n = 1; n <= 3; ++n) fs::copy_file(keyPath(n, kName), "key" + std::to_string(n));
    for (int n = 1; n <= 3; ++n) fs::remove_all(folder(n, kName));
    splitFile(kName, testing_support::pseudoRandomBytes(1000, 31));
    fs::remove(kName);
    for (int n = 1; n <= 3; ++n) {
        fs::remove(keyPath(n, kName));
        fs::copy_file("key" + std::to_string(n), keyPath(n, kName));
    }
    Restore r = restore(kFolder2);
    EXPECT_FALSE(r.result);
    std::vector<std::string> expected;
    for (const char* k : {"K12", "K23", "K31"}) {
        expected.push_back(k);
        for (const char* f : {"F12", "F23", "F31"}) expected.insert(expected.end(), {f, "enc-mismatch"});
    }
    EXPECT_EQ(story(r.log), expected);
    EXPECT_FALSE(fs::exists(kName));
    EXPECT_TRUE(leftoverTemporaries().empty());
}

TEST(Combine, ANameThatCannotBeReplacedIsLeftAsItWas) {
    const Bytes content = testing_support::pseudoRandomBytes(2000, 41);
    const Bytes existing = testing_support::pseudoRandomBytes(77, 42);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        platform::FaultInjector fault;
    } cases[] = {
        {"a read-only file",
         [&] {
             writeFile(kName, existing);
             fs::permissions(kName, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         {}},
        {"a folder", [] { fs::create_directory(kName); }, {}},
        {"a write that fails half-way",
         [&] { writeFile(kName, existing); },
         [](platform::Op op, std::string_view p) -> std::optional<Error> {
             if (op == platform::Op::Write && p.rfind("report.final.pdf.part-", 0) == 0) return Error{"No space left on device"};
             return std::nullopt;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        splitFile(kName, content);
        fs::remove(kName);
        c.arrange();
        platform::setFaultInjector(c.fault);
        Restore r = restore(kFolder2);
        platform::setFaultInjector({});
        EXPECT_FALSE(r.result);
        std::vector<std::string> expected;
        for (const char* k : {"K12", "K23", "K31"}) {
            expected.push_back(k);
            for (const char* f : {"F12", "F23", "F31"}) expected.insert(expected.end(), {f, "write-failure"});
        }
        EXPECT_EQ(story(r.log), expected);
        if (fs::is_directory(kName))
            EXPECT_TRUE(fs::is_empty(kName));
        else
            EXPECT_EQ(readFile(kName), existing);
        EXPECT_TRUE(leftoverTemporaries().empty());
    }
}

TEST(Combine, FolderNames) {
    ScratchDir dir;
    const Bytes content = testing_support::pseudoRandomBytes(300, 51);
    splitFile(kName, content);
    fs::remove(kName);
    struct Case {
        std::string folderName;
        bool result;
        std::string firstEntry;
    } cases[] = {
        {"vesk2_report_final_pdf", false, "\tFolder Name should start with Vesk but it is: vesk2_report_final_pdf\n"},
        {"Ves", false, "\tFolder Name should start with Vesk but it is: Ves\n"},
        {"Vesk2", false, "\tFolder Name is not in expected format: Vesk2\n"},
        {"Vesk2_", false, "\tFolder Name does not name a file in this folder: Vesk2_\n"},
        {"Vesk2__", false, "\tFolder Name does not name a file in this folder: Vesk2__\n"},
        {"Vesk2_x/../y", false, "\tFolder Name does not name a file in this folder: Vesk2_x/../y\n"},
        {"Vesk2_a\\b", false, "\tFolder Name does not name a file in this folder: Vesk2_a\\b\n"},
        {"Vesk_report_final_pdf", true, "\tRead Key Share 1 from disk successfully: " + keyPath(1, kName) + "\n"},
        {"Vesk7_report_final_pdf", true, "\tRead Key Share 1 from disk successfully: " + keyPath(1, kName) + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folderName);
        fs::remove(kName);
        Restore r = restore(c.folderName);
        EXPECT_EQ(r.result, c.result);
        ASSERT_FALSE(r.log.empty());
        EXPECT_EQ(r.log[0], c.firstEntry);
        if (!c.result) {
            EXPECT_EQ(r.log.size(), 1u);
        }
        EXPECT_EQ(fs::exists(kName), c.result);
    }
}

TEST(Combine, ANameThatHeldAnUnderscoreIsLookedUpWithADot) {
    ScratchDir dir;
    splitFile("my_notes.txt", testing_support::pseudoRandomBytes(50, 61));
    Restore r = restore("Vesk1_my_notes_txt");
    EXPECT_FALSE(r.result);
    EXPECT_EQ(r.log.size(), 4u);
    EXPECT_EQ(r.log[0], "\tCould not read Key Share 1 from disk: Vesk1_my_notes_txt/S110_my.notes.txt\n");
    EXPECT_EQ(r.log[3], "\tAt Least Two Key Shares are required to re-generate original file\n");
}

// A share set laid out by hand from the core's Split and the crypto layer,
// with none of the split pipeline's code, restores.
TEST(Combine, AShareSetMadeIndependentlyRestores) {
    ScratchDir dir;
    const Bytes content = testing_support::pseudoRandomBytes(kChunkSize + 100, 71);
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
    for (int n = 1; n <= 3; ++n) {
        fs::create_directory("Vesk" + std::to_string(n) + "_photo_jpg");
        writeFile("Vesk" + std::to_string(n) + "_photo_jpg/F" + std::to_string(n) + "10_photo.jpg", (*fileShares)[n - 1]);
        writeFile("Vesk" + std::to_string(n) + "_photo_jpg/S" + std::to_string(n) + "10_photo.jpg", (*keyShares)[n - 1]);
    }
    Restore r = restore("Vesk3_photo_jpg");
    EXPECT_TRUE(r.result);
    EXPECT_EQ(readFile("photo.jpg"), content);
}

}  // namespace
