// Input that is not what the tool expects, as a careless or hostile user
// gives it: things that are not files, names with paths in them, a system
// that will not start a thread, folders that cannot be flushed. Whatever
// happens, nothing hangs, nothing is written outside the working folder,
// and nothing already there is lost.
#include "platform/fault.h"
#include "share_fixture.h"
#include "passes/stream.h"

#include <gtest/gtest.h>

#include <fstream>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using namespace fixture;
using namespace test_support;
using platform::Op;

const std::string kName = "report.final.pdf";

// The split refuses what is not a regular file at once, with the reason;
// nothing blocks on a named pipe and nothing reads a device without end.
// A writer kept open across one case.
std::ofstream& writer() {
    static std::ofstream f;
    return f;
}

TEST(Hostile, ASplitReadsOnlyRegularFiles) {
    struct Case {
        const char* what;
        std::function<bool()> make;  // false: not possible on this platform
        std::string name;
        std::string failure;
    } cases[] = {
        {"a folder", [] { return fs::create_directory("item"); }, "item", "\tReadFile failure:  "},
#ifndef _WIN32
        {"a named pipe", [] { return ::mkfifo("item", 0600) == 0; }, "item",
         "\tReadFile failure:  not a regular file: it is a named pipe"},
        {"a link to a device that never ends",
         [] {
             fs::create_symlink("/dev/zero", "item");
             return true;
         },
         "item", "\tReadFile failure:  not a regular file: it is a device"},
#else
        {"a device name", [] { return true; }, "NUL", "\tReadFile failure:  not a regular file: it is a device"},
        {"a device name with an extension", [] { return true; }, "com1.txt",
         "\tReadFile failure:  not a regular file: it is a device"},
        {"a file another program has open for writing",
         [] {
             writer().open("item", std::ios::binary);
             writer() << "being written";
             writer().flush();
             return writer().is_open();
         },
         "item", "\tReadFile failure:  "},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ASSERT_TRUE(c.make());
        const ToolRun r = runTool("SPLIT", c.name);
        EXPECT_EQ(r.exitCode, 21) << dump(r);
        EXPECT_EQ(r.messages.size(), 6u) << dump(r);
        EXPECT_TRUE(r.messages.back().starts_with(c.failure)) << dump(r);
        for (int n = 1; n <= fixture::kShares; ++n)
            EXPECT_FALSE(fs::exists(folder(n, c.name))) << "a failed split leaves no folder of its own";
        EXPECT_TRUE(leftoverTemporaries().empty());
        // Once the name holds a file nobody writes, the same split succeeds.
        if (writer().is_open()) writer().close();
        if (c.name != "NUL" && c.name != "com1.txt") {
            fs::remove_all(c.name);
            writeFile(c.name, "a file now");
            EXPECT_EQ(runTool("SPLIT", c.name).exitCode, 0);
        }
    }
}

