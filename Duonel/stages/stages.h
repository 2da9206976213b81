#pragma once
// The stages of the operations. Each writes its own log entries and
// returns true on success; every failure is one entry and false. The split's
// stages share one ShareSet, made by the entry; the restore derives its own
// from the folder name it is given.
#include "shareset/share_set.h"

#include <string>
#include <vector>

bool CreateShareFolders(const share_set::ShareSet& set);
bool SplitFile(const share_set::ShareSet& set);
bool CombineAndVerifySplittedFiles(const share_set::ShareSet& set);
// A restore and a check read the share set the folder name stands for; a
// share that is not beside it is looked for in furtherFolders (see
// share_folders.h).
bool CombineFiles(const std::string& FolderName, const std::vector<std::string>& furtherFolders = {});

// What a check found: every share intact; the file can be restored but a
// share is damaged or missing; the file cannot be restored. Or the run was
// asked to stop before it found anything (its last entry says so).
enum class CheckResult { Intact, Restorable, Lost, Stopped };
// CHECK: tells every combination and every share's state; writes nothing.
CheckResult CheckShares(const std::string& FolderName, const std::vector<std::string>& furtherFolders = {});
