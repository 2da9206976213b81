// CHECK and REPAIR against random damage to the six shares: each share left
// intact, removed, changed, cut short, replaced by a copy or a link of
// another slot's share (whole or damaged), or by a share of another split of
// the same name. What each slot holds is worked out from its bytes, apart
// from the tool; every verdict is held against that, and every repair must
// mend what a pair can restore and touch nothing when none can.
//
// TESSARON_PATTERNS sets how many patterns run (40 when unset), TESSARON_SEED
// the first one's seed; a failure names the pattern's seed, which replays it
// alone with TESSARON_PATTERNS=1.
#include "share_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>

namespace {

using namespace fixture;
using namespace test_support;
using fixture::kShares;

const std::string kName = "ledger 2026.ods";
const std::size_t kSize = 3000;
constexpr int kKinds = 2;  // [0] key shares, [1] file shares
const char* const kKindWord[kKinds] = {"Key", "File"};
// The bytes of a key share that anything reads: the key, the nonce and the
// two hashes of the record (the rest is fill), and the x-coordinate last.
constexpr std::size_t kKeyBytesRead = 108;

std::string pathOf(int kind, int n) { return kind == 0 ? keyPath(n, kName) : filePath(n, kName); }

// One split's six shares, as bytes: [kind][slot].
using Shares = std::array<std::array<Bytes, kShares>, kKinds>;

Shares readShares() {
    Shares s;
    for (int kind = 0; kind < kKinds; ++kind)
        for (int n = 1; n <= kShares; ++n) s[kind][n - 1] = readFile(pathOf(kind, n));
    return s;
}

// Which share of the split `genuine` a file holds, by the bytes anything
// reads, or -1 (something else, or nothing).
int whichShare(const Shares& genuine, int kind, const std::optional<Bytes>& bytes) {
    if (!bytes) return -1;
    for (int j = 0; j < kShares; ++j) {
        const Bytes& g = genuine[kind][j];
        if (bytes->size() != g.size()) continue;
        const bool same = kind == 1 ? *bytes == g
                                    : std::equal(g.begin(), g.begin() + kKeyBytesRead, bytes->begin()) &&
                                          bytes->back() == g.back();
        if (same) return j;
    }
    return -1;
}

std::optional<Bytes> contentAt(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;  // follows links
    return readFile(path);
}

// A check's verdict on one share, as its entry words it.
struct Verdict {
    std::string state;  // intact, damaged, missing, undecided, unreadable, duplicate
    int of = -1;        // duplicate: the share (n - 1) it duplicates
};

std::array<std::array<Verdict, kShares>, kKinds> verdictsOf(const ToolRun& r) {
    std::array<std::array<Verdict, kShares>, kKinds> v;
    // "\t<Kind> Share <n> <verdict>: <path>"
    const std::pair<const char*, const char*> states[] = {
        {"is intact", "intact"},       {"is damaged", "damaged"},     {"is missing", "missing"},
        {"may be intact or damaged", "undecided"}, {"cannot be read", "unreadable"}, {"duplicates ", "duplicate"}};
    for (const std::string& m : r.messages) {
        for (int kind = 0; kind < kKinds; ++kind) {
            const std::string head = std::string("\t") + kKindWord[kind] + " Share ";
            if (!m.starts_with(head) || m.size() < head.size() + 3 || m[head.size() + 1] != ' ') continue;
            const int n = m[head.size()] - '0';
            if (n < 1 || n > kShares) continue;
            const std::string rest = m.substr(head.size() + 2);
            for (const auto& [words, state] : states) {
                if (!rest.starts_with(words)) continue;
                Verdict& out = v[kind][n - 1];
                out.state = state;
                if (out.state == "duplicate") {
                    // "duplicates <Kind> Share <m> (...)"
                    const std::size_t at = rest.find(" Share ");
                    if (at != std::string::npos && at + 7 < rest.size()) out.of = rest[at + 7] - '1';
                }
                break;
            }
        }
    }
    return v;
}

enum Damage { Intact, Missing, Changed, CutShort, CopyOfOther, DamagedCopy, OtherSplit, LinkToOther, kDamages };
const char* const kDamageWord[] = {"intact", "missing",          "changed",     "cut short",
                                   "a copy of share", "a damaged copy of share", "of another split", "a link to share"};

struct Pattern {
    std::array<std::array<Damage, kShares>, kKinds> damage{};
    std::array<std::array<int, kShares>, kKinds> from{};  // copies and links: the slot copied
    std::string text;
};

// Applies a random pattern to the set in the current folder. At most one
// share of each kind comes from the other split, so that the other split
// never restores on its own.
Pattern damageAtRandom(std::mt19937_64& rng, const Shares& other) {
    Pattern p;
    std::uniform_int_distribution<int> pick(0, 99);
    for (int kind = 0; kind < kKinds; ++kind) {
        bool foreign = false;
        for (int i = 0; i < kShares; ++i) {
            const int r = pick(rng);
            // Most shares stay as they are, so that most patterns keep a pair.
            Damage d = r < 60 ? Intact : static_cast<Damage>(1 + (r - 60) % (kDamages - 1));
            if (d == OtherSplit && foreign) d = Changed;
#ifdef _WIN32
            if (d == LinkToOther) d = CopyOfOther;  // links need rights a Windows user rarely has
#endif
            foreign = foreign || d == OtherSplit;
            p.damage[kind][i] = d;
            p.from[kind][i] = (i + 1 + static_cast<int>(rng() % (kShares - 1))) % kShares;
        }
    }
    // In a random order, so that a copy may take up what another slot's
    // damage left there.
    std::array<int, kKinds * kShares> order;
    for (int k = 0; k < kKinds * kShares; ++k) order[k] = k;
    std::shuffle(order.begin(), order.end(), rng);
    for (int k : order) {
        const int kind = k / kShares, i = k % kShares;
        const std::string path = pathOf(kind, i + 1);
        const std::string source = pathOf(kind, p.from[kind][i] + 1);
        const Damage d = p.damage[kind][i];
        const std::size_t size = fs::exists(path) ? static_cast<std::size_t>(fs::file_size(path)) : 0;
        std::ostringstream t;
        t << kKindWord[kind][0] << i + 1 << " " << kDamageWord[d];
        if (d == CopyOfOther || d == DamagedCopy || d == LinkToOther) t << " " << p.from[kind][i] + 1;
        switch (d) {
        case Intact: break;
        case Missing: fs::remove(path); break;
        case Changed:
            if (size) {
                // Somewhere a reader looks: for a key share, its record's
                // first bytes or its x-coordinate.
                const std::uint64_t at =
                    kind == 0 ? (rng() % 2 ? size - 1 : rng() % std::min(kKeyBytesRead, size)) : rng() % size;
                flipByte(path, at);
                t << " at " << at;
            }
            break;
        case CutShort:
            if (size > 1) {
                const auto to = static_cast<std::size_t>(1 + rng() % (size - 1));
                truncateTo(path, to);
                t << " to " << to;
            }
            break;
        case CopyOfOther:
        case DamagedCopy:
            // Its bytes, read first: the source may be a link to this slot.
            if (const std::optional<Bytes> bytes = contentAt(source); bytes && !bytes->empty()) {
                fs::remove(path);
                writeFile(path, *bytes);
                if (d == DamagedCopy)
                    flipByte(path, rng() % (kind == 0 ? std::min(kKeyBytesRead, bytes->size()) : bytes->size()));
            }
            break;
        case OtherSplit:
            fs::remove(path);
            writeFile(path, other[kind][i]);
            break;
        case LinkToOther:
#ifndef _WIN32
            // To a file, not to another link (which may lead back here).
            if (fs::is_regular_file(fs::symlink_status(source))) {
                fs::remove(path);
                if (rng() % 2) {
                    fs::create_symlink(fs::path("..") / source, path);
                    t << " (symbolic)";
                } else {
                    fs::create_hard_link(source, path);
                    t << " (hard)";
                }
            }
#endif
            break;
        case kDamages: break;
        }
        p.text += (p.text.empty() ? "" : ", ") + t.str();
    }
    return p;
}

// Every file under the share folders whose name marks a replaced share, with
// its bytes where it can be read.
std::vector<Bytes> keptAside() {
    std::vector<Bytes> kept;
    for (int n = 1; n <= kShares; ++n) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder(n, kName), ec))
            if (e.path().filename().string().find(".replaced") != std::string::npos)
                if (auto b = contentAt(e.path().string())) kept.push_back(*b);
    }
    return kept;
}

