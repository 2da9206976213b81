#pragma once
// The share folders an earlier protection of a file left where a split or
// an update makes the file's own: which of them are there, and whether they
// are what a protection that did not finish leaves (a kill, a power cut, a
// full disk before its shares were all placed). Those hold nothing that
// restores the file, so the next update may replace them without asking
// where the rest of the set went. Judged by the names in the folders; it
// reads no share and writes nothing.
#include "shareset/share_set.h"

#include <string>
#include <vector>

struct EarlierFolders {
    // The share folders of the set that are there, as the set names them,
    // in the order of their numbers, and their numbers.
    std::vector<std::string> there;
    std::vector<int> numbers;
    // Every one of the set's share folders is there.
    bool all = false;
    // They hold nothing but the set's own files and too few shares of a kind
    // to restore it; and where some of the folders are not there, none of
    // them holds both its key share and its file share: a whole share
    // folder may be one of a set whose other folders were moved elsewhere.
    // (A split places every file share before any key share, and removes
    // the share folders it made that hold nothing.)
    bool unfinished = false;
};
EarlierFolders earlierFoldersOf(const share_set::ShareSet& set);
