#pragma once
// Files and folders: everything the share tool asks of the file system. One
// implementation per platform (files_posix.cpp, files_win.cpp), chosen by the
// build.
//
// Paths are UTF-8 and use "/" as separator; the Windows side hands them to the
// wide file API so that names outside ASCII reach the file system intact.
// Sizes and offsets are 64-bit on every build. Failures are Error values with
// the system's own message. Every failable operation passes the fault seam
// (fault.h).
#include "base/bytes.h"
#include "base/error.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where a read finds its bytes: through the system's cache, or on the device
// itself, so that what is read is what the disk holds (shares that were just
// written and are now verified, shares whose state is judged). A device read
// passes the fault seam's device view (fault.h).
enum class Source { Cache, Device };

class File {
public:
    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();  // a staged file that was not placed is dropped

    // Opens an existing regular file for reading, without waiting on it: a
    // folder, a named pipe, a device or a socket is refused (on Windows also
    // the device names, such as CON or COM1, and \\.\ paths). With
    // denyWriters, a file that another program has open for writing is
    // refused and none may open it for writing meanwhile, where the system
    // allows (Windows).
    // With Source::Device, every read reaches the device: the file is read
    // past the system's cache (O_DIRECT, or FILE_FLAG_NO_BUFFERING), straight
    // into the caller's buffer where that buffer, the offset and the length
    // allow (AlignedBytes, base/bytes.h), through an aligned buffer of
    // the read's own where they do not (readInBlocks). Where the file system refuses that,
    // the file is read through the cache instead, with its pages dropped
    // when it is opened (POSIX), and direct() says so.
    static Result<File> openRead(const std::string& path, bool denyWriters = false, Source source = Source::Cache);

    // A file written before it takes its final name. Where the system
    // allows, it has no name at all until it is placed (O_TMPFILE), or a
    // temporary one that the system removes however the process ends (on
    // Windows, a file marked to be deleted when it is closed); elsewhere it
    // has a temporary name beside the final one, removed when it is dropped.
    // perm: the POSIX permission bits (on Windows: read-only unless a write
    // bit is set). For the fault seam, a staged file's path is its final one.
    // uncache: once placed, the file leaves the system's cache (POSIX), so
    // that it takes no memory from what runs next and a later read of it
    // finds the disk's bytes. On POSIX such a file is also written past the
    // cache where the file system allows (O_DIRECT): the writes gather in a
    // block of the file's own and go to the disk a whole block at a time,
    // the last piece through the cache when the file is flushed.
    // directWrites() says whether it is.
    static Result<File> createStaged(const std::string& finalPath, unsigned perm, bool uncache = false);
    // Flushes a staged file, gives it its final name, flushes the folder and
    // closes the file. A file of that name is replaced when the user may
    // write it; a read-only file, one the user may not write, or a folder
    // is never replaced: then both stay as they were.
    Status place();
    // Closes a staged file and removes whatever name it has.
    void drop();

    Result<std::uint64_t> size() const;
    // Reads until buf is full or the file ends; returns the count read.
    Result<std::size_t> read(ByteSpan buf);
    // Reads at an absolute offset without moving the read position.
    Result<std::size_t> readAt(std::uint64_t offset, ByteSpan buf);
    Status write(ConstByteSpan data);
    // Flushes what was written to the disk itself.
    Status flush();
    Status close();

    // The POSIX permission bits (on Windows 0666, or 0444 when read-only).
    Result<unsigned> permissions() const;
    // What a change to the file changes: where it lives, its size and its
    // times. Equal before and after a read: the file did not change.
    struct Identity {
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modified = 0, changed = 0;  // nanoseconds
        bool operator==(const Identity&) const = default;
    };
    Result<Identity> identity() const;

