// CHECK: what a stored share set still holds, share by share. Each row
// damages a real set, then checks the verdict for each of the six shares,
// the last entry, the exit code, and that the check changed nothing.
#include "platform/fault.h"
#include "share_fixture.h"
#include "passes/stream.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace fixture;
using namespace test_support;
using platform::Op;

const std::string kName = "report.final.pdf";
const std::size_t kSize = 2 * kReadBlockSize + 77;  // three blocks of a pass

// The verdicts the check told, by share ("S1".."F3"): intact, damaged,
// missing or undecided.
std::map<std::string, std::string> verdicts(const ToolRun& r) {
    std::map<std::string, std::string> out;
    for (const std::string& m : r.messages) {
        for (const char* kind : {"Key", "File"}) {
            for (int n = 1; n <= fixture::kShares; ++n) {
                const std::string share = std::string("\t") + kind + " Share " + std::to_string(n) + " ";
                if (!m.starts_with(share)) continue;
                const std::string rest = m.substr(share.size());
                const std::string tag = std::string(kind[0] == 'K' ? "S" : "F") + std::to_string(n);
                if (rest.starts_with("is intact: ")) out[tag] = "intact";
                else if (rest.starts_with("is damaged: ")) out[tag] = "damaged";
                else if (rest.starts_with("is missing: ")) out[tag] = "missing";
                else if (rest.starts_with("may be intact or damaged (cannot be told apart): ")) out[tag] = "undecided";
                else if (rest.starts_with("cannot be read (")) out[tag] = "unreadable";
                else if (rest.starts_with("duplicates ")) out[tag] = "duplicate";
            }
        }
    }
    return out;
}

std::map<std::string, std::string> all(const std::string& verdict) {
    std::map<std::string, std::string> out;
    for (const char* s : {"S1", "S2", "S3", "F1", "F2", "F3"}) out[s] = verdict;
    return out;
}

std::map<std::string, std::string> allIntactBut(std::map<std::string, std::string> others) {
    auto out = all("intact");
    for (auto& [k, v] : others) out[k] = v;
    return out;
}

const std::string kIntact = "\tAll six shares are intact: any two share folders restore the file";
const std::string kLost = "\tThe file cannot be restored from these shares";
std::string restorable(const std::string& which) {
    return "\tThe file can still be restored, but " + which + " damaged or missing: restore it and protect it again";
}

// An x-coordinate that none of the file shares has (so that a share given
// it is damaged, not a duplicate).
std::uint8_t unusedX() {
    for (int x = 1; x < 256; ++x) {
        bool taken = false;
        for (int n = 1; n <= fixture::kShares; ++n) taken = taken || readFile(filePath(n, kName)).back() == x;
        if (!taken) return static_cast<std::uint8_t>(x);
    }
    return 1;
}

// Fails the reads of `path` from the `from`-th on (the first is its
// x-coordinate, when it is opened).
platform::FaultInjector failOnRead(std::string path, int from, std::string text) {
    auto count = std::make_shared<int>(0);
    return [=](Op op, std::string_view p) -> std::optional<Error> {
        if (op == Op::Read && p == path && ++*count >= from) return Error{text};
        return std::nullopt;
    };
}

