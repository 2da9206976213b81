#include "set_difference.h"
#include "test_support.h"

#include <cstdio>
#include <set>

namespace golden {

namespace {

namespace fs = std::filesystem;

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

}  // namespace

std::vector<std::string> differences(const fs::path& made, const fs::path& expected) {
    std::vector<std::string> out;
    const std::set<std::string> got = listing(made), want = listing(expected);
    for (const std::string& name : want)
        if (!got.count(name)) out.push_back(name + ": missing");
    for (const std::string& name : got)
        if (!want.count(name)) out.push_back(name + ": not in the expected set");
    if (!out.empty()) return out;

    for (const std::string& name : want) {
        if (name.back() == '/') continue;
        compareBytes(name, test_support::readFile(made / test_support::u8path(name)),
                     test_support::readFile(expected / test_support::u8path(name)), out);
    }
    return out;
}

}  // namespace golden
