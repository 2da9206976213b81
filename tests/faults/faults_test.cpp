// Faults and bad input, as tables of scenarios: what is done to the disk or
// the shares, the entries the tool must write, its exit code, and the state
// of the disk afterwards. Every scenario also checks that nothing is lost:
// the original file is byte for byte untouched by a split, a restore either
// writes the right bytes or leaves the folder as it found it, and no
// temporary file (".part-" and 12 hexadecimal digits) is left anywhere.
//
// The tool runs in-process through its own entry with the real stages, so
// the platform layer's fault seam can fail any single operation; whole runs
// of the built program against a full disk are in disk_full.py.
#include "entry.h"
#include "pipelines.h"
#include "platform.h"
#include "share_set.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

const std::string kName = "report.final.pdf";
const std::string kSuffix = "report_final_pdf";

std::string folder(int n) { return share_set::folderName(n, kSuffix); }
std::string keyShare(int n) { return share_set::sharePath(folder(n), share_set::Kind::Key, n, kName); }
std::string fileShare(int n) { return share_set::sharePath(folder(n), share_set::Kind::File, n, kName); }

struct ToolRun {
    int exitCode = -1;
    std::vector<std::string> messages;
    std::size_t count(const std::string& message) const {
        return static_cast<std::size_t>(std::count(messages.begin(), messages.end(), message));
    }
};

// One run of the tool: its entry with the real stages (or the ones given),
// no pauses, the fatal exit caught.
ToolRun runTool(const std::string& operation, const std::string& target,
            std::function<void()> betweenSplitAndVerify = {}) {
    CapturedLog log;
    entry::RunContext ctx;
    ctx.stages = {CreateShareFolders,
                  [&](const std::string& f) {
                      const bool ok = SplitFile(f);
                      if (ok && betweenSplitAndVerify) betweenSplitAndVerify();
                      return ok;
                  },
                  CombineAndVerifySplittedFiles, CombineFiles};
    ctx.getEnv = [&](const char* name) -> std::string {
        if (std::string(name) == "VESKOPERATION") return operation;
        if (std::string(name) == "VESKFILELIST") return target;
        return {};
    };
    ctx.pause = [](unsigned) {};
    ToolRun r;
    try {
        r.exitCode = entry::run(ctx);
    } catch (const FatalExit& e) {
        r.exitCode = e.code;
    }
    // Entries without their closing line feed.
    for (std::string m : log.messages()) {
        if (!m.empty() && m.back() == '\n') m.pop_back();
        r.messages.push_back(std::move(m));
    }
    return r;
}

std::string dump(const ToolRun& r) {
    std::string s = "exit code " + std::to_string(r.exitCode) + ", entries:";
    for (const auto& m : r.messages) s += "  [" + m + "]";
    return s;
}

// Each expected message appears, in this order (others may stand between).
void expectInOrder(const ToolRun& r, const std::vector<std::string>& expected) {
    auto it = r.messages.begin();
    for (const auto& e : expected) {
        it = std::find(it, r.messages.end(), e);
        ASSERT_NE(it, r.messages.end()) << "missing or out of order: [" << e << "]" << dump(r);
        ++it;
    }
}

// The folder's contents: relative path -> bytes ("/" for a folder).
using Tree = std::map<std::string, std::string>;
Tree tree(const fs::path& root = fs::current_path()) {
    Tree t;
    for (auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).generic_string();
        if (e.is_directory())
            t[rel] = "/";
        else {
            Bytes b = readFile(e.path());
            t[rel] = std::string(b.begin(), b.end());
        }
    }
    return t;
}

