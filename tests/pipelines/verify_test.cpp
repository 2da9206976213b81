// SPLIT's third stage: the shares read back from disk, all nine combinations.
#include "pipelines.h"
#include "share_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace fixture;
using testing_support::CapturedLog;
using testing_support::FatalExit;
using testing_support::ScratchDir;

const std::string kName = "notes.final.txt";

struct Verified {
    bool result = false;
    std::optional<int> fatalCode;
    Messages log;
};

Verified verify() {
    CapturedLog log;
    Verified v;
    try {
        v.result = CombineAndVerifySplittedFiles(kName);
    } catch (const FatalExit& e) {
        v.fatalCode = e.code;
    }
    v.log = log.messages();
    return v;
}

TEST(Verify, AnIntactSetPassesWithTheExactLog) {
    for (std::size_t size : {std::size_t{0}, std::size_t{777}}) {
        ScratchDir dir;
        const Bytes content = testing_support::pseudoRandomBytes(size, 11);
        splitFile(kName, content);
        Verified v = verify();
        EXPECT_TRUE(v.result);
        EXPECT_EQ(v.log, expectedVerify(kName, crypto::sha256(content), encryptedHashOf(kName)));
    }
}

TEST(Verify, DamagedSetsFailAtTheFirstFault) {
    const Bytes content = testing_support::pseudoRandomBytes(5000, 12);
    struct Case {
        const char* what;
        std::function<void()> damage;
        bool result;
        std::optional<int> fatal;
        std::size_t entriesBefore;  // entries of a passing run written before the failure entry
        std::string failure;
    } cases[] = {
        {"key share 2 removed", [] { fs::remove(keyPath(2, kName)); }, false, {}, 1, "\tReadFile failure:  "},
        {"file share 1 is a folder", [] { fs::remove(filePath(1, kName)); fs::create_directory(filePath(1, kName)); },
         false, {}, 3, "\tReadFile failure:  "},
        {"one byte of file share 3 changed", [] { flipByte(filePath(3, kName), 100); }, false, {}, 6 + 3 + 6 + 2,
         "\tEncrypted File Hash mismatch!\n"},
        {"key share 2 cut short", [] { fs::resize_file(keyPath(2, kName), 300); }, false, 1, 6,
         "all parts must be the same length\n"},
        {"file share 2 one byte longer",
         [] {
             Bytes b = testing_support::readFile(filePath(2, kName));
             b.insert(b.begin(), 0);
             testing_support::writeFile(filePath(2, kName), b);
         },
         false, {}, 6 + 3, "\tCombine failure:  all parts must be the same length\n"},
        {"file shares 1 and 2 with one x-coordinate",
         [] {
             Bytes one = testing_support::readFile(filePath(1, kName));
             Bytes two = testing_support::readFile(filePath(2, kName));
             two.back() = one.back();
             testing_support::writeFile(filePath(2, kName), two);
         },
         false, {}, 6 + 3, "\tCombine failure:  duplicate part detected\n"},
        {"the tag of every file share changed",
         [] {
             for (int n = 1; n <= 3; ++n) flipByte(filePath(n, kName), 5000 + 3);
         },
         false, {}, 6 + 3 + 2, "\tEncrypted File Hash mismatch!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        splitFile(kName, content);
        const Messages pass = expectedVerify(kName, crypto::sha256(content), encryptedHashOf(kName));
        c.damage();
        Verified v = verify();
        EXPECT_EQ(v.result, c.result);
        EXPECT_EQ(v.fatalCode, c.fatal);
        ASSERT_EQ(v.log.size(), c.entriesBefore + 1);
        for (std::size_t i = 0; i < c.entriesBefore; ++i) {
            const std::string& want = pass[i];
            const std::size_t cut = want.find("hash: ") != std::string::npos ? want.find("hash: ") : want.size();
            EXPECT_EQ(v.log[i].substr(0, cut), want.substr(0, cut)) << i;
        }
        EXPECT_EQ(v.log.back().substr(0, c.failure.size()), c.failure);
    }
}

TEST(Verify, TheMarkerAndFillOfAKeyShareAreNotRead) {
    ScratchDir dir;
    const Bytes content = testing_support::pseudoRandomBytes(64, 13);
    splitFile(kName, content);
    for (std::uint64_t at : {108u, 300u, 510u}) flipByte(keyPath(2, kName), at);
    Verified v = verify();
    EXPECT_TRUE(v.result);
    EXPECT_EQ(v.log.size(), 78u);
}

TEST(Verify, AKeyRecordTooShortForItsFieldsIsRefused) {
    ScratchDir dir;
    splitFile(kName, testing_support::pseudoRandomBytes(64, 14));
    for (int n = 1; n <= 3; ++n) {
        Bytes share = testing_support::readFile(keyPath(n, kName));
        Bytes cut(share.begin(), share.begin() + 50);
        cut.push_back(share.back());
        testing_support::writeFile(keyPath(n, kName), cut);
    }
    Verified v = verify();
    EXPECT_FALSE(v.result);
    ASSERT_EQ(v.log.size(), 8u);
    EXPECT_EQ(v.log[6], "\tCombined Key Share 1 and Key Share 2 successfully\n");
    EXPECT_EQ(v.log[7], "\tThe combined secret key is too short: 50 bytes\n");
}

}  // namespace
