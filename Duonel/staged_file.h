#pragma once
// A file written under a temporary name beside its final place and moved
// there only once it is complete and flushed. Until then nothing shows under
// the final name, and a failure leaves an existing file of that name as it
// was: the temporary file is removed when the object goes away uncommitted.
#include "platform.h"

#include <optional>
#include <string>

class StagedFile {
public:
    StagedFile() = default;
    StagedFile(StagedFile&&) noexcept = default;
    StagedFile& operator=(StagedFile&& other) noexcept;
    ~StagedFile();

    // Creates the temporary file for finalPath, in the same folder.
    static Result<StagedFile> create(const std::string& finalPath, unsigned perm);

    // Appends; after the first failure nothing more is written and the error
    // is kept for commit() to report.
    void write(ConstByteSpan data);
    // Flushes, closes and moves the file into place. May be called again
    // after a failed move (the file is kept until it is committed or dropped).
    Status commit();
    // Removes the temporary file now.
    void discard();

    const std::optional<Error>& error() const { return error_; }
    const std::string& temporaryPath() const { return tempPath_; }

private:
    void finish();
    platform::File file_;
    std::string finalPath_;
    std::string tempPath_;
    std::optional<Error> error_;
    bool finished_ = false;
};

// Writes a small file whole, through a staged file.
Status writeFileStaged(const std::string& path, ConstByteSpan data, unsigned perm);
