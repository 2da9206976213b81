#include "platform/files.h"
#include "platform/fault.h"
#include "platform/system.h"
#include "base/utf.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace platform {

namespace {

std::unexpected<Error> lastError() { return fail(systemErrorText(GetLastError())); }

// Windows takes "/" as a separator too; only the encoding changes.
std::wstring winPath(const std::string& path) { return widen(path); }

HANDLE native(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// Reads and writes go in pieces that a DWORD can count.
constexpr DWORD kMaxIo = 1u << 30;

}  // namespace

File::File(File&& o) noexcept
    : path_(std::move(o.path_)), handle_(o.handle_), tempPath_(std::move(o.tempPath_)), staged_(o.staged_),
      uncache_(o.uncache_), device_(o.device_), direct_(o.direct_), position_(o.position_) {
    o.handle_ = -1;
    o.staged_ = false;
    o.tempPath_.clear();
}

File& File::operator=(File&& o) noexcept {
    if (this != &o) {
        if (staged_) drop();
        if (isOpen()) CloseHandle(native(handle_));
        path_ = std::move(o.path_);
        handle_ = o.handle_;
        tempPath_ = std::move(o.tempPath_);
        staged_ = o.staged_;
        uncache_ = o.uncache_;
        device_ = o.device_;
        direct_ = o.direct_;
        position_ = o.position_;
        o.handle_ = -1;
        o.staged_ = false;
        o.tempPath_.clear();
    }
    return *this;
}

File::~File() {
    if (staged_) drop();
    if (isOpen()) CloseHandle(native(handle_));
}

bool File::isOpen() const { return handle_ != -1; }

namespace {

// A name that Windows takes for a device wherever it stands in a path (CON,
// NUL, COM1, LPT1 and the like, with any extension), or a path into the
// device namespace (\\.\ paths): never a file to protect or to write.
bool namesADevice(const std::string& path) {
    if (path.starts_with("\\\\.\\") || path.starts_with("//./")) return true;
    const std::size_t slash = path.find_last_of("/\\");
    std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
    base = base.substr(0, base.find('.'));
    while (!base.empty() && (base.back() == ' ' || base.back() == ':')) base.pop_back();
    for (char& c : base) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    static constexpr const char* devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* d : devices)
        if (base == d) return true;
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '0' && base[3] <= '9';
}

Error aDevice() { return Error{"not a regular file: it is a device"}; }

// Marks an open file to be deleted when its last handle closes, or takes
// the mark back.
bool markForDeletion(HANDLE h, bool deleteIt) {
    FILE_DISPOSITION_INFO info{};
    info.DeleteFile = deleteIt ? TRUE : FALSE;
    return SetFileInformationByHandle(h, FileDispositionInfo, &info, sizeof info) != 0;
}

// A temporary name beside the final one, with its own random bytes (not
// the random source of the shares).
Result<std::string> temporaryName(const std::string& finalPath) {
    std::uint8_t r[6];
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, r, sizeof r, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return fail("the system's random source failed");
    return temporaryNameFor(finalPath, r);
}

}  // namespace

Result<File> File::openRead(const std::string& path, bool denyWriters, Source source) {
    TESSARON_FAULT(Op::OpenRead, path);
    if (namesADevice(path)) return fail(aDevice());
    // Denying writers refuses a file that is being written, and keeps it
    // from changing while it is read.
    const DWORD share = denyWriters ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
    // From the device: without the system's cache, every read reaches the
    // disk (reads then go in whole sectors, see readAt). A file system that
    // refuses that is read through the cache, which is then all it can give.
    const std::wstring name = winPath(path);
    const auto open = [&](DWORD flags) {
        return CreateFileW(name.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
    };
    bool direct = source == Source::Device && !injectedFault(Op::DirectRead, path);
    HANDLE h = direct ? open(FILE_FLAG_NO_BUFFERING) : INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE && direct && GetLastError() != ERROR_INVALID_PARAMETER &&
        GetLastError() != ERROR_NOT_SUPPORTED)
        return lastError();
    if (h == INVALID_HANDLE_VALUE) {
        direct = false;
        h = open(FILE_FLAG_SEQUENTIAL_SCAN);
    }
    if (h == INVALID_HANDLE_VALUE) return lastError();
    File f;
    f.path_ = path;
    f.device_ = source == Source::Device;
    f.direct_ = direct;
    f.handle_ = reinterpret_cast<std::intptr_t>(h);
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return fail(systemErrorText(ERROR_ACCESS_DENIED));
    if (GetFileType(h) != FILE_TYPE_DISK) return fail(aDevice());
    return f;
}

