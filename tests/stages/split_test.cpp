// SPLIT's first two stages: folders, the streaming encryption and split, the
// exact log, and what is left on disk after each failure.
#include "field/gf256.h"
#include "field/gf256_kernels.h"
#include "stages/stages.h"
#include "platform/fault.h"
#include "platform/files.h"
#include "core/shamir.h"
#include "share_fixture.h"
#include "passes/file_source.h"
#include "passes/split_pass.h"
#include "passes/stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

namespace {

using namespace fixture;
using share_set::ShareSet;
using test_support::CapturedLog;
using test_support::FaultGuard;
using test_support::ScratchDir;
using test_support::failOn;
using test_support::leftoverTemporaries;
using test_support::readFile;
using test_support::u8path;
using test_support::writeFile;
using platform::Op;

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

void expectShareSet(const std::string& name, const Bytes& content) {
    for (int n = 1; n <= fixture::kShares; ++n) {
        EXPECT_EQ(fs::file_size(u8path(filePath(n, name))), content.size() + 17) << n;
        EXPECT_EQ(fs::file_size(u8path(keyPath(n, name))), 512u) << n;
        EXPECT_EQ(std::distance(fs::directory_iterator(u8path(folder(n, name))), fs::directory_iterator{}), 2);
    }
    for (int a = 1; a <= fixture::kShares; ++a)
        for (int b = 1; b <= fixture::kShares; ++b)
            for (int c = 1; c <= fixture::kShares; ++c)
                for (int d = 1; d <= fixture::kShares; ++d) {
                    if (a == b || c == d) continue;
                    auto back = restoreIndependently(name, a, b, c, d);
                    ASSERT_TRUE(back) << "keys " << a << b << " files " << c << d;
                    EXPECT_TRUE(*back == content) << "keys " << a << b << " files " << c << d;
                }
}

TEST(Split, WritesTheExactLogAndAShareSetThatAnyTwoRestore) {
    const std::uint64_t seed = test_support::testSeed();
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
        const Bytes content = test_support::pseudoRandomBytes(c.size, seed);
        Messages log = splitFile(c.name, content);
        EXPECT_EQ(log, expectedSplit(c.name, crypto::sha256(content), encryptedHashOf(c.name)));
        expectShareSet(c.name, content);
        EXPECT_TRUE(readFile(u8path(c.name)) == content) << "the original must be untouched";
        EXPECT_TRUE(leftoverTemporaries().empty());
    }
}

TEST(Split, FolderNamesReplaceEveryDotAndShareNamesKeepThem) {
    const ShareSet report = ShareSet::ofFile("report.final.pdf");
    EXPECT_EQ(report.name(), "report.final.pdf");
    EXPECT_EQ(report.folder(1), "Vesk1_report_final_pdf");
    EXPECT_EQ(report.filePath(1), "Vesk1_report_final_pdf/F110_report.final.pdf");
    EXPECT_EQ(report.keyPath(3), "Vesk3_report_final_pdf/S310_report.final.pdf");
    EXPECT_EQ(ShareSet::ofFile("README").folder(2), "Vesk2_README");
    EXPECT_EQ(ShareSet::ofFile("a.b").folder(3), ShareSet::ofFile("a_b").folder(3));
    // A restore names the folders after the suffix it was given and the
    // files after the name it derived.
    const ShareSet restored = ShareSet::inFolders("x_y", "x.y");
    EXPECT_EQ(restored.keyPath(2), "Vesk2_x_y/S210_x.y");
    EXPECT_EQ(restored.filePath(3), "Vesk3_x_y/F310_x.y");
}

TEST(Split, TwoSplitsOfOneFileDifferButShowTheSameHash) {
    ScratchDir dir;
    const Bytes content = test_support::pseudoRandomBytes(100, 5);
    Messages first = splitFile("a.bin", content);
    const Bytes share1 = readFile(filePath(1, "a.bin"));
    for (int n = 1; n <= fixture::kShares; ++n) fs::rename(folder(n, "a.bin"), "old" + std::to_string(n));
    Messages second = splitFile("a.bin", content);
    EXPECT_EQ(first[5], second[5]);    // the original's hash
    EXPECT_NE(first[12], second[12]);  // the encrypted file's hash
    EXPECT_NE(share1, readFile(filePath(1, "a.bin")));
}

