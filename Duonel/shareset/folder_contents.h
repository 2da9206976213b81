#pragma once
// What share folder n of a set may hold, and what it holds: the rule that
// says which files are the set's own (its two share files of this name,
// their copies a repair kept, and the temporary files of either), read by
// whatever replaces or removes a share folder, so that nothing else in it
// is ever removed with it.
#include <string>
#include <vector>

namespace share_set {

// Whether `entry`, a name in share folder n, is one of the set's own files
// for FileName: a share file, its kept copy (".replaced" or ".replaced-N"
// after the share's name, or after as much of it as the limits on a name
// left room for), or a temporary name of either.
bool isOwnFile(const std::string& entry, const std::string& FileName, int n);

// What one share folder holds, by the names in it.
struct FolderContents {
    bool there = false;    // the folder is there (and can be listed)
    bool keyShare = false;   // its key share, under its name or as a kept copy
    bool fileShare = false;  // its file share, likewise
    // The names in it that are not the set's own files.
    std::vector<std::string> foreign;
    bool ownFilesOnly() const { return there && foreign.empty(); }
};
FolderContents contentsOf(const std::string& folder, const std::string& FileName, int n);

}  // namespace share_set
