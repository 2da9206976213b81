// SPLIT's first two stages: folders, the streaming encryption and split, the
// exact log, what is left on disk after each failure.
#include "pipelines.h"
#include "platform.h"
#include "share_fixture.h"
#include "stream.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace fixture;
using testing_support::CapturedLog;
using testing_support::ScratchDir;
using testing_support::u8path;

// A file name of 244 bytes: its share names are 249 bytes, near the 255-byte
// limit of a name.
const std::string kLongName = std::string(240, 'n') + ".txt";

// Windows limits a whole path to 260 characters, and the test's own file
// listing keeps to that even where the system (Wine) would not.
bool longPathsWork() {
#ifdef _WIN32
    return false;
#else
    return true;
#endif
}

struct FaultGuard {
    explicit FaultGuard(platform::FaultInjector f) { platform::setFaultInjector(std::move(f)); }
    ~FaultGuard() { platform::setFaultInjector({}); }
};

void expectShareSet(const std::string& name, const Bytes& content) {
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(fs::file_size(u8path(filePath(n, name))), content.size() + 17) << n;
        EXPECT_EQ(fs::file_size(u8path(keyPath(n, name))), 512u) << n;
        EXPECT_EQ(std::distance(fs::directory_iterator(u8path(folder(n, name))), fs::directory_iterator{}), 2);
    }
    for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b)
            for (int c = 1; c <= 3; ++c)
                for (int d = 1; d <= 3; ++d) {
                    if (a == b || c == d) continue;
                    auto back = restoreIndependently(name, a, b, c, d);
                    ASSERT_TRUE(back) << "keys " << a << b << " files " << c << d;
                    EXPECT_TRUE(*back == content) << "keys " << a << b << " files " << c << d;
                }
}

TEST(Split, WritesTheExactLogAndAShareSetThatAnyTwoRestore) {
    const std::uint64_t seed = testing_support::testSeed();
    struct Case {
        std::string name;
        std::size_t size;
    } cases[] = {
        {"report.final.pdf", 1000},
        {"empty.txt", 0},
        {"README", 2 * kChunkSize + 5},
        {"Bericht \xC3\xBC\xC3\x9F \xE6\x97\xA5\xE6\x9C\xAC.txt", 33},
        {"my_notes.txt", 16},
        {kLongName, 100},
    };
    for (const Case& c : cases) {
        if (c.name == kLongName && !longPathsWork()) continue;
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const Bytes content = testing_support::pseudoRandomBytes(c.size, seed);
        Messages log = splitFile(c.name, content);
        EXPECT_EQ(log, expectedSplit(c.name, crypto::sha256(content), encryptedHashOf(c.name)));
        expectShareSet(c.name, content);
        EXPECT_TRUE(testing_support::readFile(u8path(c.name)) == content) << "the original must be untouched";
        EXPECT_TRUE(leftoverTemporaries().empty());
    }
}

TEST(Split, FolderNamesReplaceEveryDotAndShareNamesKeepThem) {
    EXPECT_EQ(folder(1, "report.final.pdf"), "Vesk1_report_final_pdf");
    EXPECT_EQ(filePath(1, "report.final.pdf"), "Vesk1_report_final_pdf/F110_report.final.pdf");
    EXPECT_EQ(keyPath(3, "report.final.pdf"), "Vesk3_report_final_pdf/S310_report.final.pdf");
    EXPECT_EQ(folder(2, "README"), "Vesk2_README");
    EXPECT_EQ(folder(3, "a.b"), folder(3, "a_b"));
}

TEST(Split, TwoSplitsOfOneFileDifferButShowTheSameHash) {
    ScratchDir dir;
    const Bytes content = testing_support::pseudoRandomBytes(100, 5);
    Messages first = splitFile("a.bin", content);
    const Bytes share1 = testing_support::readFile(filePath(1, "a.bin"));
    for (int n = 1; n <= 3; ++n) fs::rename(folder(n, "a.bin"), "old" + std::to_string(n));
    Messages second = splitFile("a.bin", content);
    EXPECT_EQ(first[5], second[5]);  // the original's hash
    EXPECT_NE(first[12], second[12]);  // the encrypted file's hash
    EXPECT_NE(share1, testing_support::readFile(filePath(1, "a.bin")));
}