// What the folder holds: each file's bytes, each link's target (a link may
// lead nowhere), each folder.
std::map<std::string, std::string> snapshot() {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(".")) {
        const std::string path = e.path().generic_string();
        if (e.is_symlink())
            out[path] = "-> " + fs::read_symlink(e.path()).generic_string();
        else if (e.is_directory())
            out[path] = "/";
        else {
            const Bytes b = readFile(e.path());
            out[path] = std::string(b.begin(), b.end());
        }
    }
    return out;
}

TEST(DamageMatrix, CheckAndRepairAreTrueForEveryPattern) {
    const char* count = std::getenv("TESSARON_PATTERNS");
    const int patterns = count && *count ? std::atoi(count) : 40;
    const std::uint64_t firstSeed = testSeed();

    ScratchDir base;
    const Bytes content = pseudoRandomBytes(kSize, firstSeed);
    splitFile(kName, content);
    fs::remove(kName);
    const Shares genuine = readShares();
    fs::create_directory("other");
    fs::current_path("other");
    splitFile(kName, pseudoRandomBytes(kSize, firstSeed + 1));
    const Shares other = readShares();
    fs::current_path("..");
    fs::remove_all("other");
    const Tree original = tree();

    int restorableCount = 0, repairedCount = 0;
    for (int t = 0; t < patterns; ++t) {
        const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(t);
        std::mt19937_64 rng(seed);
        ScratchDir dir;
        for (const auto& [path, bytes] : original)
            if (bytes == "/")
                fs::create_directories(u8path(path));
            else
                writeFile(u8path(path), std::string_view(bytes));
        const Pattern p = damageAtRandom(rng, other);
        SCOPED_TRACE("pattern with TESSARON_SEED=" + std::to_string(seed) + ": " + p.text);

        // The truth, from the bytes: which genuine share each slot holds.
        std::array<std::array<int, kShares>, kKinds> holds{};
        std::array<std::array<std::optional<Bytes>, kShares>, kKinds> before{};
        bool restorable = true, whole = true;
        for (int kind = 0; kind < kKinds; ++kind) {
            std::set<int> distinct;
            for (int i = 0; i < kShares; ++i) {
                before[kind][i] = contentAt(pathOf(kind, i + 1));
                holds[kind][i] = whichShare(genuine, kind, before[kind][i]);
                if (holds[kind][i] >= 0) distinct.insert(holds[kind][i]);
            }
            restorable = restorable && distinct.size() >= 2;
            whole = whole && distinct.size() == static_cast<std::size_t>(kShares);
        }
        restorableCount += restorable;

        const ToolRun check = runTool("CHECK", folder(1, kName));
        EXPECT_EQ(check.exitCode, !restorable ? 23 : whole ? 0 : 24) << dump(check);
        const auto verdicts = verdictsOf(check);
        for (int kind = 0; kind < kKinds; ++kind) {
            for (int i = 0; i < kShares; ++i) {
                SCOPED_TRACE(std::string(kKindWord[kind]) + " Share " + std::to_string(i + 1));
                const Verdict& v = verdicts[kind][i];
                const int j = holds[kind][i];
                ASSERT_FALSE(v.state.empty()) << "no verdict\n" << dump(check);
                if (!before[kind][i]) {
                    // A link whose share was removed is there, but unreadable.
                    if (fs::is_symlink(pathOf(kind, i + 1))) {
                        EXPECT_TRUE(v.state == "missing" || v.state == "unreadable") << v.state;
                    } else {
                        EXPECT_EQ(v.state, "missing");
                    }
                    continue;
                }
                if (j < 0) {
                    EXPECT_NE(v.state, "intact") << "a share that is not the set's called intact";
                    continue;
                }
                if (!restorable) {
                    EXPECT_NE(v.state, "intact") << "nothing restores, yet a share is called intact";
                    continue;
                }
                // A good share alone with its x-coordinate is intact; of
                // several copies of one, one is intact and the rest are its
                // duplicates.
                const auto same = std::count(holds[kind].begin(), holds[kind].end(), j);
                if (same == 1) {
                    EXPECT_EQ(v.state, "intact");
                } else {
                    EXPECT_TRUE(v.state == "intact" || v.state == "duplicate") << v.state;
                }
            }
            if (!restorable) continue;
            for (int j = 0; j < kShares; ++j) {
                int intact = 0, present = 0;
                for (int i = 0; i < kShares; ++i) {
                    if (holds[kind][i] != j) continue;
                    ++present;
                    intact += verdicts[kind][i].state == "intact";
                }
                if (present) {
                    EXPECT_EQ(intact, 1) << kKindWord[kind] << " share " << j + 1 << " of the split";
                }
            }
            // A duplicate names a good share with its x-coordinate.
            for (int i = 0; i < kShares; ++i) {
                const Verdict& v = verdicts[kind][i];
                if (v.state != "duplicate") continue;
                ASSERT_TRUE(v.of >= 0 && v.of != i);
                EXPECT_GE(holds[kind][v.of], 0) << "a duplicate of a share that is not the set's";
                EXPECT_EQ(verdicts[kind][v.of].state, "intact");
                EXPECT_EQ(before[kind][i]->back(), before[kind][v.of]->back()) << "another x-coordinate";
            }
        }

        const auto beforeRepair = snapshot();
        const ToolRun repair = runTool("REPAIR", folder(2, kName));
        if (!restorable) {
            EXPECT_EQ(repair.exitCode, 23) << dump(repair);
            EXPECT_TRUE(snapshot() == beforeRepair) << "a repair that could not mend changed the set";
            continue;
        }
        ASSERT_EQ(repair.exitCode, 0) << dump(repair);
        repairedCount += !whole;
        EXPECT_TRUE(leftoverTemporaries().empty());
        const ToolRun after = runTool("CHECK", folder(3, kName));
        EXPECT_EQ(after.exitCode, 0) << dump(after);
        for (int a = 1; a <= kShares; ++a)
            for (int b = a + 1; b <= kShares; ++b)
                for (int c = 1; c <= kShares; ++c)
                    for (int d = c + 1; d <= kShares; ++d) {
                        const auto back = restoreIndependently(kName, a, b, c, d);
                        EXPECT_TRUE(back && *back == content) << "keys " << a << b << " files " << c << d;
                    }
        // A share the check called intact is untouched; every share it
        // replaced keeps its bytes aside.
        const std::vector<Bytes> kept = keptAside();
        for (int kind = 0; kind < kKinds; ++kind)
            for (int i = 0; i < kShares; ++i) {
                const std::optional<Bytes> now = contentAt(pathOf(kind, i + 1));
                if (verdicts[kind][i].state == "intact") {
                    EXPECT_TRUE(now == before[kind][i]) << kKindWord[kind] << " Share " << i + 1 << " changed";
                } else if (before[kind][i]) {
                    EXPECT_TRUE(std::ranges::find(kept, *before[kind][i]) != kept.end())
                        << kKindWord[kind] << " Share " << i + 1 << ": the replaced bytes were not kept";
                }
            }
    }
    std::printf("[ patterns ] %d, of which %d restorable and %d repaired\n", patterns, restorableCount, repairedCount);
}

}  // namespace
