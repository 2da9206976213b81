#include "staged_file.h"

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
    if (this != &other) {
        discard();
        file_ = std::move(other.file_);
        finalPath_ = std::move(other.finalPath_);
        tempPath_ = std::move(other.tempPath_);
        error_ = std::move(other.error_);
        finished_ = other.finished_;
        other.tempPath_.clear();
    }
    return *this;
}

StagedFile::~StagedFile() { discard(); }

Result<StagedFile> StagedFile::create(const std::string& finalPath, unsigned perm) {
    // The temporary name is the final one with a suffix, so that a stray one
    // shows what it was for. A name too long to take the suffix (a name may
    // have 255 bytes at most) gets a short one in the same folder instead.
    constexpr std::size_t kMaxName = 255, kSuffix = 6 + 12;
    const std::size_t slash = finalPath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string base = finalPath.size() - nameStart + kSuffix <= kMaxName
                                 ? finalPath + ".part-"
                                 : finalPath.substr(0, nameStart) + ".part-";
    auto f = platform::createTemporary(base, perm);
    if (!f) return fail(f.error());
    StagedFile s;
    s.finalPath_ = finalPath;
    s.tempPath_ = f->path();
    s.file_ = std::move(*f);
    return s;
}

void StagedFile::write(ConstByteSpan data) {
    if (error_ || data.empty()) return;
    if (auto s = file_.write(data); !s) error_ = s.error();
}

void StagedFile::finish() {
    if (finished_) return;
    finished_ = true;
    if (!error_) {
        if (auto s = file_.flush(); !s) error_ = s.error();
    }
    if (auto s = file_.close(); !s && !error_) error_ = s.error();
}

Status StagedFile::commit() {
    finish();
    if (error_) return fail(*error_);
    if (tempPath_.empty()) panic("StagedFile::commit: nothing to commit");
    if (auto s = platform::moveIntoPlace(tempPath_, finalPath_); !s) return s;
    tempPath_.clear();
    return {};
}

void StagedFile::discard() {
    if (tempPath_.empty()) return;
    if (file_.isOpen()) (void)file_.close();
    (void)platform::removeFile(tempPath_);
    tempPath_.clear();
}

Status writeFileStaged(const std::string& path, ConstByteSpan data, unsigned perm) {
    auto f = StagedFile::create(path, perm);
    if (!f) return fail(f.error());
    f->write(data);
    return f->commit();
}
