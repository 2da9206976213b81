#pragma once
// The one place that fixes the share set on disk: folder and file names and
// the permission bits (the key record's layout is in key_record.h). The split
// writes with these rules; the verification, the restore and the check read
// with them.
#include "base/bytes.h"
#include "base/error.h"
#include "shareset/share_count.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace share_set {

inline constexpr const char* kFolderWord = "Vesk";
inline constexpr unsigned kFolderPermissions = 0777;
inline constexpr unsigned kFilePermissions = 0666;

// What is made from a file is readable by no one who could not read it:
// share files, share folders and a restored file grant reading (and writing,
// and for folders entering) to exactly the owner, group and others that may
// read `source` (its permission bits). The system's file mask applies on top.
unsigned filePermissionsFor(unsigned source);
unsigned folderPermissionsFor(unsigned source);

enum class Kind : char { File = 'F', Key = 'S' };

// FileName with every "." turned into "_".
std::string FileNameNoDots(const std::string& FileName);

// Whether a name names a file in the working folder: not empty, not "." or
// "..", without "/" or "\\". Only such a name is split or restored.
bool namesAFileHere(const std::string& name);

// The name of the file whose share file is `shareFileName` in share folder
// n ("S<n>10_X" or "F<n>10_X" gives X), or nothing.
std::optional<std::string> fileNameOfShare(const std::string& shareFileName, int n);

// Share folder n (1 to kShares): "Vesk<n>_" + suffix, where the suffix is a
// FileNameNoDots.
std::string folderName(int n, const std::string& suffix);

// "<folder>/<F|S><n>10_<FileName>"
std::string sharePath(const std::string& folder, Kind kind, int n, const std::string& FileName);

// A name inside a folder: "<folder>/<name>", without a second separator after
// a folder that ends with one ("E:\", "/").
std::string inFolder(const std::string& folder, const std::string& name);

// The folder that holds a path: the part before its last separator, or "."
// for a bare name. A new name in it reaches the disk when it is flushed.
std::string folderOf(const std::string& path);

// The share folders of one protected file and the share files in them. Made once per run and handed to every stage that reads or writes the
// set.
class ShareSet {
public:
    // The set a split of FileName writes: folders named after FileNameNoDots,
    // in the working folder, or share folder n inside places[n - 1] when a place
    // is given for each.
    static ShareSet ofFile(const std::string& FileName, const std::vector<std::string>& places = {});
    // The set in the folders "Vesk<n>_" + folderSuffix, whose share files
    // are named after FileName.
    static ShareSet inFolders(const std::string& folderSuffix, const std::string& FileName);

    // The protected file's name: the share files are named after it, and a
    // restore writes it.
    const std::string& name() const { return name_; }
    // n is the share number, 1 to kShares.
    const std::string& folder(int n) const { return folders_[index(n)]; }
    std::string keyPath(int n) const { return path(Kind::Key, n); }
    std::string filePath(int n) const { return path(Kind::File, n); }
    // Where share n of that kind is: in share folder n, or in the folder it
    // was found in elsewhere.
    std::string path(Kind kind, int n) const;
    // Whether the share folders were put into places of their own rather than
    // side by side in the working folder.
    bool inPlaces() const;
    // The set of FileName in the folders given (share folder n in
    // folders[n - 1]): a replacement's new set under its marked names.
    static ShareSet inFolderPaths(const std::string& FileName, const std::array<std::string, kShares>& folders);
    // Whether the set stands under a replacement's marked folder names.
    bool marked() const { return marked_; }
    // The same set, with share n of that kind in `folder` instead.
    ShareSet withShareIn(Kind kind, int n, const std::string& folder) const;

private:
    static std::size_t index(int n);
    // Share n of a kind in elsewhere_.
    static std::size_t slotOf(Kind kind, int n);
    std::string name_;
    std::array<std::string, kShares> folders_;
    std::array<std::optional<std::string>, kSetShares> elsewhere_;  // the key shares, then the file shares
    bool marked_ = false;
};

// The name of share n's file of that kind: "<F|S><n>10_<FileName>".
std::string shareFileName(Kind kind, int n, const std::string& FileName);

}  // namespace share_set
