#pragma once
// How a restore and a check find a share set from the name of one of its
// folders, and read the shares that are there, telling each.
#include "shareset/share_set.h"
#include "shareset/share_reader.h"

#include <optional>
#include <string>
#include <vector>

namespace share_folders {

// The share set a folder name stands for, or nothing (the reason logged).
// The file's name is the folder's suffix with every "_" turned into ".";
// since a name may hold "_" of its own, which the folder's name cannot tell
// from a ".", a set with no share file under that name is looked up by the
// share files that are there: the one name that fits is taken, two or more
// are refused.
//
// A share that is not in its folder beside the named one is looked for in
// the further folders given (in their order): a folder that holds share n's
// file of this name counts as share folder n for it, whatever it is called.
// A further folder that is not there, or not a folder, is told and passed
// over. Without further folders nothing of this is told.
std::optional<share_set::ShareSet> setNamedBy(const std::string& FolderName,
                                              const std::vector<std::string>& furtherFolders = {});

// Reads the set's key shares, then its file shares, into `found`, telling
// each share read or not; returns how many of that kind were read.
int readKeyShares(const share_set::ShareSet& set, shares::Found& found,
                  platform::Source source = platform::Source::Cache);
int readFileShares(const share_set::ShareSet& set, shares::Found& found,
                   platform::Source source = platform::Source::Cache);

}  // namespace share_folders
