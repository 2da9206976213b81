#pragma once
// The stages of the two operations. Each writes its own log entries and
// returns true on success; every failure is one entry and false.
#include <string>

bool CreateShareFolders(const std::string& FileName);
bool SplitFile(const std::string& FileName);
bool CombineAndVerifySplittedFiles(const std::string& FileName);
bool CombineFiles(const std::string& FolderName);