TEST(Split, FailuresLogOneEntryAndLeaveWhatTheStepsWrote) {
    const Bytes content = testing_support::pseudoRandomBytes(3000, 9);
    const std::string name = "data.bin";
    const Messages full = [] {
        Messages m = expectedSplit("data.bin", {}, {});
        return m;
    }();
    struct Case {
        const char* what;
        std::function<void()> arrange;
        platform::FaultInjector fault;
        bool foldersOk, splitOk;
        std::size_t entriesBefore;  // messages of a full run written before the failure
        std::string failure;        // the failure entry, up to the error text
        std::vector<std::string> present, absent;
    } cases[] = {
        {"share folder 1 exists", [&] { fs::create_directory(folder(1, name)); }, {}, false, false, 0,
         "\tFolder creation failure:  ", {folder(1, name)}, {folder(2, name), folder(3, name)}},
        {"only share folder 2 exists", [&] { fs::create_directory(folder(2, name)); }, {}, false, false, 1,
         "\tFolder creation failure:  ", {folder(1, name), folder(2, name)}, {folder(3, name)}},
        {"the file is a folder", [&] { fs::remove(name); fs::create_directory(name); }, {}, true, false, 5,
         "\tReadFile failure:  ", {}, {filePath(1, name), keyPath(1, name)}},
        {"the file is missing", [&] { fs::remove(name); }, {}, true, false, 5, "\tReadFile failure:  ", {},
         {filePath(1, name), keyPath(1, name)}},
        {"a read fails half-way", {},
         [](platform::Op op, std::string_view p) -> std::optional<Error> {
             if (op == platform::Op::Read && p == "data.bin") return Error{"Input/output error"};
             return std::nullopt;
         },
         true, false, 5, "\tReadFile failure:  Input/output error", {}, {filePath(1, name)}},
        {"file share 2 cannot be written", {},
         [](platform::Op op, std::string_view p) -> std::optional<Error> {
             if (op == platform::Op::Write && p.find("F210_") != std::string_view::npos)
                 return Error{"No space left on device"};
             return std::nullopt;
         },
         true, false, 17, "\tWriteFile faliure:  No space left on device", {filePath(1, name)},
         {filePath(2, name), filePath(3, name), keyPath(1, name)}},
        {"file share 3 cannot be flushed", {},
         [](platform::Op op, std::string_view p) -> std::optional<Error> {
             if (op == platform::Op::Flush && p.find("F310_") != std::string_view::npos) return Error{"disk gone"};
             return std::nullopt;
         },
         true, false, 18, "\tWriteFile faliure:  disk gone", {filePath(1, name), filePath(2, name)},
         {filePath(3, name), keyPath(1, name)}},
        {"key share 2 cannot be written", {},
         [](platform::Op op, std::string_view p) -> std::optional<Error> {
             if (op == platform::Op::Write && p.find("S210_") != std::string_view::npos)
                 return Error{"No space left on device"};
             return std::nullopt;
         },
         true, false, 24, "\tWriteFile falure:  No space left on device",
         {filePath(3, name), keyPath(1, name)}, {keyPath(2, name), keyPath(3, name)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        testing_support::writeFile(name, content);
        if (c.arrange) c.arrange();
        CapturedLog log;
        {
            FaultGuard guard(c.fault);
            const bool folders = CreateShareFolders(name);
            EXPECT_EQ(folders, c.foldersOk);
            if (folders) {
                EXPECT_EQ(SplitFile(name), c.splitOk);
            }
        }
        Messages got = log.messages();
        ASSERT_EQ(got.size(), c.entriesBefore + 1);
        for (std::size_t i = 0; i < c.entriesBefore; ++i) {
            // Hashes vary; compare each entry up to its value.
            const std::string& want = full[i];
            const std::size_t cut = want.find(": ") != std::string::npos ? want.find(": ") + 2 : want.size();
            EXPECT_EQ(got[i].substr(0, cut), want.substr(0, cut)) << i;
        }
        EXPECT_EQ(got.back().substr(0, c.failure.size()), c.failure);
        for (const auto& p : c.present) EXPECT_TRUE(fs::exists(p)) << p;
        for (const auto& p : c.absent) EXPECT_FALSE(fs::exists(p)) << p;
        EXPECT_TRUE(leftoverTemporaries().empty());
        if (fs::is_regular_file(name)) {
            EXPECT_EQ(testing_support::readFile(name), content);
        }
    }
}

}  // namespace

namespace {

TEST(Split, AFileLargerThanOneGcmMessageIsRefusedBeforeAnythingIsWritten) {
    ScratchDir dir;
    {
        std::ofstream f("huge.bin", std::ios::binary);
    }
    // Sparse: costs no disk. The Windows C++ library cannot grow a file past
    // 2 GiB this way; the native run covers the case.
    std::error_code ec;
    fs::resize_file("huge.bin", crypto::kMaxMessageSize + 1, ec);
    if (ec) GTEST_SKIP() << "cannot make the sparse file: " << ec.message();
    CapturedLog log;
    ASSERT_TRUE(CreateShareFolders("huge.bin"));
    EXPECT_FALSE(SplitFile("huge.bin"));
    const Messages got = log.messages();
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[5], "\tReadFile failure:  the file is 68719476705 bytes; at most 68719476704 bytes can be protected\n");
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(fs::is_empty(folder(n, "huge.bin")));
}

// The key record holds the hash of the bytes that were encrypted, whatever
// happens to the file while it is read.
TEST(Split, AFileThatGrowsWhileItIsReadRestoresToTheBytesThatWereRead) {
    ScratchDir dir;
    const Bytes start = testing_support::pseudoRandomBytes(2 * kChunkSize, 81);
    testing_support::writeFile("grows.bin", start);
    int reads = 0;
    FaultGuard guard([&](platform::Op op, std::string_view p) -> std::optional<Error> {
        if (op == platform::Op::Read && p == "grows.bin" && ++reads <= 3) {
            std::ofstream f("grows.bin", std::ios::binary | std::ios::app);
            f << "appended while the split was reading";
        }
        return std::nullopt;
    });
    CapturedLog log;
    ASSERT_TRUE(CreateShareFolders("grows.bin"));
    ASSERT_TRUE(SplitFile("grows.bin"));
    ASSERT_TRUE(CombineAndVerifySplittedFiles("grows.bin"));
    const Bytes now = testing_support::readFile("grows.bin");
    auto restored = restoreIndependently("grows.bin", 1, 2, 2, 3);
    ASSERT_TRUE(restored);
    ASSERT_GT(restored->size(), start.size());
    EXPECT_TRUE(std::equal(restored->begin(), restored->end(), now.begin()));
    EXPECT_EQ(log.messages()[5], "\tThe original file's hash is: " + toHex(crypto::sha256(*restored)) + "\n");
}

}  // namespace

namespace {

// The longest names still protect and restore: the temporary files that
// carry the final name plus a suffix would pass the 255-byte limit.
TEST(Split, ALongNameProtectsAndRestores) {
    if (!longPathsWork()) GTEST_SKIP() << "paths past 260 characters";
    ScratchDir dir;
    const std::string name = kLongName;
    const Bytes content = testing_support::pseudoRandomBytes(1000, 91);
    splitFile(name, content);
    {
        CapturedLog log;
        ASSERT_TRUE(CombineAndVerifySplittedFiles(name));
    }
    fs::remove(name);
    CapturedLog log;
    ASSERT_TRUE(CombineFiles(folder(2, name)));
    EXPECT_EQ(testing_support::readFile(name), content);
    EXPECT_TRUE(leftoverTemporaries().empty());
}

}  // namespace
