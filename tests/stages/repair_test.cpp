// REPAIR: every way a share set can have lost one share of a kind, each
// repaired and then checked (all six intact) and restored from every pair;
// what cannot or must not be repaired leaves the folder as it was.
#include "core/shamir.h"
#include "passes/stream.h"
#include "platform/fault.h"
#include "platform/files.h"
#include "platform/process.h"
#include "report/progress.h"
#include "share_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <map>
#include <string>

namespace {

using namespace fixture;
using namespace test_support;
using platform::Op;

const std::string kName = "report.final.pdf";
const std::size_t kSize = 2 * kReadBlockSize + 99;  // three blocks of a pass
const auto F = [](int n) { return filePath(n, kName); };
const auto S = [](int n) { return keyPath(n, kName); };

// Every key pair with every file pair restores `content`, by the core and
// crypto alone.
void expectEveryPairRestores(const Bytes& content) {
    for (int a = 1; a <= fixture::kShares; ++a)
        for (int b = a + 1; b <= fixture::kShares; ++b)
            for (int c = 1; c <= fixture::kShares; ++c)
                for (int d = c + 1; d <= fixture::kShares; ++d) {
                    auto back = restoreIndependently(kName, a, b, c, d);
                    ASSERT_TRUE(back) << "keys " << a << b << " files " << c << d;
                    EXPECT_TRUE(*back == content) << "keys " << a << b << " files " << c << d;
                }
}

struct Case {
    const char* what;
    std::function<void()> damage;
    std::vector<std::string> rebuilt;  // "S1".."F3", as the last entries name them
    std::vector<std::string> keptAside = {};  // the files a repair keeps under ".replaced"
};

class RepairTest : public ::testing::TestWithParam<Case> {};

TEST_P(RepairTest, RebuildsWhatIsNotIntactAndNothingElse) {
    const Case& c = GetParam();
    ScratchDir dir;
    const Bytes content = pseudoRandomBytes(kSize, 404);
    splitFile(kName, content);
    fs::rename(kName, "original");
    c.damage();
    const Tree before = tree();

    const ToolRun r = runTool("REPAIR", folder(2, kName));
    ASSERT_EQ(r.exitCode, 0) << dump(r);
    ASSERT_FALSE(r.messages.empty());
    if (c.rebuilt.empty()) {
        EXPECT_EQ(r.messages.back(), "\tAll six shares are intact: nothing to repair");
        EXPECT_TRUE(tree() == before) << "a repair with nothing to repair wrote something";
        return;
    }
    EXPECT_TRUE(r.messages.back().starts_with("\tA repair cannot revoke a share: ")) << dump(r);
    for (std::size_t i = 0; i < c.rebuilt.size(); ++i) {
        const std::string& share = c.rebuilt[i];
        const int n = share[1] - '0';
        const std::string path = share[0] == 'S' ? S(n) : F(n);
        EXPECT_EQ(r.messages[r.messages.size() - 1 - c.rebuilt.size() + i],
                  std::string("\tRebuilt ") + (share[0] == 'S' ? "Key" : "File") + " Share " + share.substr(1) + ": " + path);
    }
    // Intact shares are untouched; the replaced ones keep their bytes aside.
    const Tree after = tree();
    for (const auto& [path, bytes] : before) {
        const bool rebuilt = std::ranges::any_of(c.rebuilt, [&](const std::string& s) {
            return path == (s[0] == 'S' ? S(s[1] - '0') : F(s[1] - '0'));
        });
        if (rebuilt) {
            ASSERT_TRUE(after.contains(path + ".replaced")) << path;
            EXPECT_EQ(after.at(path + ".replaced"), bytes) << "the replaced share's bytes were not kept";
        } else {
            ASSERT_TRUE(after.contains(path)) << path;
            EXPECT_EQ(after.at(path), bytes) << path << " changed";
        }
    }
    for (const std::string& aside : c.keptAside) EXPECT_TRUE(after.contains(aside)) << aside;
    EXPECT_TRUE(leftoverTemporaries().empty());
    EXPECT_FALSE(fs::exists(kName)) << "a repair wrote the plaintext";

    const ToolRun check = runTool("CHECK", folder(1, kName));
    EXPECT_EQ(check.exitCode, 0) << dump(check);
    expectEveryPairRestores(content);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, RepairTest,
    ::testing::Values(
        Case{"an intact set", [] {}, {}},
        Case{"a key share changed only in its fill", [] { flipByte(S(1), 300); }, {}},
        Case{"file share 3 changed in its data", [] { flipByte(F(3), 1000); }, {"F3"}},
        Case{"file share 1 changed in its tag", [] { flipByte(F(1), kSize + 16 - 3); }, {"F1"}},
        Case{"file share 2 changed in its x-coordinate", [] { flipByte(F(2), kSize + 16); }, {"F2"}},
        Case{"key share 2 changed in its key", [] { flipByte(S(2), 5); }, {"S2"}},
        Case{"file share 3 lost", [] { fs::remove(F(3)); }, {"F3"}},
        Case{"file share 1 lost and key share 2 damaged", [] { fs::remove(F(1)), flipByte(S(2), 5); }, {"S2", "F1"}},
        Case{"key share 1 and file share 3 damaged", [] { flipByte(S(1), 40), flipByte(F(3), 9); }, {"S1", "F3"}},
        Case{"file share 2 copied over file share 3", [] { copyOver(F(2), F(3)); }, {"F3"}},
        Case{"key share 3 a link to key share 1",
             [] {
#ifdef _WIN32
                 copyOver(S(1), S(3));
#else
                 fs::remove(S(3));
                 fs::create_symlink(fs::path("..") / S(1), S(3));
#endif
             },
             {"S3"}},
        Case{"share folder 2 from another split",
             [] {
                 const Bytes other = pseudoRandomBytes(kSize, 405);
                 fs::create_directory("other");
                 fs::current_path("other");
                 splitFile(kName, other);
                 fs::current_path("..");
                 fs::remove_all(folder(2, kName));
                 fs::rename(fs::path("other") / folder(2, kName), folder(2, kName));
                 fs::remove_all("other");
             },
             {"S2", "F2"}}),
    [](const ::testing::TestParamInfo<Case>& param) {
        std::string name;
        for (const char* p = param.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

// A lost file share is made in the survey's pass over the two that are left,
// which judges them: each of the two is read once for that and once more by
// the verification from the device, never a third time for the rebuilding.
// Where the lost share's folder is gone too, it is made after the survey, as
// any other share, and the log is the same but for the folder made.
TEST(Repair, ALostFileShareIsMadeInThePassThatJudgesTheTwoLeft) {
    for (int lost = 1; lost <= fixture::kShares; ++lost) {
        for (const bool folderGone : {false, true}) {
            SCOPED_TRACE("file share " + std::to_string(lost) + " lost" + (folderGone ? " with its folder" : ""));
            ScratchDir dir;
            const Bytes content = pseudoRandomBytes(kSize, 411);
            splitFile(kName, content);
            fs::remove(kName);
            const std::uint64_t shareSize = fs::file_size(F(1));
            if (folderGone) {
                fs::remove_all(folder(lost, kName));
            } else {
                fs::remove(F(lost));
            }
            auto bytesRead = std::make_shared<std::map<std::string, std::uint64_t>>();
            ToolRun r;
            {
                DeviceGuard counting([bytesRead](std::string_view path, std::uint64_t, std::span<std::uint8_t> data) {
                    (*bytesRead)[std::string(path)] += data.size();
                });
                r = runTool("REPAIR", folder(lost % 3 + 1, kName));
            }
            ASSERT_EQ(r.exitCode, 0) << dump(r);
            const int a = lost % 3 + 1, b = (lost + 1) % 3 + 1;
            std::vector<std::string> steps = {
                "	File Share " + std::to_string(lost) + " is missing: " + F(lost),
                "	Rebuilding File Share " + std::to_string(lost) + " from File Share " + std::to_string(a) +
                    " and File Share " + std::to_string(b),
                "	Rebuilt File Share " + std::to_string(lost) + " written to disk successfully: " + F(lost),
                "	Successfully verified all combinations to re-generate the original file",
                "	Rebuilt File Share " + std::to_string(lost) + ": " + F(lost)};
            if (folderGone) steps.insert(steps.begin() + 1, "	Created Share Folder " + std::to_string(lost) + " successfully: " + folder(lost, kName));
            expectInOrder(r, steps);
            for (int n : {a, b}) {
                const std::uint64_t read = (*bytesRead)[F(n)];
                EXPECT_GE(read, 2 * (shareSize - shamir::ShareOverhead)) << "file share " << n;
                if (!folderGone) {
                    EXPECT_LT(read, 2 * shareSize + kChunkSize) << "file share " << n << " was read a third time";
                }
            }
            EXPECT_TRUE(leftoverTemporaries().empty());
            EXPECT_EQ(runTool("CHECK", folder(1, kName)).exitCode, 0);
            expectEveryPairRestores(content);
        }
    }
}

// A share folder that is gone is made again beside the one given, under its
// own name, and its shares rebuilt there.
TEST(Repair, RemakesALostShareFolder) {
    ScratchDir dir;
    const Bytes content = pseudoRandomBytes(kSize, 406);
    splitFile(kName, content);
    fs::remove(kName);
    fs::remove_all(folder(3, kName));
    const ToolRun r = runTool("REPAIR", folder(1, kName));
    ASSERT_EQ(r.exitCode, 0) << dump(r);
    EXPECT_EQ(r.count("\tCreated Share Folder 3 successfully: " + folder(3, kName)), 1u) << dump(r);
    EXPECT_EQ(sharesPresent(kName), (std::vector<std::string>{"F1", "F2", "F3", "S1", "S2", "S3"}));
    EXPECT_EQ(runTool("CHECK", folder(3, kName)).exitCode, 0);
    expectEveryPairRestores(content);
}

#ifndef _WIN32
// A share folder that is another share folder of the set under a second name
// (a link in its place) never gets the shares it lacks: that one folder
// would then hold two shares of each kind and restore the file alone. Every
// slot against every other: CHECK says the folders are one, REPAIR refuses
// before writing and names them.
TEST(Repair, ALinkedShareFolderNeverGetsASecondShareOfAKind) {
    for (int link = 1; link <= fixture::kShares; ++link) {
        for (int target = 1; target <= fixture::kShares; ++target) {
            if (link == target) continue;
            SCOPED_TRACE("share folder " + std::to_string(link) + " a link to share folder " + std::to_string(target));
            ScratchDir dir;
            splitFile(kName, pseudoRandomBytes(kSize, 412));
            fs::remove(kName);
            fs::remove_all(folder(link, kName));
            fs::create_directory_symlink(folder(target, kName), folder(link, kName));
            const int other = 6 - link - target;  // the third share folder, named to the runs
            const Tree before = tree();
            const ToolRun check = runTool("CHECK", folder(other, kName));
            EXPECT_EQ(check.exitCode, 24) << dump(check);
            const int a = std::min(link, target), b = std::max(link, target);
            EXPECT_EQ(check.count("\tShare Folder " + std::to_string(a) + " and Share Folder " + std::to_string(b) +
                                  " are one folder (" + folder(a, kName) + " and " + folder(b, kName) +
                                  "): losing it loses two shares of the set; keep the share folders in different places"),
                      1u)
                << dump(check);
            const ToolRun r = runTool("REPAIR", folder(other, kName));
            EXPECT_EQ(r.exitCode, 21) << dump(r);
            EXPECT_EQ(r.messages.back(),
                      "\tShare Folder " + std::to_string(link) + " is Share Folder " + std::to_string(target) +
                          " under another name (" + folder(link, kName) + "): a rebuilt Key Share " + std::to_string(link) +
                          " placed there would leave two shares of each kind in one folder. Nothing was written; make "
                          "share folder " + std::to_string(link) + " a folder of its own, in another place, and repair again")
                << dump(r);
            EXPECT_TRUE(tree() == before) << "something was written";
        }
    }
}
#endif

// A set whose share folders are kept apart (a split to three places) gets a
// lost share folder made again only where a place is named for it: beside
// another share folder of the set, one place would restore the file alone.
// Unnamed, the repair refuses before writing and says how to name one;
// named (VESKREPAIRTO), one place for each folder to make, in their order.
TEST(Repair, ASetKeptApartGetsALostFolderOnlyWhereItsPlaceIsNamed) {
    const Bytes content = pseudoRandomBytes(kSize, 413);
    const auto spread = [&] {
        writeFile(kName, content);
        for (const char* p : {"u1", "u2", "u3", "u4"}) fs::create_directory(p);
        const char sep = platform::pathListSeparator();
        ASSERT_EQ(runTool("SPLIT", kName, {}, {{"VESKSHAREFOLDERS", std::string("u1") + sep + "u2" + sep + "u3"}}).exitCode, 0);
        fs::remove(kName);
        fs::remove_all(fs::path("u3") / folder(3, kName));
    };
    struct Named {
        const char* what;
        std::string repairTo;  // VESKREPAIRTO, from u1
        int exitCode;
        // The last entry ("" for a repair that succeeds), with {u1} for u1's
        // absolute path and {system} for the system's words.
        std::string last;
    } cases[] = {
        {"no place named", "", 21,
         "\tShare Folder 3 would be rebuilt in {u1} beside Share Folder 1, which keeps two share folders of the set "
         "in one place. Nothing was written; name the place for share folder 3 (repair --to FOLDER, or VESKREPAIRTO)"},
        {"a place of its own", "../u4", 0, ""},
        {"two places for one folder", "../u4" + std::string(1, platform::pathListSeparator()) + "../u3", 21,
         "\tTwo places are named for the share folders a repair makes again (VESKREPAIRTO), but one share folder is "
         "gone: Share Folder 3. Nothing was written; name one place for each, in the order of their numbers"},
        {"a place that is not there", "../gone", 21,
         "\tFolder creation failure:  {system} (Share Folder 3: ../gone/" + folder(3, kName) + ")"},
    };
    for (const Named& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        spread();
        const Tree before = tree();
        fs::current_path("u1");
        std::map<std::string, std::string> env{{"VESKSHAREFOLDERS", "../u2/" + folder(2, kName)}};
        if (!c.repairTo.empty()) env["VESKREPAIRTO"] = c.repairTo;
        const std::string here = fs::current_path().string();
        const ToolRun r = runTool("REPAIR", folder(1, kName), {}, env);
        fs::current_path("..");
        EXPECT_EQ(r.exitCode, c.exitCode) << dump(r);
        if (c.exitCode != 0) {
            std::string last = c.last;
            if (const auto at = last.find("{u1}"); at != std::string::npos) last.replace(at, 4, here);
            // The system's own words stand where the case says {system}.
            if (const auto at = last.find("{system}"); at != std::string::npos) {
                EXPECT_TRUE(r.messages.back().starts_with(last.substr(0, at))) << dump(r);
                EXPECT_TRUE(r.messages.back().ends_with(last.substr(at + 8))) << dump(r);
            } else {
                EXPECT_EQ(r.messages.back(), last) << dump(r);
            }
            EXPECT_TRUE(tree() == before) << "something was written";
            continue;
        }
        EXPECT_EQ(r.count("\tCreated Share Folder 3 successfully: ../u4/" + folder(3, kName)), 1u) << dump(r);
        EXPECT_FALSE(fs::exists(fs::path("u1") / folder(3, kName)));
        for (const std::string share : {"F310_", "S310_"})
            EXPECT_TRUE(fs::is_regular_file(fs::path("u4") / folder(3, kName) / (share + kName)));
        fs::current_path("u1");
        const char sep = platform::pathListSeparator();
        const ToolRun check = runTool("CHECK", folder(1, kName), {},
                                      {{"VESKSHAREFOLDERS", "../u2/" + folder(2, kName) + sep + "../u4/" + folder(3, kName)}});
        fs::current_path("..");
        EXPECT_EQ(check.exitCode, 0) << dump(check);
    }
}

// What cannot or must not be repaired: nothing is written, or what was
// placed is whole; the set is as it was, and once the cause is gone the
// repair succeeds.
TEST(Repair, AFailureOrAStopLeavesTheSetAsItWas) {
    struct Failure {
        const char* what;
        std::function<void()> damage;
        platform::FaultInjector fault;
        int exitCode;
        std::string last;  // the last entry, or its beginning
    };
    // A stop asked for at the nth read of a share.
    const auto stopAtRead = [](std::string path, int nth) -> platform::FaultInjector {
        auto reads = std::make_shared<int>(0);
        return [=](Op op, std::string_view p) -> std::optional<Error> {
            if (op == Op::Read && p == path && ++*reads == nth) platform::setInterrupted(true);
            return std::nullopt;
        };
    };
    // File share 1's reads: its x-coordinate and three blocks for the
    // survey, its x-coordinate again for the rebuild, then the rebuild's.
    const int firstRebuildRead = 1 + 3 + 1 + 1;
    const std::vector<Failure> failures = {
        {"two file shares damaged", [] { flipByte(F(1), 10), flipByte(F(3), 10); }, {}, 23,
         "\tThe file cannot be restored from these shares: nothing can be repaired"},
        {"two key shares missing", [] { fs::remove(S(1)), fs::remove(S(2)); }, {}, 23,
         "\tThe file cannot be restored from these shares: nothing can be repaired"},
        {"the new share cannot be created", [] { flipByte(F(3), 10); }, failOn(Op::CreateNew, F(3)), 21,
         "\tWriteFile failure:  injected fault (File Share 3: " + F(3) + ")"},
        {"the new share cannot be written", [] { flipByte(F(3), 10); },
         failOn(Op::Write, F(3), "No space left on device"), 21,
         "\tWriteFile failure:  No space left on device (File Share 3: " + F(3) + ")"},
        {"the damaged share cannot be moved aside", [] { flipByte(S(2), 10); }, failOn(Op::Rename, S(2)), 21,
         "\tWriteFile failure:  injected fault (Key Share 2: " + S(2) + ")"},
        {"the new share cannot be moved into place", [] { flipByte(S(2), 10); },
         [](Op op, std::string_view p) -> std::optional<Error> {
             // The move aside goes through; the new share's placing fails.
             static int renames = 0;
             if (op == Op::Rename && p == S(2) && ++renames % 2 == 0) return Error{"injected fault"};
             return std::nullopt;
         },
         21, "\tWriteFile failure:  injected fault (Key Share 2: " + S(2) + ")"},
        {"the lost share's folder cannot be made", [] { fs::remove_all(folder(3, kName)); },
         failOn(Op::CreateFolder, folder(3, kName), "Permission denied"), 21,
         "\tFolder creation failure:  Permission denied (Share Folder 3: " + folder(3, kName) + ")"},
        {"a stop while the new share is made", [] { flipByte(F(3), 10); }, stopAtRead(F(1), firstRebuildRead), 21,
         "\tStopped: interrupted"},
        // A lost file share is made in the survey's pass; what fails there
        // fails, and is told, as in a pass of its own.
        {"the lost share cannot be created", [] { fs::remove(F(3)); }, failOn(Op::CreateNew, F(3)), 21,
         "\tWriteFile failure:  injected fault (File Share 3: " + F(3) + ")"},
        {"the lost share cannot be written", [] { fs::remove(F(3)); },
         failOn(Op::Write, F(3), "No space left on device"), 21,
         "\tWriteFile failure:  No space left on device (File Share 3: " + F(3) + ")"},
        {"a stop while the lost share is made", [] { fs::remove(F(3)); }, stopAtRead(F(1), 1 + 2), 23,
         "\tStopped: interrupted"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        ScratchDir dir;
        const Bytes content = pseudoRandomBytes(kSize, 407);
        splitFile(kName, content);
        fs::remove(kName);
        f.damage();
        const Tree before = tree();
        const ToolRun check = runTool("CHECK", folder(2, kName));
        ToolRun r;
        {
            FaultGuard guard(f.fault);
            r = runTool("REPAIR", folder(2, kName));
        }
        platform::setInterrupted(false);
        EXPECT_EQ(r.exitCode, f.exitCode) << dump(r);
        ASSERT_FALSE(r.messages.empty());
        EXPECT_TRUE(r.messages.back().starts_with(f.last)) << dump(r);
        EXPECT_TRUE(tree() == before) << "the set changed";
        EXPECT_TRUE(leftoverTemporaries().empty());
        EXPECT_EQ(runTool("CHECK", folder(2, kName)).messages, check.messages) << "the check tells another story";
        if (f.exitCode == 21) {
            EXPECT_EQ(runTool("REPAIR", folder(2, kName)).exitCode, 0);
            EXPECT_EQ(runTool("CHECK", folder(2, kName)).exitCode, 0);
            expectEveryPairRestores(content);
        }
    }
}

// The repair's verification reads the rebuilt share from the device: a disk
// that lost its writes fails it (22), whatever the system's cache holds.
TEST(Repair, ItsVerificationReadsWhatTheDeviceHolds) {
    ScratchDir dir;
    splitFile(kName, pseudoRandomBytes(kSize, 408));
    fs::remove(kName);
    fs::remove(F(3));
    ToolRun r;
    {
        DeviceGuard lying(losesWrites(F(3), 1000));
        r = runTool("REPAIR", folder(1, kName));
    }
    EXPECT_EQ(r.exitCode, 22) << dump(r);
    EXPECT_EQ(r.count("\tSuccessfully verified all combinations to re-generate the original file"), 0u);
    EXPECT_EQ(runTool("CHECK", folder(1, kName)).exitCode, 0) << "on an honest device the rebuilt share is whole";
}

// A rebuilt share's x-coordinate is drawn at random, and a draw may hit the
// x-coordinate of a share that stays: then the draw is made again, for each
// share that stays, or a pair of the set would hold one x-coordinate twice.
TEST(Repair, ARebuiltShareNeverTakesTheXOfAShareThatStays) {
    for (int kind = 0; kind < 2; ++kind) {
        for (int hitFirst = 0; hitFirst < 2; ++hitFirst) {
            SCOPED_TRACE(std::string(kind == 0 ? "a key share" : "a file share") + ", the draws hitting share " +
                         (hitFirst ? "1, then 3" : "3, then 1"));
            ScratchDir dir;
            const Bytes content = pseudoRandomBytes(kSize, 409);
            splitFile(kName, content);
            fs::remove(kName);
            const std::string lost = kind == 0 ? S(2) : F(2);
            const std::string first = kind == 0 ? S(1) : F(1), third = kind == 0 ? S(3) : F(3);
            fs::remove(lost);
            const std::uint8_t x1 = readFile(first).back(), x3 = readFile(third).back();
            // The first one-byte draws give the two x-coordinates that stay.
            auto forced = std::make_shared<std::vector<std::uint8_t>>(
                hitFirst ? std::vector<std::uint8_t>{x1, x3} : std::vector<std::uint8_t>{x3, x1});
            ToolRun r;
            {
                platform::setRandomView([forced](std::span<std::uint8_t> data) {
                    if (data.size() != 1 || forced->empty()) return;
                    data[0] = forced->front();
                    forced->erase(forced->begin());
                });
                r = runTool("REPAIR", folder(1, kName));
                platform::setRandomView({});
            }
            EXPECT_TRUE(forced->empty()) << "the repair did not draw its x-coordinate from the random source";
            ASSERT_EQ(r.exitCode, 0) << dump(r);
            const std::uint8_t x2 = readFile(lost).back();
            EXPECT_NE(x2, x1);
            EXPECT_NE(x2, x3);
            expectEveryPairRestores(content);
        }
    }
}

// The progress a repair shows counts its whole run from the start: the
// survey announces the rebuilding and the verification with its own pass,
// so the bar does not reach its end while a third of the work is left.
TEST(Repair, ItsProgressCountsEveryPassFromTheStart) {
    for (const bool fileShare : {true, false}) {
        SCOPED_TRACE(fileShare ? "a file share rebuilt" : "a key share rebuilt");
        ScratchDir dir;
        splitFile(kName, pseudoRandomBytes(kSize, 410));
        fs::remove(kName);
        flipByte(fileShare ? F(2) : S(2), 10);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> seen;  // done, total at each step
        progress::tool().watch([&seen](std::uint64_t done, std::uint64_t total) { seen.emplace_back(done, total); });
        const ToolRun r = runTool("REPAIR", folder(1, kName));
        progress::tool().watch({});
        ASSERT_EQ(r.exitCode, 0) << dump(r);
        ASSERT_FALSE(seen.empty());
        // The total never grows once the work has begun, and the work done
        // reaches it (but for the few bytes of each share that are not data).
        EXPECT_EQ(seen.front().second, seen.back().second) << "work announced after the run began";
        EXPECT_GE(seen.back().first + 256, seen.back().second) << "the bar would stop short of its end";
    }
}

}  // namespace
