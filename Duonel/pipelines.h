#pragma once
// The stages of the two operations. Each writes its own log entries and
// returns true on success; every failure is one entry and false. The split's
// stages share one ShareSet, made by the entry; the restore derives its own
// from the folder name it is given.
#include "share_set.h"

#include <string>

bool CreateShareFolders(const share_set::ShareSet& set);
bool SplitFile(const share_set::ShareSet& set);
bool CombineAndVerifySplittedFiles(const share_set::ShareSet& set);
bool CombineFiles(const std::string& FolderName);