Result<File> File::createStaged(const std::string& finalPath, unsigned perm, bool) {
    TESSARON_FAULT(Op::CreateNew, finalPath);
    if (namesADevice(finalPath)) return fail(aDevice());
    File f;
    f.path_ = finalPath;
    f.staged_ = true;
    const DWORD attrs = (perm & 0222) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto name = temporaryName(finalPath);
        if (!name) return fail(name.error());
        // DELETE access, and others may delete it too, so that it can be
        // marked for deletion and later moved into place while it is open.
        HANDLE h = CreateFileW(winPath(*name).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                               attrs, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return lastError();
        }
        f.handle_ = reinterpret_cast<std::intptr_t>(h);
        f.tempPath_ = *name;
        // Marked for deletion from the start: the system removes the file
        // when the process ends, however it ends, unless it is placed first.
        // Where the mark cannot be set, it is removed when dropped.
        markForDeletion(h, true);
        return f;
    }
    return fail(systemErrorText(ERROR_FILE_EXISTS));
}

Status File::place() {
    if (!staged_) panic("File::place: not a staged file");
    if (auto s = flush(); !s) return s;
    TESSARON_FAULT(Op::Close, path_);
    TESSARON_FAULT(Op::Rename, path_);
    const DWORD attrs = GetFileAttributesW(winPath(path_).c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES) {
        // MoveFileEx refuses these on Windows but not under every
        // implementation of the API; the rule is ours, so check it here.
        if (attrs & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return fail(systemErrorText(ERROR_ACCESS_DENIED));
    }
    if (namesADevice(path_)) return fail(aDevice());
    markForDeletion(native(handle_), false);
    if (!MoveFileExW(winPath(tempPath_).c_str(), winPath(path_).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        auto e = lastError();
        markForDeletion(native(handle_), true);
        return e;
    }
    staged_ = false;
    tempPath_.clear();
    CloseHandle(native(handle_));
    handle_ = -1;
    const std::size_t slash = path_.find_last_of("/\\");
    return flushFolder(slash == std::string::npos ? "." : path_.substr(0, slash));
}

void File::drop() {
    if (!staged_) return;
    staged_ = false;
    if (isOpen()) {
        markForDeletion(native(handle_), true);
        CloseHandle(native(handle_));
        handle_ = -1;
    }
    // Closing removed a file marked for deletion; this removes one where the
    // mark could not be set.
    if (!tempPath_.empty()) DeleteFileW(winPath(tempPath_).c_str());
    tempPath_.clear();
}

Result<unsigned> File::permissions() const {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(native(handle_), &info)) return lastError();
    return (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444u : 0666u;
}

Result<File::Identity> File::identity() const {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(native(handle_), &info)) return lastError();
    const auto ticks = [](const FILETIME& t) {
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 100;
    };
    return Identity{info.dwVolumeSerialNumber,
                    (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                    (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow, ticks(info.ftLastWriteTime),
                    ticks(info.ftLastWriteTime)};
}

Result<std::uint64_t> File::size() const {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(native(handle_), &size)) return lastError();
    return static_cast<std::uint64_t>(size.QuadPart);
}

namespace {

// ReadFile at an offset until buf is full or the file ends. Without the
// cache (whole), a short read is the end of the file: the next read would
// start off a sector boundary.
Result<std::size_t> readFullyAt(HANDLE h, std::uint64_t offset, ByteSpan buf, bool whole = false) {
    std::size_t done = 0;
    while (done < buf.size()) {
        OVERLAPPED at{};
        const std::uint64_t pos = offset + done;
        at.Offset = static_cast<DWORD>(pos & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(pos >> 32);
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buf.size() - done, kMaxIo));
        DWORD got = 0;
        if (!ReadFile(h, buf.data() + done, want, &got, &at)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return lastError();
        }
        if (got == 0) break;
        done += got;
        if (whole && got < want) break;
    }
    return done;
}

// A read of a file opened without the cache: whole sectors (readInBlocks;
// its blocks are a whole number of the sectors of every disk there is).
Result<std::size_t> readUnbuffered(HANDLE h, std::uint64_t offset, ByteSpan buf) {
    return readInBlocks(offset, buf,
                        [h](std::uint64_t at, ByteSpan into) { return readFullyAt(h, at, into, true); });
}

}  // namespace

Result<std::size_t> File::read(ByteSpan buf) {
    // A read at an offset moves a handle's own position too (ReadFile with
    // an OVERLAPPED on a synchronous handle), so the sequential position is
    // kept here: read() goes on where the last read() ended, as on POSIX.
    auto got = readAt(position_, buf);
    if (got) position_ += *got;
    return got;
}

Result<std::size_t> File::readAt(std::uint64_t offset, ByteSpan buf) {
    TESSARON_FAULT(Op::Read, path_);
    auto got = direct_ ? readUnbuffered(native(handle_), offset, buf) : readFullyAt(native(handle_), offset, buf);
    if (got && device_) viewFromDevice(path_, offset, buf.first(*got));
    return got;
}

Status File::write(ConstByteSpan data) {
    TESSARON_FAULT(Op::Write, path_);
    std::size_t done = 0;
    while (done < data.size()) {
        DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, kMaxIo));
        DWORD put = 0;
        if (!WriteFile(native(handle_), data.data() + done, want, &put, nullptr)) return lastError();
        done += put;
    }
    return {};
}

