#include "platform/files.h"
#include "platform/fault.h"
#include "platform/system.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdio.h>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

std::unexpected<Error> lastError() { return fail(systemErrorText(static_cast<unsigned long>(errno))); }

}  // namespace

File::File(File&& o) noexcept
    : path_(std::move(o.path_)), handle_(o.handle_), tempPath_(std::move(o.tempPath_)), staged_(o.staged_),
      uncache_(o.uncache_), device_(o.device_), direct_(o.direct_), position_(o.position_), written_(o.written_),
      scheduled_(o.scheduled_), directWrite_(o.directWrite_), pending_(std::move(o.pending_)) {
    o.handle_ = -1;
    o.staged_ = false;
    o.tempPath_.clear();
}

File& File::operator=(File&& o) noexcept {
    if (this != &o) {
        if (staged_) drop();
        if (handle_ >= 0) ::close(fd());
        path_ = std::move(o.path_);
        handle_ = o.handle_;
        tempPath_ = std::move(o.tempPath_);
        staged_ = o.staged_;
        uncache_ = o.uncache_;
        device_ = o.device_;
        direct_ = o.direct_;
        position_ = o.position_;
        written_ = o.written_;
        scheduled_ = o.scheduled_;
        directWrite_ = o.directWrite_;
        pending_ = std::move(o.pending_);
        o.handle_ = -1;
        o.staged_ = false;
        o.tempPath_.clear();
    }
    return *this;
}

File::~File() {
    if (staged_) drop();
    if (handle_ >= 0) ::close(fd());
}

bool File::isOpen() const { return handle_ >= 0; }

namespace {

// Why something that is not a regular file cannot be read as one.
std::string notARegularFile(mode_t mode) {
    if (S_ISDIR(mode)) return systemErrorText(EISDIR);
    const char* what = S_ISFIFO(mode) ? "a named pipe" : S_ISCHR(mode) || S_ISBLK(mode) ? "a device" : S_ISSOCK(mode) ? "a socket" : "not a file";
    return std::string("not a regular file: it is ") + what;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// May the user replace the file at path? rename() would replace a read-only
// file, or one owned by someone else, as long as the folder is writable (and
// root may write anything), so the rule is checked here: a folder is never
// replaced, nor a file without any write bit, nor one the user may not write.
Status replaceable(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return {};
    if (S_ISDIR(st.st_mode)) return fail(systemErrorText(EISDIR));
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return fail(systemErrorText(EACCES));
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return fail(systemErrorText(static_cast<unsigned long>(errno)));
    return {};
}

// A temporary name beside the final one, with its own random bytes (not
// the random source of the shares).
Result<std::string> temporaryName(const std::string& finalPath) {
    std::uint8_t r[6];
    if (::getrandom(r, sizeof r, 0) != static_cast<ssize_t>(sizeof r)) return lastError();
    return temporaryNameFor(finalPath, r);
}

}  // namespace

Result<File> File::openRead(const std::string& path, bool, Source source) {
    TESSARON_FAULT(Op::OpenRead, path);
    // Without O_NONBLOCK, opening a named pipe waits for a writer forever.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return lastError();
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        auto e = lastError();
        ::close(fd);
        return e;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(notARegularFile(st.st_mode));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    File f;
    f.path_ = path;
    f.handle_ = fd;
    if (source == Source::Device) {
        // Pages of the file in the cache are clean (every file we write is
        // flushed before it is placed) and can go: the reads that follow
        // fetch what the device holds. Read past the cache, they also skip
        // the copy out of it; a file system that refuses that (tmpfs before
        // Linux 6.6, some network file systems) is read through the cache.
        f.device_ = true;
        (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        f.direct_ = !injectedFault(Op::DirectRead, path) && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_DIRECT) == 0;
    }
    return f;
}

// A block of a file written past the cache: whole pages, as O_DIRECT wants
// them, and large enough that the disk takes each in one request.
constexpr std::size_t kDirectWriteBlock = 512 * 1024;

Result<File> File::createStaged(const std::string& finalPath, unsigned perm, bool uncache) {
    TESSARON_FAULT(Op::CreateNew, finalPath);
    File f;
    f.path_ = finalPath;
    f.staged_ = true;
    f.uncache_ = uncache;
    // An unnamed file in the final folder: it cannot outlive the process,
    // however that ends, and takes a name only when it is placed.
    int fd = ::open(folderOf(finalPath).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(perm));
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return lastError();
    if (fd < 0) {
        // A file system without unnamed files: a temporary name, removed
        // when the file is dropped.
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            auto name = temporaryName(finalPath);
            if (!name) return fail(name.error());
            fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(perm));
            if (fd >= 0) f.tempPath_ = *name;
            else if (errno != EEXIST) return lastError();
        }
        if (fd < 0) return fail(systemErrorText(EEXIST));
    }
    f.handle_ = fd;
    // A share is written past the cache: on a virtual disk three shares of
    // 1 GiB went to the disk in 1.0 s that way against 1.7 s through the
    // cache, whose pages the system must first find (and, on such a machine,
    // its host give back), and its time varied twice as much.
    if (uncache && !injectedFault(Op::DirectWrite, finalPath) &&
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_DIRECT) == 0) {
        f.directWrite_ = true;
        // Its block is made now, before the pass that writes it starts its
        // threads (where memory is short, they give way, a buffer cannot).
        f.pending_.reserve(kDirectWriteBlock);
    }
    return f;
}

