#pragma once
#include <filesystem>

// Takes the README's screenshots into the folder; 0 on success.
int takeScreenshots(const std::filesystem::path& out);
