/*
 * Walks the set's share folders by number, tallies the kinds of share each one holds, and draws
 * both verdicts from the tallies after the walk.
 */
#include "stages/earlier_folders.h"
#include "platform/files.h"
#include "shareset/folder_contents.h"

EarlierFolders earlierFoldersOf(const share_set::ShareSet& set) {
    EarlierFolders e;
    bool ownOnly = true, anyWhole = false;
    int keys = 0, files = 0;
    for (int n = 1; n <= set.shares(); ++n) {
        if (!platform::exists(set.folder(n))) continue;
        e.there.push_back(set.folder(n));
        e.numbers.push_back(n);
        const share_set::FolderContents c = share_set::contentsOf(set.folder(n), set.name(), n);
        ownOnly = ownOnly && c.ownFilesOnly();
        anyWhole = anyWhole || (c.keyShare && c.fileShare);
        keys += c.keyShare ? 1 : 0;
        files += c.fileShare ? 1 : 0;
    }
    e.all = static_cast<int>(e.there.size()) == set.shares();
    const int threshold = set.shape().threshold;
    // With a threshold of 2, three key shares and one file share still count as unfinished.
    e.unfinished = !e.there.empty() && ownOnly && (keys < threshold || files < threshold) && (e.all || !anyWhole);
    return e;
}