// A split that fails at any step: one entry (the entries before it are those
// of a full run), the stage's exit code, the shares placed so far whole and
// nothing else, the original untouched, no temporary file, and no share
// folder of its own that holds nothing: the same split, once its cause is
// mended, succeeds.
TEST(Split, AFailureEndsTheRunWithOneEntryAndLosesNothing) {
    const std::string name = "report.final.pdf";
    const Bytes original = test_support::pseudoRandomBytes(300 * 1024 + 7, 20240601);
    const auto F = [&](int n) { return filePath(n, name); };
    const auto S = [&](int n) { return keyPath(n, name); };
    const auto D = [&](int n) { return folder(n, name); };
    const std::vector<std::string> fileShares{"F1", "F2", "F3"}, all{"F1", "F2", "F3", "S1", "S2", "S3"};
    struct Case {
        const char* what;
        std::function<void()> arrange;
        platform::FaultInjector fault;
        int exitCode;
        std::size_t entriesBefore;  // entries of a full run written before the failure
        std::string failure;        // the failure entry, or its beginning up to the system's text
        std::vector<std::string> sharesLeft;
        std::vector<std::string> foldersLeft;
    } cases[] = {
        {"share folder 2 cannot be created", {}, failOn(Op::CreateFolder, D(2)), 20, 1,
         "\tFolder creation failure:  injected fault", {}, {}},
        {"the folder holding the share folders cannot be flushed", {}, failOn(Op::Flush, "."), 20, 3,
         "\tFolder creation failure:  injected fault", {}, {}},
        {"the file is a folder", [&] { fs::remove(name), fs::create_directory(name); }, {}, 21, 5,
         "\tReadFile failure:  ", {}, {}},
        {"the file is missing", [&] { fs::remove(name); }, {}, 21, 5, "\tReadFile failure:  ", {}, {}},
        {"the file cannot be opened", {}, failOn(Op::OpenRead, name), 21, 5, "\tReadFile failure:  injected fault", {},
         {}},
        {"a read of the file fails", {}, failOn(Op::Read, name, "Input/output error"), 21, 5,
         "\tReadFile failure:  Input/output error", {}, {}},
        {"file share 1 cannot be created", {}, failOn(Op::CreateNew, F(1)), 21, 16,
         "\tWriteFile faliure:  injected fault", {}, {}},
        {"file share 2 cannot be written", {}, failOn(Op::Write, F(2), "No space left on device"), 21, 17,
         "\tWriteFile faliure:  No space left on device", {"F1"}, {D(1)}},
        {"file share 3 cannot be flushed", {}, failOn(Op::Flush, F(3)), 21, 18, "\tWriteFile faliure:  injected fault",
         {"F1", "F2"}, {D(1), D(2)}},
        {"file share 3 cannot be closed", {}, failOn(Op::Close, F(3)), 21, 18, "\tWriteFile faliure:  injected fault",
         {"F1", "F2"}, {D(1), D(2)}},
        {"file share 1 cannot be moved into place", {}, failOn(Op::Rename, F(1)), 21, 16,
         "\tWriteFile faliure:  injected fault", {}, {}},
        {"key share 1 cannot be written", {}, failOn(Op::Write, S(1)), 21, 23, "\tWriteFile falure:  injected fault",
         fileShares, {D(1), D(2), D(3)}},
        {"key share 2 cannot be written", {}, failOn(Op::Write, S(2), "No space left on device"), 21, 24,
         "\tWriteFile falure:  No space left on device", {"F1", "F2", "F3", "S1"}, {D(1), D(2), D(3)}},
        {"key share 2 cannot be flushed", {}, failOn(Op::Flush, S(2)), 21, 24, "\tWriteFile falure:  injected fault",
         {"F1", "F2", "F3", "S1"}, {D(1), D(2), D(3)}},
        {"key share 3 cannot be moved into place", {}, failOn(Op::Rename, S(3)), 21, 25,
         "\tWriteFile falure:  injected fault", {"F1", "F2", "F3", "S1", "S2"}, {D(1), D(2), D(3)}},
        {"the verification cannot open key share 3", {}, failOn(Op::OpenRead, S(3)), 22, 28 + 2,
         "\tReadFile failure:  injected fault", all, {D(1), D(2), D(3)}},
        {"the verification cannot read file share 2", {}, failOn(Op::Read, F(2)), 22, 28 + 6 + 3 + 1,
         "\tReadFile failure:  injected fault", all, {D(1), D(2), D(3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        writeFile(name, original);
        if (c.arrange) c.arrange();
        ToolRun r;
        {
            FaultGuard guard(c.fault);
            r = runTool("SPLIT", name);
        }
        EXPECT_EQ(r.exitCode, c.exitCode) << dump(r);
        ASSERT_EQ(r.messages.size(), c.entriesBefore + 1) << dump(r);
        expectSameStepsAs(r.messages, fullSplit(name), c.entriesBefore);
        EXPECT_TRUE(r.messages.back().starts_with(c.failure)) << dump(r);
        EXPECT_EQ(sharesPresent(name), c.sharesLeft);
        for (int n = 1; n <= fixture::kShares; ++n) {
            if (fs::is_regular_file(F(n))) {
                EXPECT_EQ(fs::file_size(F(n)), original.size() + 17) << "a placed share is whole";
            }
        }
        for (int n = 1; n <= fixture::kShares; ++n)
            EXPECT_EQ(fs::exists(D(n)), std::ranges::count(c.foldersLeft, D(n)) == 1) << D(n);
        if (fs::is_regular_file(name)) {
            EXPECT_TRUE(readFile(name) == original) << "the original changed";
        }
        EXPECT_TRUE(leftoverTemporaries().empty());
        if (!c.sharesLeft.empty()) continue;
        // Mended as a user would: the file put back, an earlier protection's
        // folder moved away. What this run made stands in no one's way.
        for (const std::string& left : c.foldersLeft) fs::rename(left, "moved-" + left);
        fs::remove_all(name);
        writeFile(name, original);
        const ToolRun retry = runTool("SPLIT", name);
        EXPECT_EQ(retry.exitCode, 0) << "the retry: " << dump(retry);
    }
}

// Share folders of the file that are there already stop a split before it
// makes anything: the refusal names them and the update that replaces them,
// and says so first where they are what a protection that did not finish
// leaves. The update then replaces what holds nothing restorable without
// asking where the rest went; a set that restores, or folders that hold
// something else, keep their rules.
TEST(Split, ShareFoldersInTheWayAreNamedWithTheUpdateThatReplacesThem) {
    const std::string name = "a.bin";
    const auto D = [&](int n) { return folder(n, name); };
    const auto earlierSet = [&] {
        fs::create_directory("earlier");
        fs::current_path("earlier");
        splitFile(name, test_support::pseudoRandomBytes(7000, 20270105));
        fs::current_path("..");
        for (int n = 1; n <= fixture::kShares; ++n) fs::rename(fs::path("earlier") / D(n), D(n));
        fs::remove_all("earlier");
    };
    const std::string unfinished = "\tShare folders of a protection of a.bin that did not finish are in the way: ";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::vector<std::string> entries;
        int updateExit;  // 0: the update replaces them
    } cases[] = {
        {"an empty share folder 1 (a protection stopped after its first folder)", [&] { fs::create_directory(D(1)); },
         {unfinished + D(1),
          "\tFolder creation failure:  " + D(1) + " already exists: an update of a.bin protects it again in its place"},
         0},
        {"empty share folders 1 and 2", [&] { fs::create_directory(D(1)), fs::create_directory(D(2)); },
         {unfinished + D(1) + " and " + D(2), "\tFolder creation failure:  " + D(1) + " and " + D(2) +
                                                  " already exist: an update of a.bin protects it again in their place"},
         0},
        {"only share folder 2, empty", [&] { fs::create_directory(D(2)); },
         {unfinished + D(2),
          "\tFolder creation failure:  " + D(2) + " already exists: an update of a.bin protects it again in its place"},
         0},
        {"three share folders with their file shares and one key share",
         [&] { earlierSet(), fs::remove(keyPath(2, name)), fs::remove(keyPath(3, name)); },
         {unfinished + D(1) + ", " + D(2) + " and " + D(3),
          "\tFolder creation failure:  " + D(1) + ", " + D(2) + " and " + D(3) +
              " already exist: an update of a.bin protects it again in their place"},
         0},
        {"two share folders with their file shares only (the third had none and was removed)",
         [&] {
             earlierSet();
             for (int n = 1; n <= fixture::kShares; ++n) fs::remove(keyPath(n, name));
             fs::remove_all(D(3));
         },
         {unfinished + D(1) + " and " + D(2), "\tFolder creation failure:  " + D(1) + " and " + D(2) +
                                                  " already exist: an update of a.bin protects it again in their place"},
         0},
        {"an earlier protection, whole", earlierSet,
         {"\tFolder creation failure:  " + D(1) + ", " + D(2) + " and " + D(3) +
          " already exist: an update of a.bin protects it again in their place"},
         0},
        {"share folder 3 alone with both its shares (the others moved elsewhere)",
         [&] { earlierSet(), fs::remove_all(D(1)), fs::remove_all(D(2)); },
         {"\tFolder creation failure:  " + D(3) + " already exists: an update of a.bin protects it again in its place"},
         20},
        {"an empty share folder 1 beside a file of the user's in share folder 2",
         [&] { fs::create_directory(D(1)), fs::create_directory(D(2)), writeFile(D(2) + "/notes.txt", "mine"); },
         {"\tFolder creation failure:  " + D(1) + " and " + D(2) +
          " already exist: an update of a.bin protects it again in their place"},
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const Bytes content = test_support::pseudoRandomBytes(9000, 20270106);
        writeFile(name, content);
        c.arrange();
        const test_support::Tree before = test_support::tree();
        const ToolRun split = runTool("SPLIT", name);
        EXPECT_EQ(split.exitCode, 20) << dump(split);
        EXPECT_EQ(split.messages, c.entries) << dump(split);
        EXPECT_TRUE(test_support::tree() == before) << "the refusal changed something";
        const ToolRun update = runTool("UPDATE", name);
        EXPECT_EQ(update.exitCode, c.updateExit) << dump(update);
        if (c.updateExit != 0) {
            EXPECT_TRUE(test_support::tree() == before) << "the update's refusal changed something";
            continue;
        }
        expectShareSet(name, content);
        std::vector<std::string> here;
        for (const auto& e : fs::directory_iterator(".")) here.push_back(e.path().filename().string());
        std::ranges::sort(here);
        EXPECT_EQ(here, (std::vector<std::string>{D(1), D(2), D(3), name})) << "something was left over";
    }
}

// The random source fails at its n-th request: the key, the nonce, the file
// shares' x-coordinates, the coefficients of a chunk (the file has three
// chunks, and the tag has its own draw), the key record's fill, the key
// shares' x-coordinates, the key record's coefficients. Whichever thread
// draws a chunk's coefficients, the count of requests is the same.
TEST(Split, AFailingRandomSourceIsReportedAtItsStepAndNothingIsPlacedAfterIt) {
    const std::string name = "random.bin";
    const Bytes original = test_support::pseudoRandomBytes(2 * kChunkSize + 100, 77);
    const std::string noEntropy = "the system's random source failed: no entropy";
    struct Case {
        int failingRequest;
        std::size_t entriesBefore;  // of a full run's entries, folders included
        std::string failure;
        std::vector<std::string> sharesLeft;
    } cases[] = {
        {1, 6, "\tCannot get random values  " + noEntropy, {}},
        {2, 8, "\tCannot get random values  " + noEntropy, {}},
        {3, 13, "\nSplit error  failed to generate x-coordinates: " + noEntropy, {}},
        {4, 13, "\nSplit error  failed to generate polynomial: " + noEntropy, {}},
        {6, 13, "\nSplit error  failed to generate polynomial: " + noEntropy, {}},
        {7, 13, "\nSplit error  failed to generate polynomial: " + noEntropy, {}},
        {8, 19, "\tCannot get random values  " + noEntropy, {"F1", "F2", "F3"}},
        {9, 20, "\tSplit failure:  failed to generate x-coordinates: " + noEntropy, {"F1", "F2", "F3"}},
        {10, 20, "\tSplit failure:  failed to generate polynomial: " + noEntropy, {"F1", "F2", "F3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "request " << c.failingRequest);
        ScratchDir dir;
        writeFile(name, original);
        const ShareSet set = ShareSet::ofFile(name);
        CapturedLog log;
        ASSERT_TRUE(CreateShareFolders(set));
        int requests = 0;
        {
            FaultGuard guard([&](Op op, std::string_view) -> std::optional<Error> {
                if (op == Op::Random && ++requests == c.failingRequest) return Error{noEntropy};
                return std::nullopt;
            });
            EXPECT_FALSE(SplitFile(set));
        }
        const Messages got = withoutLineFeeds(log.messages());
        ASSERT_EQ(got.size(), c.entriesBefore + 1);
        expectSameStepsAs(got, fullSplit(name), c.entriesBefore);
        EXPECT_EQ(got.back(), c.failure);
        EXPECT_EQ(sharesPresent(name), c.sharesLeft);
        EXPECT_TRUE(readFile(name) == original);
        EXPECT_TRUE(leftoverTemporaries().empty());
    }
}

// The pass draws each chunk's random coefficients on the worker, or on the
// reading thread when the worker has fallen behind; pinned to either thread,
// the file shares it stages are a split of the sealed file that any two
// restore, and a failing draw is reported as the split's error alone.
TEST(SplitPass, EitherThreadMayDrawTheCoefficients) {
    using split_pass::CoefficientDraws;
    const Bytes original = test_support::pseudoRandomBytes(3 * kChunkSize + 5, 78);
    for (const CoefficientDraws draws : {CoefficientDraws::OnReader, CoefficientDraws::OnWorker}) {
        SCOPED_TRACE(draws == CoefficientDraws::OnReader ? "drawn by the reader" : "drawn by the worker");
        ScratchDir dir;
        writeFile("p.bin", original);
        const ShareSet set = ShareSet::ofFile("p.bin");
        for (int n = 1; n <= fixture::kShares; ++n) fs::create_directory(set.folder(n));
        {
            // Which thread makes each request to the random source: the key,
            // the nonce and the x-coordinates come first, then one request
            // per chunk and one for the tag.
            std::vector<bool> onReader;
            const std::thread::id reader = std::this_thread::get_id();
            FaultGuard watch([&](Op op, std::string_view) -> std::optional<Error> {
                if (op == Op::Random) onReader.push_back(std::this_thread::get_id() == reader);
                return std::nullopt;
            });
            auto file = platform::File::openRead("p.bin");
            ASSERT_TRUE(file);
            FileSource source(*file, "p.bin");
            split_pass::Outcome o = split_pass::run(source, set, 0644, draws);
            ASSERT_EQ(onReader.size(), 3u + 4u + 1u);
            for (std::size_t i = 3; i < onReader.size() - 1; ++i)
                EXPECT_EQ(onReader[i], draws == CoefficientDraws::OnReader) << "request " << i + 1;
            ASSERT_FALSE(o.readError || o.cryptoFailed() || o.decryptError || o.splitError);
            EXPECT_TRUE(o.decryptedMatches && o.combinedMatches);
            EXPECT_EQ(o.plainSize, original.size());
            EXPECT_EQ(o.Hash, crypto::sha256(original));
            for (auto& share : o.fileShares) ASSERT_TRUE(share.commit());
            for (auto [a, b] : {std::pair{1, 2}, std::pair{2, 3}, std::pair{3, 1}}) {
                auto sealed = shamir::Combine({readFile(set.filePath(a)), readFile(set.filePath(b))});
                ASSERT_TRUE(sealed);
                EXPECT_EQ(crypto::sha256(*sealed), o.HashOfEncrypted);
                auto plain = crypto::open(o.AesKey, o.nonce, *sealed);
                ASSERT_TRUE(plain) << a << b;
                EXPECT_TRUE(*plain == original) << a << b;
            }
        }
        for (int n = 1; n <= fixture::kShares; ++n) fs::remove(set.filePath(n));
        int requests = 0;
        FaultGuard guard([&](Op op, std::string_view) -> std::optional<Error> {
            if (op == Op::Random && ++requests == 5) return Error{"no entropy"};
            return std::nullopt;
        });
        auto file = platform::File::openRead("p.bin");
        ASSERT_TRUE(file);
        FileSource source(*file, "p.bin");
        split_pass::Outcome o = split_pass::run(source, set, 0644, draws);
        ASSERT_TRUE(o.splitError);
        EXPECT_EQ(o.splitError->text, "failed to generate polynomial: no entropy");
        EXPECT_FALSE(o.readError || o.cryptoFailed() || o.decryptError);
    }
}

// A field kernel that computes wrong products makes the split's own proof
// fail before anything is placed: the shares must combine to the encrypted
// file, and with a wrong kernel they do not.
TEST(Split, AWrongFieldKernelIsCaughtByTheSplitsSelfCheck) {
    static constexpr gf256::Kernel wrong{
        "wrong",
        [](std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t) {
            for (std::size_t i = 0; i < n; ++i) dst[i] ^= src[i];
        },
        [](std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t) {
            for (std::size_t i = 0; i < n; ++i) dst[i] = src[i];
        }};
    const gf256::Kernel* kernels[8];
    gf256::availableKernels(kernels, 8);
    ScratchDir dir;
    const std::string name = "kernel.bin";
    writeFile(name, test_support::pseudoRandomBytes(kChunkSize + 3, 79));
    gf256::useKernel(wrong);
    const ToolRun r = runTool("SPLIT", name);
    gf256::useKernel(*kernels[0]);
    EXPECT_EQ(r.exitCode, 21) << dump(r);
    ASSERT_FALSE(r.messages.empty());
    EXPECT_EQ(r.messages.back(), "\tFile Split Combine CheckSums Do Not Match");
    for (int n = 1; n <= fixture::kShares; ++n) {
        EXPECT_FALSE(fs::exists(filePath(n, name)));
        EXPECT_FALSE(fs::exists(keyPath(n, name)));
    }
    EXPECT_TRUE(leftoverTemporaries().empty());
}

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
    const ToolRun r = runTool("SPLIT", "huge.bin");
    EXPECT_EQ(r.exitCode, 21);
    ASSERT_EQ(r.messages.size(), 6u);
    EXPECT_EQ(r.messages[5], "\tReadFile failure:  the file is 68719476705 bytes; at most 68719476704 bytes can be protected");
    for (int n = 1; n <= fixture::kShares; ++n) EXPECT_FALSE(fs::exists(folder(n, "huge.bin"))) << "a failed split leaves no folder of its own";
}

// A file that another program changes while the split reads it would be
// protected as a mix of its old and new bytes. On Windows the split keeps
// writers out while it reads, so the change is refused and the split protects
// the file as it was; elsewhere the split sees the change and fails.
TEST(Split, AFileChangedWhileItIsReadIsNeverProtectedAsAMix) {
    const Bytes start = test_support::pseudoRandomBytes(3 * kChunkSize, 81);
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"bytes appended",
         [] {
             std::ofstream f("changes.bin", std::ios::binary | std::ios::app);
             f << "appended while the split was reading";
         }},
        {"cut short", [] {
             std::error_code ec;
             fs::resize_file("changes.bin", 1000, ec);
         }},
        {"another file put under its name",
         [] {
             writeFile("other.bin", "another file");
             std::error_code ec;
             fs::rename("other.bin", "changes.bin", ec);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        writeFile("changes.bin", start);
        int reads = 0;
        ToolRun r;
        {
            FaultGuard guard([&](Op op, std::string_view p) -> std::optional<Error> {
                if (op == Op::Read && p == "changes.bin" && ++reads == 2) c.change();
                return std::nullopt;
            });
            r = runTool("SPLIT", "changes.bin");
        }
        const bool changed = readFile("changes.bin") != start;
#ifdef _WIN32
        EXPECT_FALSE(changed) << "a writer was let in while the split read the file";
        EXPECT_EQ(r.exitCode, 0) << dump(r);
        auto restored = restoreIndependently("changes.bin", 1, 2, 2, 3);
        ASSERT_TRUE(restored);
        EXPECT_TRUE(*restored == start);
#else
        EXPECT_TRUE(changed);
        EXPECT_EQ(r.exitCode, 21) << dump(r);
        ASSERT_FALSE(r.messages.empty());
        EXPECT_EQ(r.messages.back(), "\tReadFile failure:  the file changed while it was read");
        EXPECT_TRUE(sharesPresent("changes.bin").empty()) << "nothing may be placed";
        for (int n = 1; n <= fixture::kShares; ++n)
            EXPECT_FALSE(fs::exists(folder(n, "changes.bin"))) << "a failed split leaves no folder of its own";
        // Left alone, the file splits.
        EXPECT_EQ(runTool("SPLIT", "changes.bin").exitCode, 0);
#endif
        EXPECT_TRUE(leftoverTemporaries().empty());
    }
}

// The longest names still protect and restore: the temporary files that
// carry the final name plus a suffix would pass the 255-byte limit.
TEST(Split, ALongNameProtectsAndRestores) {
    if (!longPathsWork()) GTEST_SKIP() << "paths past 260 characters";
    ScratchDir dir;
    const std::string name = kLongName;
    const Bytes content = test_support::pseudoRandomBytes(1000, 91);
    writeFile(name, content);
    ASSERT_EQ(runTool("SPLIT", name).exitCode, 0);
    fs::remove(name);
    ASSERT_EQ(runTool("COMBINE", folder(2, name)).exitCode, 0);
    EXPECT_EQ(readFile(name), content);
    EXPECT_TRUE(leftoverTemporaries().empty());
}

// "Verified" means what the disk holds: the verification reads every share
// from the device, never from the system's cache, so a disk that lost or
// changed writes (a stick that lies about its size) fails it.
TEST(Split, TheVerificationReadsWhatTheDeviceHolds) {
    const std::string name = "stick.bin";
    struct Case {
        const char* what;
        std::function<platform::DeviceView()> device;
        std::string last;
    } cases[] = {
        {"file share 2 lost its writes past 64 KiB", [&] { return test_support::losesWrites(filePath(2, name), 65536); },
         "\tEncrypted File Hash mismatch!"},
        {"key share 3 lost its writes", [&] { return test_support::losesWrites(keyPath(3, name), 0); },
         "\tEncrypted File Hash mismatch!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        writeFile(name, test_support::pseudoRandomBytes(200000, 31));
        ToolRun r;
        {
            test_support::DeviceGuard lying(c.device());
            r = runTool("SPLIT", name);
        }
        EXPECT_EQ(r.exitCode, 22) << dump(r);
        ASSERT_FALSE(r.messages.empty());
        EXPECT_TRUE(r.messages.back().starts_with(c.last)) << dump(r);
        EXPECT_EQ(r.count("\tSuccessfully verified all combinations to re-generate the original file"), 0u);
        // The same shares on an honest device verify.
        EXPECT_EQ(runTool("CHECK", folder(1, name)).exitCode, 0);
    }
}

}  // namespace
