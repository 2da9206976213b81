#pragma once
// How the share set in one folder differs from the set in another: the
// names first (every folder and file, nothing extra, nothing missing), then
// every share's bytes, each difference one line saying which file and where.
//
// A split draws its shares' x-coordinates from a generator seeded by the
// clock, not through the random source (core/shamir.cpp), so two splits that
// drew the same bytes still give their shares other x-coordinates. Before
// its bytes are compared, each share of `made` is therefore moved to the
// x-coordinate of its counterpart in `expected`: with a threshold of two,
// the shares of a kind lie on one line a byte, and the share's line through
// another share of its kind gives the bytes at that x-coordinate, reckoned
// here with field arithmetic of this file's own. Every other byte is what the
// split decided (key, nonce, key record, coefficients, encryption, layout)
// and must be equal.
#include <filesystem>
#include <string>
#include <vector>

namespace golden {

// The sets in `made` and in `expected`, each folder holding the share
// folders alone; a share's kind is the first letter of its file's name.
std::vector<std::string> differences(const std::filesystem::path& made, const std::filesystem::path& expected);

}  // namespace golden