TEST(Check, TellsEveryShareItsStateAndChangesNothing) {
    const Bytes content = pseudoRandomBytes(kSize, 121);
    const auto F = [](int n) { return filePath(n, kName); };
    const auto S = [](int n) { return keyPath(n, kName); };
    const std::uint64_t fileShareSize = kSize + 17;
    struct Case {
        std::string what;
        std::function<void()> arrange;
        std::map<std::string, std::string> expected;
        std::string last;
        int exitCode;
        platform::FaultInjector fault = {};
    };
    std::vector<Case> cases = {
        {"intact", [] {}, all("intact"), kIntact, 0},
        {"key shares of one split with file shares of another",
         [&] {
             for (int n = 1; n <= fixture::kShares; ++n) fs::copy_file(S(n), "key" + std::to_string(n));
             for (int n = 1; n <= fixture::kShares; ++n) fs::remove_all(folder(n, kName));
             splitFile(kName, content);
             for (int n = 1; n <= fixture::kShares; ++n) {
                 fs::remove(S(n));
                 fs::rename("key" + std::to_string(n), S(n));
             }
         },
         all("undecided"), kLost, 23},
        {"file shares 1 and 2 damaged",
         [&] {
             flipByte(F(1), 10);
             flipByte(F(2), 20);
         },
         all("undecided"), kLost, 23},
        {"key share 1 and file share 2 damaged",
         [&] {
             flipByte(S(1), 3);
             flipByte(F(2), 5000);
         },
         allIntactBut({{"S1", "damaged"}, {"F2", "damaged"}}), restorable("Key Share 1 and File Share 2 are"), 24},
        {"key share 2 a folder", [&] { replaceWithFolder(S(2)); }, allIntactBut({{"S2", "unreadable"}}),
         restorable("Key Share 2 is"), 24},
        {"file share 3 a folder", [&] { replaceWithFolder(F(3)); }, allIntactBut({{"F3", "unreadable"}}),
         restorable("File Share 3 is"), 24},
        {"file share 1 cannot be read", [] {}, allIntactBut({{"F1", "unreadable"}}), restorable("File Share 1 is"), 24,
         failOn(Op::Read, F(1), "Input/output error")},
        {"key share 3 may not be opened", [] {}, allIntactBut({{"S3", "unreadable"}}), restorable("Key Share 3 is"), 24,
         failOn(Op::OpenRead, S(3), "Permission denied")},
        {"file share 2 fails while the pass reads it", [] {}, allIntactBut({{"F2", "unreadable"}}),
         restorable("File Share 2 is"), 24, failOnRead(F(2), 3, "Input/output error")},
        // A share that passes with each of two others that do not pass
        // together: the first two are not both good.
        {"file share 2 copied over file share 3", [&] { copyOver(F(2), F(3)); },
         allIntactBut({{"F3", "duplicate"}}), restorable("File Share 3 is"), 24},
        {"key share 1 copied over key share 3", [&] { copyOver(S(1), S(3)); },
         allIntactBut({{"S3", "duplicate"}}), restorable("Key Share 3 is"), 24},
        {"share folder 1 copied over share folder 2", [&] { copyFolder(kName, 1, 2); },
         allIntactBut({{"S2", "duplicate"}, {"F2", "duplicate"}}), restorable("Key Share 2 and File Share 2 are"),
         24},
        {"file share 3 given file share 1's x-coordinate", [&] { setLastByte(F(3), readFile(F(1)).back()); },
         allIntactBut({{"F3", "duplicate"}}), restorable("File Share 3 is"), 24},
        {"key share 2 given key share 1's x-coordinate", [&] { setLastByte(S(2), readFile(S(1)).back()); },
         allIntactBut({{"S2", "duplicate"}}), restorable("Key Share 2 is"), 24},
        {"two folders gone", [] { fs::remove_all(folder(1, kName)), fs::remove_all(folder(3, kName)); },
         allIntactBut({{"S1", "missing"}, {"S3", "missing"}, {"F1", "missing"}, {"F3", "missing"},
                       {"S2", "undecided"}, {"F2", "undecided"}}),
         kLost, 23},
    };
    for (int n = 1; n <= fixture::kShares; ++n) {
        const std::string key = "Key Share " + std::to_string(n), file = "File Share " + std::to_string(n);
        const std::string s = "S" + std::to_string(n), f = "F" + std::to_string(n);
        cases.push_back({file + " changed in its data", [=] { flipByte(F(n), 1000); }, allIntactBut({{f, "damaged"}}),
                         restorable(file + " is"), 24});
        cases.push_back({file + " changed in its tag", [=] { flipByte(F(n), fileShareSize - 5); },
                         allIntactBut({{f, "damaged"}}), restorable(file + " is"), 24});
        cases.push_back({file + " changed in its x-coordinate", [=] { setLastByte(F(n), unusedX()); },
                         allIntactBut({{f, "damaged"}}), restorable(file + " is"), 24});
        cases.push_back({key + " changed in its key record", [=] { flipByte(S(n), 50); }, allIntactBut({{s, "damaged"}}),
                         restorable(key + " is"), 24});
        cases.push_back({key + " changed only in bytes 108 to 510",
                         [=] {
                             for (std::uint64_t at : {108u, 300u, 510u}) flipByte(S(n), at);
                         },
                         all("intact"), kIntact, 0});
        cases.push_back({key + " missing", [=] { fs::remove(S(n)); }, allIntactBut({{s, "missing"}}),
                         restorable(key + " is"), 24});
        cases.push_back({file + " missing", [=] { fs::remove(F(n)); }, allIntactBut({{f, "missing"}}),
                         restorable(file + " is"), 24});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        splitFile(kName, content);
        c.arrange();
        const Tree before = tree();
        ToolRun r;
        {
            FaultGuard guard(c.fault);
            r = runTool("CHECK", folder(2, kName));
        }
        EXPECT_EQ(r.exitCode, c.exitCode) << dump(r);
        EXPECT_EQ(verdicts(r), c.expected) << dump(r);
        ASSERT_FALSE(r.messages.empty());
        EXPECT_EQ(r.messages.back(), c.last);
        EXPECT_TRUE(tree() == before) << "the check changed the folder";
    }
}

// The folder name is read as a restore reads it (the share passes' cost is
// pinned in cost_test.cpp).
TEST(Check, ReadsTheFolderNameAsARestoreDoes) {
    ScratchDir dir;
    writeFile("my_notes.txt", pseudoRandomBytes(kSize, 122));
    ASSERT_EQ(runTool("SPLIT", "my_notes.txt").exitCode, 0);
    ToolRun r = runTool("CHECK", "Vesk3_my_notes_txt");
    EXPECT_EQ(r.exitCode, 0) << dump(r);
    EXPECT_EQ(r.messages.back(), kIntact);

    r = runTool("CHECK", "vesk3_my_notes_txt");
    EXPECT_EQ(r.exitCode, 23);
    EXPECT_EQ(r.messages, (Messages{"\tFolder Name should start with Vesk but it is: vesk3_my_notes_txt"}));
}

}  // namespace
