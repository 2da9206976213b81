#pragma once
#include <filesystem>

#include <string>

// Takes the README's screenshots into the folder, of a file by the given
// name; 0 on success.
int takeScreenshots(const std::filesystem::path& out, const std::wstring& fileName = L"Quarterly report.pdf");
