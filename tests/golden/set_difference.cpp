#include "set_difference.h"
#include "test_support.h"

#include <array>
#include <cstdio>
#include <map>
#include <set>

namespace golden {

namespace {

namespace fs = std::filesystem;

// GF(2^8) over 0x11B, by shift and xor: independent of the field's tables.
std::uint8_t times(std::uint8_t a, std::uint8_t b) {
    unsigned product = 0, x = a;
    for (unsigned y = b; y; y >>= 1) {
        if (y & 1) product ^= x;
        x <<= 1;
        if (x & 0x100) x ^= 0x11B;
    }
    return static_cast<std::uint8_t>(product);
}

std::uint8_t over(std::uint8_t a, std::uint8_t b) {
    for (unsigned q = 0; q < 256; ++q)
        if (times(static_cast<std::uint8_t>(q), b) == a) return static_cast<std::uint8_t>(q);
    return 0;  // b is zero: the callers divide by the sum of distinct x-coordinates
}

// Every folder ("name/") and file under root, by its path from there.
std::set<std::string> listing(const fs::path& root) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::u8string rel = fs::relative(e.path(), root).generic_u8string();
        out.insert(std::string(rel.begin(), rel.end()) + (e.is_directory() ? "/" : ""));
    }
    return out;
}

std::string hexByte(std::uint8_t b) {
    char s[8];
    std::snprintf(s, sizeof s, "0x%02X", b);
    return s;
}

// Where two files of one name first differ, and in how many bytes.
void compareBytes(const std::string& name, const Bytes& got, const Bytes& want, std::vector<std::string>& out) {
    if (got.size() != want.size()) {
        out.push_back(name + ": " + std::to_string(got.size()) + " bytes, the expected set's " +
                      std::to_string(want.size()));
        return;
    }
    std::size_t first = got.size(), count = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] == want[i]) continue;
        if (count++ == 0) first = i;
    }
    if (count == 0) return;
    out.push_back(name + ": byte " + std::to_string(first) + " of " + std::to_string(got.size()) + " is " +
                  hexByte(got[first]) + ", the expected set's " + hexByte(want[first]) + " (" + std::to_string(count) +
                  (count == 1 ? " byte differs)" : " bytes differ)"));
}

// Share a of a kind, on its line through share b, at x-coordinate `at`.
Bytes movedTo(const Bytes& a, const Bytes& b, std::uint8_t at) {
    const std::uint8_t xa = a.back(), xb = b.back();
    // The Lagrange weights of the two points at `at` (subtraction is xor).
    const std::uint8_t wa = over(at ^ xb, xa ^ xb), wb = over(at ^ xa, xb ^ xa);
    std::array<std::uint8_t, 256> byA, byB;
    for (unsigned v = 0; v < 256; ++v) {
        byA[v] = times(static_cast<std::uint8_t>(v), wa);
        byB[v] = times(static_cast<std::uint8_t>(v), wb);
    }
    Bytes out(a.size());
    for (std::size_t i = 0; i + 1 < a.size(); ++i) out[i] = byA[a[i]] ^ byB[b[i]];
    out.back() = at;
    return out;
}

}  // namespace

std::vector<std::string> differences(const fs::path& made, const fs::path& expected) {
    std::vector<std::string> out;
    const std::set<std::string> got = listing(made), want = listing(expected);
    for (const std::string& name : want)
        if (!got.count(name)) out.push_back(name + ": missing");
    for (const std::string& name : got)
        if (!want.count(name)) out.push_back(name + ": not in the expected set");
    if (!out.empty()) return out;

    // The shares of each kind, key shares (S) and file shares (F), in the
    // order of their folders.
    std::map<char, std::vector<std::string>> kinds;
    for (const std::string& name : want) {
        const std::size_t slash = name.find('/');
        if (slash == std::string::npos || name.back() == '/') continue;
        kinds[name[slash + 1]].push_back(name);
    }
    for (const auto& [kind, names] : kinds) {
        std::vector<Bytes> mine, theirs;
        for (const std::string& name : names) {
            mine.push_back(test_support::readFile(made / test_support::u8path(name)));
            theirs.push_back(test_support::readFile(expected / test_support::u8path(name)));
        }
        for (std::size_t k = 0; k < names.size(); ++k) {
            const std::size_t partner = (k + 1) % names.size();
            if (names.size() < 2 || mine[k].empty() || theirs[k].empty() || mine[k].size() != mine[partner].size() ||
                mine[k].back() == mine[partner].back()) {
                out.push_back(names[k] + ": not one of two or more shares of one split here");
                continue;
            }
            compareBytes(names[k], movedTo(mine[k], mine[partner], theirs[k].back()), theirs[k], out);
        }
    }
    return out;
}

}  // namespace golden