Status File::flush() {
    TESSARON_FAULT(Op::Flush, path_);
    if (!FlushFileBuffers(native(handle_))) return lastError();
    return {};
}

Status File::close() {
    if (!isOpen()) return {};
    HANDLE h = native(handle_);
    handle_ = -1;
    // A failed close still gives the handle back: an injected failure must
    // too, or the file could not be removed while the process runs.
    const bool closed = CloseHandle(h);
    const DWORD err = closed ? 0 : GetLastError();
    TESSARON_FAULT(Op::Close, path_);
    if (!closed) return fail(systemErrorText(err));
    return {};
}

Status createFolder(const std::string& path, unsigned) {
    TESSARON_FAULT(Op::CreateFolder, path);
    if (!CreateDirectoryW(winPath(path).c_str(), nullptr)) return lastError();
    return {};
}

Status removeEmptyFolder(const std::string& path) {
    if (!RemoveDirectoryW(winPath(path).c_str())) return lastError();
    return {};
}

Result<File::Identity> identityOf(const std::string& path) {
    auto f = File::openRead(path);
    if (!f) return fail(f.error());
    return f->identity();
}

Result<FolderPlace> folderPlaceOf(const std::string& path) {
    // A folder opens only for its attributes, and only with backup semantics.
    const HANDLE h = CreateFileW(winPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return lastError();
    BY_HANDLE_FILE_INFORMATION info;
    const bool got = GetFileInformationByHandle(h, &info);
    const DWORD error = GetLastError();
    CloseHandle(h);
    if (!got) return fail(systemErrorText(error));
    return FolderPlace{info.dwVolumeSerialNumber,
                       (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool isLink(const std::string& path) {
    const DWORD attrs = GetFileAttributesW(winPath(path).c_str());
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT);
}

Result<std::uint64_t> freeSpaceIn(const std::string& folder) {
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExW(winPath(folder).c_str(), &available, nullptr, nullptr)) return lastError();
    return static_cast<std::uint64_t>(available.QuadPart);
}

Status flushFolder(const std::string& path) {
    // The move into place is written through to the disk (MOVEFILE_WRITE_
    // THROUGH), the folder's entry with it: nothing is left to flush here.
    TESSARON_FAULT(Op::Flush, path);
    return {};
}

Status isFolder(const std::string& path) {
    const DWORD attrs = GetFileAttributesW(winPath(path).c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) return lastError();
    if (!(attrs & FILE_ATTRIBUTE_DIRECTORY)) return fail("not a folder");
    return {};
}

char pathListSeparator() { return ';'; }

bool exists(const std::string& path) {
    if (GetFileAttributesW(winPath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD e = GetLastError();
    return e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND && e != ERROR_INVALID_NAME;
}

Status renameToFree(const std::string& from, const std::string& to) {
    TESSARON_FAULT(Op::Rename, from);
    // Without MOVEFILE_REPLACE_EXISTING an existing `to` is refused.
    if (!MoveFileExW(winPath(from).c_str(), winPath(to).c_str(), MOVEFILE_WRITE_THROUGH)) return lastError();
    return {};
}

Status removeFile(const std::string& path) {
    const DWORD attrs = GetFileAttributesW(winPath(path).c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) return lastError();
    if (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return fail(systemErrorText(ERROR_ACCESS_DENIED));
    if (!DeleteFileW(winPath(path).c_str())) return lastError();
    return {};
}

Status fitsLimits(const std::string& path, bool folder) {
    const std::wstring wide = winPath(path);
    const std::size_t slash = wide.find_last_of(L"/\\");
    const std::size_t length = wide.size() - (slash == std::wstring::npos ? 0 : slash + 1);
    constexpr std::size_t kMaxName = 255;
    if (length > kMaxName)
        return fail("a name may have at most " + std::to_string(kMaxName) + " characters, and this one would have " +
                    std::to_string(length));
    // This program is not long-path aware: a whole path must stay below
    // MAX_PATH, and a folder's must leave room for a file's 8.3 name in it.
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return lastError();
    const std::size_t most = folder ? MAX_PATH - 12 - 1 : MAX_PATH - 1;
    if (size - 1 > most)
        return fail("a path may have at most " + std::to_string(most) + " characters here, and this one would have " +
                    std::to_string(size - 1));
    return {};
}

Result<std::vector<std::string>> listFolder(const std::string& path) {
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(winPath(path + "/*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return lastError();
    std::vector<std::string> names;
    do {
        const std::string name = narrow(found.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return names;
}

}  // namespace platform
