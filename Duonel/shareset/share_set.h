#pragma once
// The one place that fixes where a share set's files are on disk and the
// permission bits they get (their names follow names.h, the key record's
// layout key_record.h). The split writes with these rules; the verification,
// the restore and the check read with them.
#include "base/bytes.h"
#include "base/error.h"
#include "shareset/names.h"
#include "shareset/shape.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace share_set {

inline constexpr unsigned kFolderPermissions = 0777;
inline constexpr unsigned kFilePermissions = 0666;

// What is made from a file is readable by no one who could not read it:
// share files, share folders and a restored file grant reading (and writing,
// and for folders entering) to exactly the owner, group and others that may
// read `source` (its permission bits). The system's file mask applies on top.
unsigned filePermissionsFor(unsigned source);
unsigned folderPermissionsFor(unsigned source);

// Whether a name names a file in the working folder: not empty, not "." or
// "..", without "/" or "\\". Only such a name is split or restored.
bool namesAFileHere(const std::string& name);

// "<folder>/<F|S><n>10_<FileName>"
std::string sharePath(const std::string& folder, Kind kind, int n, const std::string& FileName);

// A name inside a folder: "<folder>/<name>", without a second separator after
// a folder that ends with one ("E:\", "/").
std::string inFolder(const std::string& folder, const std::string& name);

// The folder that holds a path: the part before its last separator, or "."
// for a bare name. A new name in it reaches the disk when it is flushed.
std::string folderOf(const std::string& path);

// The share folders of one protected file and the share files in them, and
// the set's shape: made once per run (planned by a split, found by a reader)
// and handed to every stage that reads or writes the set.
class ShareSet {
public:
    // The set a split of FileName writes: folders named after FileNameNoDots,
    // in the working folder, or share folder n inside places[n - 1] when a place
    // is given for each.
    static ShareSet ofFile(const std::string& FileName, const std::vector<std::string>& places = {},
                           const Shape& shape = kDefaultShape);
    // The set in the folders "Vesk<n>_" + folderSuffix, whose share files
    // are named after FileName.
    static ShareSet inFolders(const std::string& folderSuffix, const std::string& FileName,
                              const Shape& shape = kDefaultShape);
    // The set of FileName in the folders given (share folder n in
    // folders[n - 1], one for each share of the shape): a replacement's new
    // set under its marked names.
    static ShareSet inFolderPaths(const std::string& FileName, const std::vector<std::string>& folders,
                                  const Shape& shape);

    // An empty set of the default shape, until one is planned or found.
    ShareSet() : ShareSet(kDefaultShape) {}

    const Shape& shape() const { return shape_; }
    // How many shares of each kind: share numbers run from 1 to this.
    int shares() const { return shape_.shares; }
    // The groups of shares that the readers combine, in their order.
    const std::vector<Group>& groups() const { return groups_; }
    // The protected file's name: the share files are named after it, and a
    // restore writes it.
    const std::string& name() const { return name_; }
    // n is the share number, 1 to shares().
    const std::string& folder(int n) const { return folders_[index(n)]; }
    std::string keyPath(int n) const { return path(Kind::Key, n); }
    std::string filePath(int n) const { return path(Kind::File, n); }
    // Where share n of that kind is: in share folder n, or in the folder it
    // was found in elsewhere.
    std::string path(Kind kind, int n) const;
    // Whether the share folders were put into places of their own rather than
    // side by side in the working folder.
    bool inPlaces() const;
    // Whether the set stands under a replacement's marked folder names.
    bool marked() const { return marked_; }
    // The same set, with share n of that kind in `folder` instead.
    ShareSet withShareIn(Kind kind, int n, const std::string& folder) const;

private:
    explicit ShareSet(const Shape& shape);
    std::size_t index(int n) const;
    // Share n of a kind in elsewhere_.
    std::size_t slotOf(Kind kind, int n) const;
    Shape shape_;
    std::vector<Group> groups_;
    std::string name_;
    std::vector<std::string> folders_;
    std::vector<std::optional<std::string>> elsewhere_;  // the key shares, then the file shares
    bool marked_ = false;
};

}  // namespace share_set