// A share that is not a regular file counts as one that cannot be read: the
// restore goes on with the others.
TEST(Hostile, ARestoreTakesAShareThatIsNotAFileForOneThatCannotBeRead) {
#ifdef _WIN32
    GTEST_SKIP() << "named pipes and device links are made on POSIX";
#else
    const Bytes content = pseudoRandomBytes(3000, 111);
    struct Case {
        const char* what;
        std::string share;
        std::function<void(const std::string&)> replace;
        std::string missing;
    } cases[] = {
        {"file share 1 a named pipe", filePath(1, kName), [](const std::string& p) { ::mkfifo(p.c_str(), 0600); },
         "\tCould not read File Share 1 from disk: " + filePath(1, kName)},
        {"key share 2 a named pipe", keyPath(2, kName), [](const std::string& p) { ::mkfifo(p.c_str(), 0600); },
         "\tCould not read Key Share 2 from disk: " + keyPath(2, kName)},
        {"file share 3 a link to a device", filePath(3, kName), [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
         "\tCould not read File Share 3 from disk: " + filePath(3, kName)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        splitFile(kName, content);
        fs::remove(kName);
        fs::remove(c.share);
        c.replace(c.share);
        const ToolRun r = runTool("COMBINE", folder(1, kName));
        EXPECT_EQ(r.exitCode, 0) << dump(r);
        expectInOrder(r, {c.missing, "\tRe-created the original file successfully: " + kName});
        EXPECT_TRUE(readFile(kName) == content);
    }
#endif
}

// A name with a path in it could put the share folders, and the key shares
// in them, anywhere: the split refuses it before it makes anything.
TEST(Hostile, ASplitRefusesANameWithAPathBeforeItMakesAnything) {
    for (const std::string name : {"a/b", "../a", ".", "..", "a\\b", "/tmp/x"}) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        fs::create_directories("inside/a");
        writeFile("inside/a/b", "the file");
        writeFile("inside/a/x", "another");
#ifndef _WIN32
        // Folders an attacker planted where "a/b" would put the shares.
        for (int n = 1; n <= fixture::kShares; ++n) fs::create_directory_symlink("elsewhere", "inside/Vesk" + std::to_string(n) + "_a");
        fs::create_directory("inside/elsewhere");
#endif
        fs::current_path("inside");
        const Tree before = tree(fs::current_path().parent_path());
        const ToolRun r = runTool("SPLIT", name);
        fs::current_path("..");
        EXPECT_EQ(r.exitCode, 20) << dump(r);
        EXPECT_EQ(r.messages,
                  (Messages{"\tFolder creation failure:  \"" + name + "\" does not name a file in this folder"}));
        EXPECT_TRUE(tree() == before) << "the split made something";
    }
}

// Without a second thread, the passes run on one: the shares and the
// restored file are as they would be.
TEST(Hostile, WithoutASecondThreadTheToolWorksOnOne) {
    ScratchDir dir;
    const Bytes content = pseudoRandomBytes(3 * kChunkSize + 9, 112);
    writeFile(kName, content);
    int threadsRefused = 0;
    FaultGuard noThreads([&](Op op, std::string_view) -> std::optional<Error> {
        if (op != Op::StartThread) return std::nullopt;
        ++threadsRefused;
        return Error{"Resource temporarily unavailable"};
    });
    ASSERT_EQ(runTool("SPLIT", kName).exitCode, 0);
    EXPECT_GE(threadsRefused, 2) << "the split and the verification each ask for a thread";
    auto restored = restoreIndependently(kName, 1, 2, 3, 1);
    ASSERT_TRUE(restored);
    EXPECT_TRUE(*restored == content);
    fs::remove(kName);
    ASSERT_EQ(runTool("COMBINE", folder(2, kName)).exitCode, 0);
    EXPECT_TRUE(readFile(kName) == content);
}

// Everything a split or a restore makes can be read by exactly those who
// could read the original.
TEST(Hostile, SharesAndTheRestoredFileAreNoMoreReadableThanTheOriginal) {
#ifdef _WIN32
    GTEST_SKIP() << "folders and files keep the access their folder gives them";
#else
    const mode_t mask = ::umask(022);
    struct Case {
        fs::perms original, folders, files;
    } cases[] = {
        {fs::perms(0600), fs::perms(0700), fs::perms(0600)},
        {fs::perms(0640), fs::perms(0750), fs::perms(0640)},
        {fs::perms(0644), fs::perms(0755), fs::perms(0644)},
        {fs::perms(0400), fs::perms(0700), fs::perms(0600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.original));
        ScratchDir dir;
        writeFile(kName, pseudoRandomBytes(100, 113));
        fs::permissions(kName, c.original);
        ASSERT_EQ(runTool("SPLIT", kName).exitCode, 0);
        for (int n = 1; n <= fixture::kShares; ++n) {
            EXPECT_EQ(fs::status(folder(n, kName)).permissions(), c.folders) << n;
            EXPECT_EQ(fs::status(filePath(n, kName)).permissions(), c.files) << n;
            EXPECT_EQ(fs::status(keyPath(n, kName)).permissions(), c.files) << n;
        }
        fs::permissions(kName, fs::perms::owner_write, fs::perm_options::add);
        fs::remove(kName);
        ASSERT_EQ(runTool("COMBINE", folder(1, kName)).exitCode, 0);
        EXPECT_EQ(fs::status(kName).permissions(), c.files);
    }
    ::umask(mask);
#endif
}

// A new name is not on the disk until its folder is flushed too: a folder
// that cannot be flushed is reported like a write that failed.
TEST(Hostile, AFolderThatCannotBeFlushedIsReportedLikeAFailedWrite) {
    const Bytes content = pseudoRandomBytes(2000, 114);
    const auto failFlushOf = [](std::string folderPath) {
        return [folderPath](Op op, std::string_view path) -> std::optional<Error> {
            if (op == Op::Flush && path == folderPath) return Error{"injected fault"};
            return std::nullopt;
        };
    };
    {
        ScratchDir dir;
        writeFile(kName, content);
        ToolRun r;
        {
            FaultGuard guard(failFlushOf(folder(2, kName)));
            r = runTool("SPLIT", kName);
        }
        EXPECT_EQ(r.exitCode, 21) << dump(r);
        EXPECT_EQ(r.messages.back(), "\tWriteFile faliure:  injected fault");
        EXPECT_EQ(r.count("\tFile Share 1 written to disk successfully: " + filePath(1, kName)), 1u);
        EXPECT_TRUE(readFile(kName) == content);
    }
    {
        ScratchDir dir;
        splitFile(kName, content);
        fs::remove(kName);
        ToolRun r;
        {
            FaultGuard guard(failFlushOf("."));
            r = runTool("COMBINE", folder(1, kName));
        }
        EXPECT_EQ(r.exitCode, 23) << dump(r);
        EXPECT_EQ(r.messages.back(), "\tWriteFile failure:  injected fault");
        // The file may be in place, but never with other bytes.
        if (fs::exists(kName)) {
            EXPECT_TRUE(readFile(kName) == content);
        }
        EXPECT_TRUE(leftoverTemporaries().empty());
    }
}

#ifndef _WIN32
// The open files that have no name: a restore's staged files.
int unnamedFilesOpen() {
    int count = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = fs::read_symlink(e.path(), ec).string();
        if (!ec && target.find(" (deleted)") != std::string::npos) ++count;
    }
    return count;
}
#endif

