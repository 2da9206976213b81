#pragma once
// Known-answer tables as text, one case a line: its kind, then its fields,
// bytes in hexadecimal ("-" for none); a line that starts with "#" is a
// comment. The tables sit in the source tree beside the tests that read
// them, made by tests/support/sharing_reference.py.
#include "base/bytes.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct VectorCase {
    std::string file;  // the table's name, for messages
    int line = 0;
    std::string kind;
    std::vector<std::string> fields;

    // Field i as bytes, or as the one byte it must be; a malformed field
    // fails the test and gives nothing (or zero).
    Bytes bytes(std::size_t i) const;
    std::uint8_t byte(std::size_t i) const;
    // "gf256.txt line 12 (mul)"
    std::string where() const;
};

// Every case of the table at `path`; a table that cannot be read fails the
// test and gives none.
std::vector<VectorCase> readVectors(const std::filesystem::path& path);
// The cases of one kind in the table at `table` (a path in the source
// tree), read once; a kind with no case fails the test.
std::vector<VectorCase> casesOf(const std::string& table, const std::string& kind);

}  // namespace test_support
