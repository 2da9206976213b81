#pragma once
// Whether share folders hold shares of one set that restore its file,
// judged by their bytes and told nowhere: for a step that must choose
// between two folders by what they hold before it says what it did (an
// update finishing a replacement whose folder's name is taken).
#include "shareset/share_set.h"

// Whether the shares in set's share folder n (its key share and its file
// share) restore the file with shares of the set's other folders: some key
// group and some file group that hold share n pass every check of a
// restore. Reads from the device; writes nothing.
bool shareFolderRestores(const share_set::ShareSet& set, int n);
