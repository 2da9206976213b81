#include "passes/staged_file.h"
#include "platform/files.h"

Result<StagedFile> StagedFile::create(const std::string& finalPath, unsigned perm, bool uncache) {
    auto f = platform::File::createStaged(finalPath, perm, uncache);
    if (!f) return fail(f.error());
    StagedFile s;
    s.file_ = std::move(*f);
    return s;
}

Result<std::unique_ptr<Sink>> stagedSink(const std::string& finalPath, unsigned perm, bool uncache) {
    auto f = StagedFile::create(finalPath, perm, uncache);
    if (!f) return fail(f.error());
    return std::unique_ptr<Sink>(std::make_unique<StagedFile>(std::move(*f)));
}

void StagedFile::write(ConstByteSpan data) {
    if (error_ || data.empty()) return;
    if (auto s = file_.write(data); !s) {
        // A file that cannot be completed is of no use: it goes now, and
        // gives back the space it took (a disk that is full).
        error_ = s.error();
        file_.drop();
    }
}

Status StagedFile::commit() {
    if (!error_) {
        if (!file_.isOpen()) panic("StagedFile::commit: nothing to commit");
        if (auto s = file_.place(); !s) error_ = s.error();
    }
    if (!error_) return {};
    file_.drop();
    return fail(*error_);
}

void StagedFile::discard() { file_.drop(); }

Status writeFileStaged(const std::string& path, ConstByteSpan data, unsigned perm, bool uncache) {
    auto f = StagedFile::create(path, perm, uncache);
    if (!f) return fail(f.error());
    f->write(data);
    return f->commit();
}

void removeStaleTemporaries(const std::string& finalPath) {
    const std::size_t slash = finalPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : finalPath.substr(0, slash);
    const std::string prefix = slash == std::string::npos ? "" : folder + "/";
    auto names = platform::listFolder(folder);
    if (!names) return;
    for (const std::string& name : *names)
        if (platform::isTemporaryNameFor(finalPath, name)) (void)platform::removeFile(prefix + name);
}
