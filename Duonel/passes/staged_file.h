#pragma once
// A file written before it takes its final name, and given that name only
// once it is complete and on the disk. Until then nothing shows under the
// final name, and a failure leaves an existing file of that name as it was.
// Where the system allows, the file has no name at all until then, so it
// cannot outlive the process however that ends (platform::File::createStaged).
// A restore's file and a rebuilt share are staged files: the sink a pass
// writes them to.
#include "passes/sink.h"
#include "platform/files.h"

#include <memory>
#include <optional>
#include <string>

class StagedFile : public Sink {
public:
    StagedFile() = default;
    StagedFile(StagedFile&&) noexcept = default;
    StagedFile& operator=(StagedFile&&) noexcept = default;
    ~StagedFile() override = default;  // an uncommitted file is dropped

    // A share, which is verified from the disk next, is made with uncache:
    // once placed it leaves the system's cache (platform::File::createStaged).
    static Result<StagedFile> create(const std::string& finalPath, unsigned perm, bool uncache = false);

    // Appends; the first failure drops the file and is kept for commit() to
    // report.
    void write(ConstByteSpan data) override;
    // Flushes the file and gives it its final name. A failure drops the file
    // at once, so that a failed attempt holds no disk space, and is kept:
    // commit() again reports it again.
    Status commit() override;
    // Drops the file now.
    void discard() override;
    // The failure that dropped the file, if one did.
    const std::optional<Error>& error() const override { return error_; }

private:
    platform::File file_;
    std::optional<Error> error_;
};

// A new staged file as a sink of its own (a pass's output).
Result<std::unique_ptr<Sink>> stagedSink(const std::string& finalPath, unsigned perm, bool uncache = false);

// Removes what an earlier run left under finalPath's temporary names (its
// exact pattern, nothing else): a process killed between naming a staged file
// and moving it into place, or where the file system has no unnamed files,
// while it wrote. Only regular files go; what cannot be removed stays.
void removeStaleTemporaries(const std::string& finalPath);

// Writes a small file whole, through a staged file.
Status writeFileStaged(const std::string& path, ConstByteSpan data, unsigned perm, bool uncache = false);