// A damaged key share makes every combination under its key pairs fail
// after decrypting into a staged file; each failed attempt's file goes
// before the next is made, so a restore never holds more than one.
TEST(Hostile, ARestoreHoldsOneStagedFileAtATime) {
#ifdef _WIN32
    GTEST_SKIP() << "counts the unnamed files the process holds open";
#else
    ScratchDir dir;
    const Bytes content = pseudoRandomBytes(3 * kChunkSize, 115);
    splitFile(kName, content);
    fs::remove(kName);
    flipByte(keyPath(1, kName), 5);  // the key of key pairs 1-2 and 3-1
    int created = 0, mostOpenBefore = 0;
    ToolRun r;
    {
        FaultGuard guard([&](Op op, std::string_view path) -> std::optional<Error> {
            if (op == Op::CreateNew && path == kName) {
                ++created;
                mostOpenBefore = std::max(mostOpenBefore, unnamedFilesOpen());
            }
            return std::nullopt;
        });
        r = runTool("COMBINE", folder(1, kName));
    }
    EXPECT_EQ(r.exitCode, 0) << dump(r);
    EXPECT_EQ(r.count("\tDecrypt failure:  message authentication failed"), 3u) << dump(r);
    EXPECT_GE(created, 2);
    EXPECT_EQ(mostOpenBefore, 0) << "a failed attempt's file was still there when the next was made";
    EXPECT_TRUE(readFile(kName) == content);
#endif
}

}  // namespace