    bool isOpen() const;
    const std::string& path() const { return path_; }
    // Whether reads skip the system's cache (Source::Device, where the file
    // system allows).
    bool direct() const { return direct_; }
    // Whether a staged file's writes skip the system's cache (POSIX, uncache).
    bool directWrites() const { return directWrite_; }

private:
    std::string path_;
    // The system's handle: a file descriptor, or a Windows HANDLE; -1 when
    // closed (which is also INVALID_HANDLE_VALUE).
    std::intptr_t handle_ = -1;
    int fd() const { return static_cast<int>(handle_); }
    // A staged file's temporary name; empty when it has none (or is not
    // staged).
    std::string tempPath_;
    bool staged_ = false;
    bool uncache_ = false;  // staged: drop the pages once placed
    bool device_ = false;   // read from the device (Source::Device)
    bool direct_ = false;   // ... past the system's cache
    std::uint64_t position_ = 0;  // a device file's sequential reads (Windows)
    // Bytes written, and how many of them the disk has been asked to take
    // already (see File::write on POSIX).
    std::uint64_t written_ = 0, scheduled_ = 0;
    Status writePending();      // POSIX
    Status stopWritingDirect();  // POSIX
    // Writes past the cache (POSIX): the bytes not yet written, less than a
    // block.
    bool directWrite_ = false;
    AlignedBytes pending_;
};

// For the implementations of File: a read at any offset of any length made
// of reads of whole blocks of kBlock bytes, as a file read past the system's
// cache takes them. The blocks of it go straight into buf where buf, the
// offset and the length are aligned to blocks; the rest through an aligned
// buffer of this call's own, as large as those pieces need (a key share, a
// file's last block: a page). readBlocks(at, into), with `at` and `into`
// aligned and `into` a whole number of blocks, reads until `into` is full or
// the file ends and gives the count read.
inline constexpr std::size_t kBlock = 4096;
using BlockReader = std::function<Result<std::size_t>(std::uint64_t at, ByteSpan into)>;
Result<std::size_t> readInBlocks(std::uint64_t offset, ByteSpan buf, const BlockReader& readBlocks);

// The identity of the file a path names now (a link is followed).
Result<File::Identity> identityOf(const std::string& path);

// Where a folder is on its disk: two names of one folder (a link, a second
// path to it) give the same place.
struct FolderPlace {
    std::uint64_t device = 0, index = 0;
    bool operator==(const FolderPlace&) const = default;
};
Result<FolderPlace> folderPlaceOf(const std::string& path);
// Whether path is itself a link to something else (a symbolic link; on
// Windows any reparse point), rather than a name of the thing itself.
bool isLink(const std::string& path);
// The bytes this program may still write on the disk that holds a folder.
Result<std::uint64_t> freeSpaceIn(const std::string& folder);

Status createFolder(const std::string& path, unsigned perm);
// Removes a folder only when it is empty.
Status removeEmptyFolder(const std::string& path);
// Flushes a folder's entries to the disk (after a new name appeared in it).
Status flushFolder(const std::string& path);
// The names in a folder.
Result<std::vector<std::string>> listFolder(const std::string& path);
// Fails unless path names a folder, with the system's words or "not a folder".
Status isFolder(const std::string& path);
// Whether something is at path (a file, a folder, anything): false only when
// the system says there is nothing of that name; true also when it cannot
// tell (say, for want of permission), so that a reader tells the system's
// reason rather than call a share missing.
bool exists(const std::string& path);
// Gives what is at `from` (a file or a folder) the name `to`, which must be
// free: an existing `to` is never replaced. The name reaches the disk (its
// folder is flushed). Passes the fault seam as Rename, with `from`.
Status renameToFree(const std::string& from, const std::string& to);
// Removes a regular file; anything else (a folder, a link on POSIX) is left
// and refused.
Status removeFile(const std::string& path);
// Whether a new file or folder at path stays within the limits the system
// sets on a name, and, where this program is bound to them, on a whole path
// (Windows, for a program that is not long-path aware). The failure says
// which limit and what it is.
Status fitsLimits(const std::string& path, bool folder);
// path with `ending` appended to its name; where the system's limits leave
// no room for that, the end of the name gives way (never half a character
// of UTF-8), the same cut every time for the same path and ending.
std::string withEndingThatFits(const std::string& path, std::string_view ending, bool folder);
// The separator of a list of paths in one variable: ";" on Windows, ":" elsewhere.
char pathListSeparator();

// A temporary name beside finalPath: its name with ".part-" and 12
// hexadecimal digits from six random bytes, or, where that would pass the
// 255 bytes a name may have, ".part-" and the digits alone in its folder.
std::string temporaryNameFor(const std::string& finalPath, ConstByteSpan random);
// Whether a name in finalPath's folder is one that temporaryNameFor gives
// for finalPath (with any digits).
bool isTemporaryNameFor(const std::string& finalPath, const std::string& name);

}  // namespace platform