Status File::place() {
    if (!staged_) panic("File::place: not a staged file");
    if (auto s = flush(); !s) return s;
    // An unnamed file must stay open until it has its name, so it is closed
    // last; after the flush a close has nothing left to lose, and the seam's
    // failing close is taken here, before the file is named.
    TESSARON_FAULT(Op::Close, path_);
    TESSARON_FAULT(Op::Rename, path_);
    if (auto s = replaceable(path_); !s) return s;
    if (tempPath_.empty()) {
        // An unnamed file gets its final name by a link; where the name is
        // taken, by a link to a temporary name first and a rename over it.
        const std::string self = "/proc/self/fd/" + std::to_string(fd());
        const auto link = [&](const std::string& to) {
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
            if (errno != ENOENT) return errno;
            // No /proc: only a privileged process may link by descriptor.
            return ::linkat(fd(), "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
        };
        int err = link(path_);
        if (err == EEXIST) {
            for (int attempt = 0; attempt < 100; ++attempt) {
                auto name = temporaryName(path_);
                if (!name) return fail(name.error());
                err = link(*name);
                if (err == EEXIST) continue;
                if (err == 0) {
                    tempPath_ = *name;
                    if (::rename(tempPath_.c_str(), path_.c_str()) != 0) return lastError();
                    tempPath_.clear();
                }
                break;
            }
        }
        if (err != 0) return fail(systemErrorText(static_cast<unsigned long>(err)));
    } else {
        if (::rename(tempPath_.c_str(), path_.c_str()) != 0) return lastError();
        tempPath_.clear();
    }
    staged_ = false;
    // Flushed: its pages are clean and may leave the cache.
    if (uncache_) (void)::posix_fadvise(fd(), 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd());
    handle_ = -1;
    // The new name must survive a power loss too.
    return flushFolder(folderOf(path_));
}

void File::drop() {
    if (!staged_) return;
    staged_ = false;
    pending_ = AlignedBytes{};
    if (handle_ >= 0) (void)close();
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

Result<unsigned> File::permissions() const {
    struct stat st;
    if (::fstat(fd(), &st) != 0) return lastError();
    return static_cast<unsigned>(st.st_mode & 07777);
}

namespace {
File::Identity identityFrom(const struct stat& st) {
    const auto ns = [](const struct timespec& t) {
        return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + static_cast<std::int64_t>(t.tv_nsec);
    };
    return File::Identity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                          static_cast<std::uint64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
}
}  // namespace

Result<File::Identity> File::identity() const {
    struct stat st;
    if (::fstat(fd(), &st) != 0) return lastError();
    return identityFrom(st);
}

Result<File::Identity> identityOf(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return lastError();
    return identityFrom(st);
}

Result<FolderPlace> folderPlaceOf(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return lastError();
    return FolderPlace{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool isLink(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

Result<std::uint64_t> freeSpaceIn(const std::string& folder) {
    struct statvfs fs;
    if (::statvfs(folder.c_str(), &fs) != 0) return lastError();
    return static_cast<std::uint64_t>(fs.f_bavail) * static_cast<std::uint64_t>(fs.f_frsize);
}

Result<std::uint64_t> File::size() const {
    struct stat st;
    if (::fstat(fd(), &st) != 0) return lastError();
    return static_cast<std::uint64_t>(st.st_size);
}

namespace {

bool aligned(std::uint64_t v) { return v % kBlock == 0; }

// pread until buf is full or the file ends; a failure's errno in err. Past
// the cache (whole): a count that is not a whole number of blocks is the end
// of the file, and the next read would start off a block boundary.
Result<std::size_t> preadFully(int fd, std::uint64_t offset, ByteSpan buf, int& err, bool whole = false) {
    std::size_t done = 0;
    while (done < buf.size()) {
        ssize_t n = ::pread(fd, buf.data() + done, buf.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return fail(systemErrorText(static_cast<unsigned long>(err)));
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
        if (whole && !aligned(static_cast<std::uint64_t>(n))) break;
    }
    return done;
}

// A read past the cache: whole blocks (readInBlocks). Fails with EINVAL
// where the file system wants another alignment.
Result<std::size_t> readDirect(int fd, const std::string& path, std::uint64_t offset, ByteSpan buf, int& err) {
    return readInBlocks(offset, buf, [fd, &path, &err](std::uint64_t at, ByteSpan into) -> Result<std::size_t> {
        if (injectedFault(Op::DirectReadFails, path)) {
            err = EINVAL;
            return fail(systemErrorText(EINVAL));
        }
        return preadFully(fd, at, into, err, true);
    });
}

}  // namespace

Result<std::size_t> File::read(ByteSpan buf) {
    // A file read from the device keeps its own position: its reads go past
    // the cache at offsets (whole blocks), and may turn to the cache at any
    // read, where the descriptor's own position never moved.
    if (device_) {
        auto got = readAt(position_, buf);
        if (got) position_ += *got;
        return got;
    }
    TESSARON_FAULT(Op::Read, path_);
    std::size_t done = 0;
    while (done < buf.size()) {
        ssize_t n = ::read(fd(), buf.data() + done, buf.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

Result<std::size_t> File::readAt(std::uint64_t offset, ByteSpan buf) {
    TESSARON_FAULT(Op::Read, path_);
    Result<std::size_t> got = fail("");
    int err = 0;
    if (direct_) {
        got = readDirect(fd(), path_, offset, buf, err);
        if (!got && err == EINVAL) {
            // A file system that wants other alignments than ours: its
            // pages were dropped when it was opened, and it is read through
            // the cache from here on.
            if (::fcntl(fd(), F_SETFL, ::fcntl(fd(), F_GETFL) & ~O_DIRECT) != 0) return lastError();
            direct_ = false;
            (void)::posix_fadvise(fd(), 0, 0, POSIX_FADV_DONTNEED);
        }
    }
    if (!direct_) got = preadFully(fd(), offset, buf, err);
    if (!got) return got;
    if (device_) viewFromDevice(path_, offset, buf.first(*got));
    return got;
}

namespace {

Status writeFully(int fd, ConstByteSpan data, int& err) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return lastError();
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

}  // namespace

// From here on the file is written through the cache.
Status File::stopWritingDirect() {
    directWrite_ = false;
    if (::fcntl(fd(), F_SETFL, ::fcntl(fd(), F_GETFL) & ~O_DIRECT) != 0) return lastError();
    return {};
}

// Writes the gathered block past the cache, or, where the file system turns
// out to refuse that after all, what is left of it through the cache, as
// everything after it.
Status File::writePending() {
    int err = 0;
    Status s = {};
    if (injectedFault(Op::DirectWriteFails, path_)) {
        err = EINVAL;
        s = fail(systemErrorText(EINVAL));
    } else {
        s = writeFully(fd(), pending_, err);
    }
    if (!s && err == EINVAL) {
        // A short write can leave the rest unaligned, which is refused the
        // same way.
        if (auto off = stopWritingDirect(); !off) return off;
        const off_t at = ::lseek(fd(), 0, SEEK_CUR);
        if (at < 0) return lastError();
        const auto done = static_cast<std::uint64_t>(at) - (written_ - pending_.size());
        s = writeFully(fd(), ConstByteSpan(pending_).subspan(static_cast<std::size_t>(done)), err);
    }
    pending_.clear();
    return s;
}

Status File::write(ConstByteSpan data) {
    TESSARON_FAULT(Op::Write, path_);
    // pending_ holds a block's room since the file was made. A file system
    // that refuses a block turns the file to the cache (writePending): the
    // rest of the bytes go that way, after what was pending.
    while (directWrite_ && !data.empty()) {
        const std::size_t take = std::min(data.size(), kDirectWriteBlock - pending_.size());
        pending_.insert(pending_.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(take));
        written_ += take;
        data = data.subspan(take);
        if (pending_.size() == kDirectWriteBlock)
            if (auto s = writePending(); !s) return s;
    }
    if (data.empty()) return {};
    int err = 0;
    if (auto s = writeFully(fd(), data, err); !s) return s;
    // Every file we write is flushed before it is put in place. Asking the
    // disk to start on what is written so far lets it work while the rest is
    // computed, instead of all at once in flush(). Only a hint: a failure here
    // shows up in flush() if it matters.
    written_ += data.size();
    constexpr std::uint64_t kWritebackStep = 8u << 20;
    if (written_ - scheduled_ >= kWritebackStep) {
        (void)::sync_file_range(fd(), static_cast<off_t>(scheduled_), static_cast<off_t>(written_ - scheduled_),
                                SYNC_FILE_RANGE_WRITE);
        scheduled_ = written_;
    }
    return {};
}

Status File::flush() {
    TESSARON_FAULT(Op::Flush, path_);
    if (directWrite_) {
        // The last piece, less than a block and seldom whole pages, goes
        // through the cache; then the file is written as any other.
        if (auto s = stopWritingDirect(); !s) return s;
        int err = 0;
        if (auto s = writeFully(fd(), pending_, err); !s) return s;
        pending_ = AlignedBytes{};
    }
    if (::fsync(fd()) != 0) return lastError();
    return {};
}

Status File::close() {
    if (handle_ < 0) return {};
    int fd = this->fd();
    handle_ = -1;
    // The descriptor is released even when close reports an error; an
    // injected failure releases it too.
    const int rc = ::close(fd);
    const int err = errno;
    TESSARON_FAULT(Op::Close, path_);
    if (rc != 0) return fail(systemErrorText(static_cast<unsigned long>(err)));
    return {};
}

Status createFolder(const std::string& path, unsigned perm) {
    TESSARON_FAULT(Op::CreateFolder, path);
    if (::mkdir(path.c_str(), static_cast<mode_t>(perm)) != 0) return lastError();
    return {};
}

Status removeEmptyFolder(const std::string& path) {
    if (::rmdir(path.c_str()) != 0) return lastError();
    return {};
}

Status flushFolder(const std::string& path) {
    TESSARON_FAULT(Op::Flush, path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return lastError();
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0) return fail(systemErrorText(static_cast<unsigned long>(err)));
    return {};
}

Status isFolder(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return lastError();
    if (!S_ISDIR(st.st_mode)) return fail("not a folder");
    return {};
}

char pathListSeparator() { return ':'; }

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

Status renameToFree(const std::string& from, const std::string& to) {
    TESSARON_FAULT(Op::Rename, from);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return lastError();
        // A file system that cannot refuse for us: look first. Nothing else
        // of ours writes that name meanwhile.
        struct stat st;
        if (::lstat(to.c_str(), &st) == 0) return fail(systemErrorText(EEXIST));
        if (::rename(from.c_str(), to.c_str()) != 0) return lastError();
    }
    return flushFolder(folderOf(to));
}

Status removeFile(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return lastError();
    if (!S_ISREG(st.st_mode)) return fail(notARegularFile(st.st_mode));
    if (::unlink(path.c_str()) != 0) return lastError();
    return {};
}

Status fitsLimits(const std::string& path, bool) {
    // Paths here are relative to the working folder and far shorter than
    // PATH_MAX; the limit that bites is NAME_MAX on each name.
    constexpr std::size_t kMaxName = 255;
    const std::size_t slash = path.rfind('/');
    const std::size_t length = path.size() - (slash == std::string::npos ? 0 : slash + 1);
    if (length > kMaxName)
        return fail("a name may have at most " + std::to_string(kMaxName) + " bytes, and this one would have " +
                    std::to_string(length));
    return {};
}

Result<std::vector<std::string>> listFolder(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return lastError();
    std::vector<std::string> names;
    while (const struct dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

}  // namespace platform
