/*
 * Parses known-answer tables into cases and decodes their fields on request. casesOf locates a
 * table through sourcePath, has readVectors parse it and hands out copies of the cases of one
 * kind. Fields stay text until bytes or byte is called, so a malformed one fails the test that
 * uses it, with where() naming its line. These failures do not stop the test; the caller goes on
 * with an empty or zero result.
 */
#include "vector_table.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace test_support {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Bytes VectorCase::bytes(std::size_t i) const {
    if (i >= fields.size()) {
        ADD_FAILURE() << where() << ": no field " << i;
        return {};
    }
    const std::string& hex = fields[i];
    if (hex == "-") return {};
    Bytes out;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
        const int hi = hexDigit(hex[at]), lo = hexDigit(hex[at + 1]);
        if (hi < 0 || lo < 0) break;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    // Catches both a bad digit and an odd length: "abc" yields one byte, and 2 is not 3.
    if (out.size() * 2 != hex.size()) {
        ADD_FAILURE() << where() << ": field " << i << " is not hexadecimal bytes: " << hex.substr(0, 40);
        return {};
    }
    return out;
}

std::uint8_t VectorCase::byte(std::size_t i) const {
    const Bytes b = bytes(i);
    // "-" decodes to no bytes, so it fails here too.
    if (b.size() != 1) {
        ADD_FAILURE() << where() << ": field " << i << " is not one byte";
        return 0;
    }
    return b[0];
}

std::string VectorCase::where() const { return file + " line " + std::to_string(line) + " (" + kind + ")"; }

std::vector<VectorCase> readVectors(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) {
        ADD_FAILURE() << "cannot open " << path.string();
        return {};
    }
    std::vector<VectorCase> out;
    std::string text;
    // Skipped lines are counted as well, so the number matches the one an editor shows.
    for (int line = 1; std::getline(in, text); ++line) {
        if (!text.empty() && text.back() == '\r') text.pop_back();  // a checkout with Windows line ends
        if (text.empty() || text[0] == '#') continue;
        std::istringstream words(text);
        VectorCase c;
        c.file = path.filename().string();
        c.line = line;
        words >> c.kind;
        for (std::string w; words >> w;) c.fields.push_back(w);
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<VectorCase> casesOf(const std::string& table, const std::string& kind) {
    static std::map<std::string, std::vector<VectorCase>> read;
    auto it = read.find(table);
    // The cache lasts for the whole process, and a table that could not be read stays in it as
    // empty.
    if (it == read.end()) it = read.emplace(table, readVectors(sourcePath(table))).first;
    std::vector<VectorCase> out;
    std::copy_if(it->second.begin(), it->second.end(), std::back_inserter(out),
                 [&](const VectorCase& c) { return c.kind == kind; });
    // Without this a misspelt kind would give a loop over no cases, and the test would pass
    // unchecked.
    EXPECT_FALSE(out.empty()) << "the table has no " << kind << " case";
    return out;
}

}  // namespace test_support
