#pragma once
// Everything the share tool asks of the operating system. One implementation
// per platform (platform_posix.cpp, platform_win.cpp), chosen by the build.
//
// Paths are UTF-8 and use "/" as separator; the Windows side hands them to the
// wide file API so that names outside ASCII reach the file system intact.
// Sizes and offsets are 64-bit on every build. Failures are Error values with
// the system's own message.
#include "bytes.h"
#include "error.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Fault seam: tests can make any operation below fail. The injector sees the
// operation and the path it works on (empty for the random source) and
// returns the error to report, or nothing to let the call go ahead.
// A staged file's steps are CreateNew, Write, Flush, Close and Rename (its
// placing); Flush also flushes a folder, with the folder's path. StartThread
// is a second thread that the system will not start (empty path).
enum class Op { OpenRead, Read, CreateNew, Write, Flush, Close, Rename, CreateFolder, Random, StartThread };
using FaultInjector = std::function<std::optional<Error>(Op, std::string_view path)>;
void setFaultInjector(FaultInjector injector);  // empty function: no faults
std::optional<Error> injectedFault(Op op, std::string_view path);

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
    static Result<File> openRead(const std::string& path, bool denyWriters = false);

    // A file written before it takes its final name. Where the system
    // allows, it has no name at all until it is placed (O_TMPFILE), or a
    // temporary one that the system removes however the process ends (on
    // Windows, a file marked to be deleted when it is closed); elsewhere it
    // has a temporary name beside the final one, removed when it is dropped.
    // perm: the POSIX permission bits (on Windows: read-only unless a write
    // bit is set). For the fault seam, a staged file's path is its final one.
    static Result<File> createStaged(const std::string& finalPath, unsigned perm);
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
    // Bytes written, and how many of them the disk has been asked to take
    // already (see File::write on POSIX).
    std::uint64_t written_ = 0, scheduled_ = 0;
};

// The identity of the file a path names now (a link is followed).
Result<File::Identity> identityOf(const std::string& path);

Status createFolder(const std::string& path, unsigned perm);
// Removes a folder only when it is empty.
Status removeEmptyFolder(const std::string& path);
// Flushes a folder's entries to the disk (after a new name appeared in it).
Status flushFolder(const std::string& path);
// The names in a folder.
Result<std::vector<std::string>> listFolder(const std::string& path);
// Fails unless path names a folder, with the system's words or "not a folder".
Status isFolder(const std::string& path);
// The separator of a list of paths in one variable: ";" on Windows, ":" elsewhere.
char pathListSeparator();

// Fills buf from the operating system's cryptographically secure random
// source (getrandom, BCryptGenRandom), in as few requests as the system
// allows. A failure is reported, never replaced by another source.
Status systemRandom(ByteSpan buf);

// A temporary name beside finalPath: its name with ".part-" and 12
// hexadecimal digits from six random bytes, or, where that would pass the
// 255 bytes a name may have, ".part-" and the digits alone in its folder.
std::string temporaryNameFor(const std::string& finalPath, ConstByteSpan random);

// An empty text when the variable is unset. Read as Unicode, returned as UTF-8.
std::string getEnv(const char* name);

std::uint64_t nowNanoseconds();  // since 1970-01-01 UTC

struct CalendarTime {
    int year, month, day, hour, minute, second;
};
CalendarTime localTime();

// Interruptions. After watchInterruptions, a request to stop the run sets a
// flag that the work checks at every chunk: SIGINT, SIGTERM and SIGHUP on
// POSIX (where SIGPIPE is ignored: a reader of the log that goes away must
// not stop the work), console Ctrl+C, Ctrl+Break and close on Windows, and
// there also the event that stopChannel names (the decimal value of an
// inherited event handle, from the front-end; empty: none).
void watchInterruptions(const std::string& stopChannel);
bool interrupted();
// Tests ask for a stop, or forget one, with this.
void setInterrupted(bool stop);

// Pauses for ms milliseconds, or until the run is interrupted.
void pauseMilliseconds(unsigned ms);

// The progress channel that the front-end may hand the tool: the decimal
// value of an inherited pipe handle (a file descriptor on POSIX) to write
// reports into. Empty: none.
void openProgressChannel(const std::string& channel);
// Writes one report; false when there is no channel or it failed, after
// which nothing more is written to it.
bool writeProgress(std::string_view report);

// Writes the whole buffer to standard output, unbuffered. Failures are ignored.
void writeStdout(std::string_view data);

[[noreturn]] void exitProcess(int code);

// The text the system gives for an error number of its own.
std::string systemErrorText(unsigned long code);

}  // namespace platform