// A staged file's temporary name: the final name, ".part-", 12 hex digits.
bool isTemporaryName(const std::string& name) {
    const std::string tag = ".part-";
    if (name.size() < tag.size() + 12) return false;
    const std::size_t at = name.size() - 12 - tag.size();
    if (name.compare(at, tag.size(), tag) != 0) return false;
    return std::all_of(name.end() - 12, name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::vector<std::string> leftoverTemporaries() {
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(fs::current_path()))
        if (isTemporaryName(e.path().filename().string())) out.push_back(e.path().string());
    return out;
}

std::vector<std::string> shareFilesPresent() {
    std::vector<std::string> out;
    for (int n = 1; n <= 3; ++n) {
        if (fs::is_regular_file(fileShare(n))) out.push_back("F" + std::to_string(n));
        if (fs::is_regular_file(keyShare(n))) out.push_back("S" + std::to_string(n));
    }
    std::sort(out.begin(), out.end());
    return out;
}

void makeWritable(const fs::path& p) {
    fs::permissions(p, fs::perms::owner_write, fs::perm_options::add);
}

void truncateTo(const fs::path& p, std::size_t n) {
    Bytes b = readFile(p);
    b.resize(n);
    writeFile(p, b);
}

void setLastByte(const fs::path& p, std::uint8_t v) {
    Bytes b = readFile(p);
    b.back() = v;
    writeFile(p, b);
}

void appendBytes(const fs::path& p, std::string_view extra) {
    Bytes b = readFile(p);
    b.insert(b.end(), extra.begin(), extra.end());
    writeFile(p, b);
}

void replaceWithFolder(const fs::path& p) {
    fs::remove(p);
    fs::create_directories(p / "inside");
}

// Key shares cut to 60 bytes but kept valid: 59 bytes of the record, then
// the x-coordinate. They combine to a record too short to read.
void shortenKeyRecords() {
    for (int n = 1; n <= 3; ++n) {
        Bytes b = readFile(keyShare(n));
        const std::uint8_t x = b.back();
        b.resize(60);
        b.back() = x;
        writeFile(keyShare(n), b);
    }
}

// Share folder `to` becomes a copy of folder `from`, its files renamed.
void copyFolder(int from, int to) {
    fs::remove_all(folder(to));
    fs::create_directories(folder(to));
    fs::copy_file(keyShare(from), keyShare(to));
    fs::copy_file(fileShare(from), fileShare(to));
}

class Faults : public ::testing::Test {
public:
    void SetUp() override {
        original_ = pseudoRandomBytes(300 * 1024 + 7, 20240601);
        writeFile(kName, original_);
    }
    void TearDown() override { platform::setFaultInjector({}); }

    // A real split of the original in this folder; it must pass.
    void split() {
        ToolRun r = runTool("SPLIT", kName);
        ASSERT_EQ(r.exitCode, 0) << dump(r);
    }
    // A second split of the same file, in folder `where`.
    void splitElsewhere(const fs::path& where) {
        fs::create_directories(where);
        writeFile(where / kName, original_);
        const fs::path here = fs::current_path();
        fs::current_path(where);
        ToolRun r = runTool("SPLIT", kName);
        fs::current_path(here);
        ASSERT_EQ(r.exitCode, 0) << dump(r);
    }
    void expectOriginalIntact() { EXPECT_TRUE(readFile(kName) == original_) << "the original file changed"; }
    void expectNoTemporaries() {
        auto left = leftoverTemporaries();
        EXPECT_TRUE(left.empty()) << "temporary file left: " << left.front();
    }
    ScratchDir scratch_;
    Bytes original_;
};

// ---------------------------------------------------------------------------
// Bad input to the restore.

struct RestoreCase {
    const char* name;
    std::function<void(Faults&)> damage;
    int exitCode;
    std::vector<std::string> entries;  // in order
    std::string folderName = "Vesk1_" + kSuffix;
};

class BadRestoreInput : public Faults, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(BadRestoreInput, RestoresOnlyTheRightBytesAndChangesNoShare) {
    const RestoreCase& c = GetParam();
    split();
    fs::remove(kName);
    c.damage(*this);
    const Tree before = tree();
    ToolRun r = runTool("COMBINE", c.folderName);
    EXPECT_EQ(r.exitCode, c.exitCode) << dump(r);
    expectInOrder(r, c.entries);
    Tree after = tree();
    if (c.exitCode == 0) {
        ASSERT_TRUE(fs::is_regular_file(kName)) << dump(r);
        EXPECT_TRUE(readFile(kName) == original_) << "restored bytes differ from the original";
        EXPECT_EQ(r.messages.back(), "\tGreat!");
        after.erase(kName);
    } else {
        EXPECT_FALSE(fs::exists(kName)) << "a failed restore wrote the file";
    }
    EXPECT_EQ(before, after) << "the restore changed the share set";
    expectNoTemporaries();
}

const std::string readF1 = "\tRead File Share 1 from disk successfully: ";
const std::string restored = "\tRe-created the original file successfully: " + kName;

std::vector<RestoreCase> badRestoreInputCases() {
    return {
        RestoreCase{"FileShareIsAFolder", [](Faults&) { replaceWithFolder(fileShare(1)); }, 0,
                    {"\tCould not read File Share 1 from disk: " + fileShare(1),
                     "\tCombined File Share 2 and File Share 3 successfully", restored}},
        RestoreCase{"KeyShareIsAFolder", [](Faults&) { replaceWithFolder(keyShare(2)); }, 0,
                    {"\tCould not read Key Share 2 from disk: " + keyShare(2),
                     "\tCombined Key Share 3 and Key Share 1 successfully", restored}},
        RestoreCase{"EmptyFileShare", [](Faults&) { truncateTo(fileShare(1), 0); }, 0,
                    {"\tCould not combine File Share 1 and File Share 2",
                     "\tCombined File Share 2 and File Share 3 successfully", restored}},
        RestoreCase{"EmptyKeyShare", [](Faults&) { truncateTo(keyShare(1), 0); }, 0,
                    {"\tCould not combine Key Share 1 and Key Share 2",
                     "\tCombined Key Share 2 and Key Share 3 successfully", restored}},
        RestoreCase{"FileShareCutShort",
                    [](Faults& f) { truncateTo(fileShare(2), f.original_.size() / 2); }, 0,
                    {"\tCould not combine File Share 1 and File Share 2",
                     "\tCould not combine File Share 2 and File Share 3",
                     "\tCombined File Share 3 and File Share 1 successfully", restored}},
        RestoreCase{"KeyShareCutShort", [](Faults&) { truncateTo(keyShare(1), 511); }, 0,
                    {"\tCould not combine Key Share 1 and Key Share 2",
                     "\tCombined Key Share 2 and Key Share 3 successfully", restored}},
        RestoreCase{"FileShareWithBytesAppended", [](Faults&) { appendBytes(fileShare(1), "tail"); }, 0,
                    {"\tCould not combine File Share 1 and File Share 2",
                     "\tCombined File Share 2 and File Share 3 successfully", restored}},
        RestoreCase{"KeyShareWithBytesAppended", [](Faults&) { appendBytes(keyShare(1), "tail"); }, 0,
                    {"\tCould not combine Key Share 1 and Key Share 2",
                     "\tCombined Key Share 2 and Key Share 3 successfully", restored}},
        RestoreCase{"OneFolderFromAnotherSplit",
                    [](Faults& f) {
                        f.splitElsewhere("other");
                        fs::remove_all(folder(1));
                        fs::rename(fs::path("other") / folder(1), folder(1));
                        fs::remove_all("other");
                    },
                    0,
                    {"\tCombined Key Share 1 and Key Share 2 successfully", "\tEncryptedFileHash mismatch!",
                     "\tEncryptedFileHash mismatch!", "\tEncryptedFileHash mismatch!",
                     "\tCombined Key Share 2 and Key Share 3 successfully", "\tEncryptedFileHash mismatch!",
                     "\tCombined File Share 2 and File Share 3 successfully", restored}},
        RestoreCase{"KeySharesOfOneSplitFileSharesOfAnother",
                    [](Faults& f) {
                        f.splitElsewhere("other");
                        for (int n = 1; n <= 3; ++n) {
                            fs::remove(fileShare(n));
                            fs::rename(fs::path("other") / fileShare(n), fileShare(n));
                        }
                        fs::remove_all("other");
                    },
                    23, std::vector<std::string>(9, "\tEncryptedFileHash mismatch!")},
        RestoreCase{"SameShareTwiceFromACopiedFolder", [](Faults&) { copyFolder(1, 2); }, 0,
                    {"\tCould not combine Key Share 1 and Key Share 2",
                     "\tCombined Key Share 2 and Key Share 3 successfully",
                     "\tCould not combine File Share 1 and File Share 2",
                     "\tCombined File Share 2 and File Share 3 successfully", restored}},
        RestoreCase{"OnlyAShareAndItsCopy",
                    [](Faults&) {
                        copyFolder(1, 2);
                        fs::remove_all(folder(3));
                    },
                    23, {"\tCould not combine Key Share 1 and Key Share 2"}},
        RestoreCase{"FileShareWithXCoordinateZero", [](Faults&) { setLastByte(fileShare(1), 0); }, 0,
                    {"\tCombined File Share 1 and File Share 2 successfully", "\tEncryptedFileHash mismatch!",
                     "\tCombined File Share 2 and File Share 3 successfully", restored}},
        RestoreCase{"KeyShareWithXCoordinateZero", [](Faults&) { setLastByte(keyShare(1), 0); }, 0,
                    {"\tCombined Key Share 1 and Key Share 2 successfully",
                     "\tCombined Key Share 2 and Key Share 3 successfully", restored}},
        RestoreCase{"KeyRecordShorterThan108Bytes", [](Faults&) { shortenKeyRecords(); }, 23,
                    std::vector<std::string>(3, "\tThe combined secret key is too short: 59 bytes")},
        RestoreCase{"FolderNameWithPathInIt", [](Faults&) {}, 23,
                    {"\tFolder Name does not name a file in this folder: Vesk1_../x"}, "Vesk1_../x"}};
}

INSTANTIATE_TEST_SUITE_P(Table, BadRestoreInput, ::testing::ValuesIn(badRestoreInputCases()),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// Bad input to the verification right after a split: the shares are damaged
// between the split and the verification stage.

struct VerifyCase {
    const char* name;
    std::function<void(Faults&)> damage;
    int exitCode;
    std::string lastEntry;
    bool needsOtherSplit = false;  // made before the run, in folder "other"
};

class BadVerificationInput : public Faults, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(BadVerificationInput, FailsAndOnlyReads) {
    const VerifyCase& c = GetParam();
    if (c.needsOtherSplit) splitElsewhere("other");
    Tree damaged;
    ToolRun r = runTool("SPLIT", kName, [&] {
        c.damage(*this);
        damaged = tree();
    });
    EXPECT_EQ(r.exitCode, c.exitCode) << dump(r);
    EXPECT_EQ(r.messages.back(), c.lastEntry) << dump(r);
    EXPECT_EQ(tree(), damaged) << "the verification changed the folder";
    expectOriginalIntact();
    expectNoTemporaries();
}

std::vector<VerifyCase> badVerificationInputCases() {
    return {
        VerifyCase{"EmptyFileShare", [](Faults&) { truncateTo(fileShare(1), 0); }, 22,
                   "\tCombine failure:  parts must be at least two bytes"},
        VerifyCase{"FileShareWithBytesAppended", [](Faults&) { appendBytes(fileShare(3), "x"); }, 22,
                   "\tCombine failure:  all parts must be the same length"},
        VerifyCase{"KeyShareCutShort", [](Faults&) { truncateTo(keyShare(2), 100); }, 1,
                   "all parts must be the same length"},
        VerifyCase{"SameShareTwice", [](Faults&) { copyFolder(1, 2); }, 1, "duplicate part detected"},
        VerifyCase{"FileShareWithXCoordinateZero", [](Faults&) { setLastByte(fileShare(3), 0); }, 22,
                   "\tEncrypted File Hash mismatch!"},
        VerifyCase{"OneFolderFromAnotherSplit",
                   [](Faults&) {
                       fs::remove_all(folder(2));
                       fs::rename(fs::path("other") / folder(2), folder(2));
                       fs::remove_all("other");
                   },
                   22, "\tEncrypted File Hash mismatch!", true},
        VerifyCase{"KeyRecordShorterThan108Bytes", [](Faults&) { shortenKeyRecords(); }, 22,
                   "\tThe combined secret key is too short: 59 bytes"}};
}

INSTANTIATE_TEST_SUITE_P(Table, BadVerificationInput, ::testing::ValuesIn(badVerificationInputCases()),
                         [](const auto& p) { return std::string(p.param.name); });

// The folder case's error text is the system's own: only its label is fixed.
TEST_F(Faults, VerificationNamesAFolderInPlaceOfAShareAsAReadFailure) {
    ToolRun r = runTool("SPLIT", kName, [] { replaceWithFolder(fileShare(2)); });
    EXPECT_EQ(r.exitCode, 22);
    EXPECT_EQ(r.messages.back().rfind("\tReadFile failure:  ", 0), 0u) << dump(r);
}

// ---------------------------------------------------------------------------
// The restored file's name already taken.

TEST_F(Faults, RestoreNeverReplacesAReadOnlyFile) {
    split();
    writeFile(kName, "keep me");
    fs::permissions(kName, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    ToolRun r = runTool("COMBINE", "Vesk2_" + kSuffix);
    EXPECT_EQ(r.exitCode, 23) << dump(r);
    // Every one of the nine passing combinations tries the write and fails.
    std::size_t failures = 0;
    for (const auto& m : r.messages) failures += m.rfind("\tWriteFile failure:  ", 0) == 0;
    EXPECT_EQ(failures, 9u) << dump(r);
    makeWritable(kName);
    EXPECT_EQ(readFile(kName), Bytes(asBytes("keep me").begin(), asBytes("keep me").end()));
    expectNoTemporaries();
}

TEST_F(Faults, RestoreReplacesAWritableFile) {
    split();
    writeFile(kName, "an older version");
    ToolRun r = runTool("COMBINE", "Vesk3_" + kSuffix);
    EXPECT_EQ(r.exitCode, 0) << dump(r);
    EXPECT_TRUE(readFile(kName) == original_);
    expectNoTemporaries();
}

TEST_F(Faults, RestoreNeverReplacesAFolder) {
    split();
    fs::remove(kName);
    fs::create_directories(fs::path(kName) / "inside");
    writeFile(fs::path(kName) / "inside" / "note", "still here");
    ToolRun r = runTool("COMBINE", "Vesk1_" + kSuffix);
    EXPECT_EQ(r.exitCode, 23) << dump(r);
    EXPECT_EQ(r.messages.back().rfind("\tWriteFile failure:  ", 0), 0u) << dump(r);
    EXPECT_EQ(readFile(fs::path(kName) / "inside" / "note"), Bytes(asBytes("still here").begin(), asBytes("still here").end()));
    expectNoTemporaries();
}

// ---------------------------------------------------------------------------
// Single operations failed through the platform's fault seam.

struct Fault {
    Fault(platform::Op o, std::string prefix) : op(o), pathPrefix(std::move(prefix)) {}
    platform::Op op;
    std::string pathPrefix;  // the operation's path must start with this
};

void inject(const Fault& f, const std::string& text = "injected fault") {
    platform::setFaultInjector([f, text](platform::Op op, std::string_view path) -> std::optional<Error> {
        if (op == f.op && path.substr(0, f.pathPrefix.size()) == f.pathPrefix) return Error{text};
        return std::nullopt;
    });
}

struct SplitFaultCase {
    const char* name;
    Fault fault;
    int exitCode;
    std::string lastEntry;
    std::vector<std::string> sharesLeft;  // F1..F3, S1..S3 present afterwards, sorted
};

class SplitFault : public Faults, public ::testing::WithParamInterface<SplitFaultCase> {};

TEST_P(SplitFault, FailsCleanlyAndLeavesTheOriginal) {
    const SplitFaultCase& c = GetParam();
    inject(c.fault);
    ToolRun r = runTool("SPLIT", kName);
    platform::setFaultInjector({});
    EXPECT_EQ(r.exitCode, c.exitCode) << dump(r);
    EXPECT_EQ(r.messages.back(), c.lastEntry) << dump(r);
    EXPECT_EQ(shareFilesPresent(), c.sharesLeft);
    // Whatever was placed is whole: each present share is a real share.
    for (int n = 1; n <= 3; ++n) {
        if (fs::is_regular_file(fileShare(n))) {
            EXPECT_EQ(fs::file_size(fileShare(n)), original_.size() + 17);
        }
    }
    expectOriginalIntact();
    expectNoTemporaries();
}

using platform::Op;
const std::vector<std::string> allFileShares{"F1", "F2", "F3"};

std::vector<SplitFaultCase> splitFaultCases() {
    return {
        SplitFaultCase{"SecondFolderCannotBeCreated", {Op::CreateFolder, folder(2)}, 20,
                       "\tFolder creation failure:  injected fault", {}},
        SplitFaultCase{"OriginalCannotBeOpened", {Op::OpenRead, kName}, 21, "\tReadFile failure:  injected fault", {}},
        SplitFaultCase{"OriginalCannotBeRead", {Op::Read, kName}, 21, "\tReadFile failure:  injected fault", {}},
        SplitFaultCase{"FirstFileShareCannotBeCreated", {Op::CreateNew, fileShare(1)}, 21,
                       "\tWriteFile faliure:  injected fault", {}},
        SplitFaultCase{"SecondFileShareWriteFails", {Op::Write, fileShare(2)}, 21,
                       "\tWriteFile faliure:  injected fault", {"F1"}},
        SplitFaultCase{"ThirdFileShareFlushFails", {Op::Flush, fileShare(3)}, 21,
                       "\tWriteFile faliure:  injected fault", {"F1", "F2"}},
        SplitFaultCase{"ThirdFileShareCloseFails", {Op::Close, fileShare(3)}, 21,
                       "\tWriteFile faliure:  injected fault", {"F1", "F2"}},
        SplitFaultCase{"FirstFileShareCannotBeMovedIntoPlace", {Op::Rename, fileShare(1)}, 21,
                       "\tWriteFile faliure:  injected fault", {}},
        SplitFaultCase{"FirstKeyShareWriteFails", {Op::Write, keyShare(1)}, 21,
                       "\tWriteFile falure:  injected fault", allFileShares},
        SplitFaultCase{"SecondKeyShareFlushFails", {Op::Flush, keyShare(2)}, 21,
                       "\tWriteFile falure:  injected fault", {"F1", "F2", "F3", "S1"}},
        SplitFaultCase{"ThirdKeyShareCannotBeMovedIntoPlace", {Op::Rename, keyShare(3)}, 21,
                       "\tWriteFile falure:  injected fault", {"F1", "F2", "F3", "S1", "S2"}},
        SplitFaultCase{"VerificationCannotOpenAKeyShare", {Op::OpenRead, keyShare(3)}, 22,
                       "\tReadFile failure:  injected fault", {"F1", "F2", "F3", "S1", "S2", "S3"}},
        SplitFaultCase{"VerificationCannotReadAFileShare", {Op::Read, fileShare(2)}, 22,
                       "\tReadFile failure:  injected fault", {"F1", "F2", "F3", "S1", "S2", "S3"}}};
}

INSTANTIATE_TEST_SUITE_P(Table, SplitFault, ::testing::ValuesIn(splitFaultCases()),
                         [](const auto& p) { return std::string(p.param.name); });

struct RestoreFaultCase {
    RestoreFaultCase(const char* n, Fault f, std::string e) : name(n), fault(std::move(f)), entry(std::move(e)) {}
    const char* name;
    Fault fault;
    std::string entry;  // written for every combination that passes its checks
};

class RestoreFault : public Faults, public ::testing::WithParamInterface<RestoreFaultCase> {};

// A write that fails during the restore leaves a file of that name byte for
// byte as it was, and no temporary file.
TEST_P(RestoreFault, LeavesAnExistingFileIntact) {
    const RestoreFaultCase& c = GetParam();
    split();
    const Bytes older = pseudoRandomBytes(4096, 5);
    writeFile(kName, older);
    const Tree before = tree();
    inject(c.fault);
    ToolRun r = runTool("COMBINE", "Vesk1_" + kSuffix);
    platform::setFaultInjector({});
    EXPECT_EQ(r.exitCode, 23) << dump(r);
    EXPECT_GE(r.count(c.entry), 1u) << dump(r);
    EXPECT_EQ(r.messages.back(), c.entry) << dump(r);
    EXPECT_TRUE(readFile(kName) == older) << "the existing file changed";
    EXPECT_EQ(tree(), before);
    expectNoTemporaries();
}

std::vector<RestoreFaultCase> restoreFaultCases() {
    return {
        RestoreFaultCase{"TemporaryCannotBeCreated", {Op::CreateNew, kName + ".part-"},
                         "\tWriteFile failure:  injected fault"},
        RestoreFaultCase{"WriteFails", {Op::Write, kName + ".part-"}, "\tWriteFile failure:  injected fault"},
        RestoreFaultCase{"FlushFails", {Op::Flush, kName + ".part-"}, "\tWriteFile failure:  injected fault"},
        RestoreFaultCase{"CloseFails", {Op::Close, kName + ".part-"}, "\tWriteFile failure:  injected fault"},
        RestoreFaultCase{"MoveIntoPlaceFails", {Op::Rename, kName}, "\tWriteFile failure:  injected fault"}};
}

INSTANTIATE_TEST_SUITE_P(Table, RestoreFault, ::testing::ValuesIn(restoreFaultCases()),
                         [](const auto& p) { return std::string(p.param.name); });

// A file share that fails while it is read, at its first read or part way
// through the file, counts as a damaged share: the pairs that need it fail
// with the read error and the other two shares restore the file.
TEST_F(Faults, AFileShareThatCannotBeReadIsPassedOver) {
    split();
    fs::remove(kName);
    for (int readsBeforeFailing : {0, 2}) {
        SCOPED_TRACE(readsBeforeFailing);
        auto calls = std::make_shared<int>(0);
        const std::string bad = fileShare(2);
        platform::setFaultInjector([=](platform::Op op, std::string_view path) -> std::optional<Error> {
            if (op == Op::Read && path == bad && ++*calls > readsBeforeFailing) return Error{"injected fault"};
            return std::nullopt;
        });
        ToolRun r = runTool("COMBINE", "Vesk2_" + kSuffix);
        platform::setFaultInjector({});
        EXPECT_GT(*calls, readsBeforeFailing);
        EXPECT_EQ(r.exitCode, 0) << dump(r);
        expectInOrder(r, {"\tReadFile failure:  injected fault", "\tCombined File Share 3 and File Share 1 successfully",
                          restored});
        ASSERT_TRUE(fs::is_regular_file(kName));
        EXPECT_TRUE(readFile(kName) == original_);
        fs::remove(kName);
        expectNoTemporaries();
    }
}

// ---------------------------------------------------------------------------
// Lengths and offsets past 4 GiB reach the file system whole (the 32-bit
// build shares this code; a 32-bit size or offset would wrap here).

TEST(LargeFiles, SizesAndOffsetsPastFourGiBAreExact) {
    ScratchDir scratch;
    const std::uint64_t size = (std::uint64_t{5} << 30) + 3;
    {
        std::ofstream f("sparse", std::ios::binary);
    }
    fs::resize_file("sparse", size);
    {
        std::fstream f("sparse", std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(static_cast<std::streamoff>(size - 4));
        f.write("tail", 4);
        f.seekp(static_cast<std::streamoff>(std::uint64_t{1} << 32));
        f.write("four", 4);
    }
    auto file = platform::File::openRead("sparse");
    ASSERT_TRUE(file) << file.error().text;
    auto got = file->size();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, size);
    std::uint8_t buf[8] = {};
    auto n = file->readAt(size - 4, ByteSpan(buf, 8));
    ASSERT_TRUE(n);
    EXPECT_EQ(*n, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "tail");
    n = file->readAt(std::uint64_t{1} << 32, ByteSpan(buf, 4));
    ASSERT_TRUE(n);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "four");
    file = platform::File();
    fs::remove("sparse");
}

}  // namespace
