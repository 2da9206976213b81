#pragma once
// How the share set in one folder differs from the set in another: the
// names first (every folder and file, nothing extra, nothing missing), then
// every share's bytes, each difference one line saying which file and where.
// Everything a split draws comes from the random source, the x-coordinates
// too, so a remake with the same draws gives the same bytes.

#include <filesystem>
#include <string>
#include <vector>

namespace golden {

// The sets in `made` and in `expected`, each folder holding the share
// folders alone; a share's kind is the first letter of its file's name.
std::vector<std::string> differences(const std::filesystem::path& made, const std::filesystem::path& expected);

}  // namespace golden
