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

namespace platform {

// Fault seam: tests can make any operation below fail. The injector sees the
// operation and the path it works on (empty for the random source) and
// returns the error to report, or nothing to let the call go ahead.
enum class Op { OpenRead, Read, CreateNew, Write, Flush, Close, Rename, Remove, CreateFolder, Random };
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
    ~File();

    // Opens an existing regular file for reading. A folder is refused.
    static Result<File> openRead(const std::string& path);
    // Creates a new file for writing; fails if the name is taken.
    // perm is the POSIX permission bits (on Windows: read-only unless a
    // write bit is set).
    static Result<File> createNew(const std::string& path, unsigned perm);

    Result<std::uint64_t> size() const;
    // Reads until buf is full or the file ends; returns the count read.
    Result<std::size_t> read(ByteSpan buf);
    // Reads at an absolute offset without moving the read position.
    Result<std::size_t> readAt(std::uint64_t offset, ByteSpan buf);
    Status seek(std::uint64_t offset);
    Status write(ConstByteSpan data);
    // Flushes what was written to the disk itself.
    Status flush();
    Status close();

    bool isOpen() const;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    // The system's handle: a file descriptor, or a Windows HANDLE; -1 when
    // closed (which is also INVALID_HANDLE_VALUE).
    std::intptr_t handle_ = -1;
    int fd() const { return static_cast<int>(handle_); }
    // Bytes written, and how many of them the disk has been asked to take
    // already (see File::write on POSIX).
    std::uint64_t written_ = 0, scheduled_ = 0;
};

Status createFolder(const std::string& path, unsigned perm);
// Removes a folder only when it is empty.
Status removeEmptyFolder(const std::string& path);

// Moves a finished file into place under its final name, replacing an
// existing writable file. A read-only file or a folder of that name is never
// replaced: the move fails and both files stay as they were.
Status moveIntoPlace(const std::string& from, const std::string& to);

Status removeFile(const std::string& path);

bool exists(const std::string& path);

// Fills buf from the operating system's cryptographically secure random
// source (getrandom, BCryptGenRandom), in as few requests as the system
// allows. A failure is reported, never replaced by another source.
Status systemRandom(ByteSpan buf);

// Creates a new file whose name is base + a random suffix, for writing.
Result<File> createTemporary(const std::string& base, unsigned perm);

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
