#pragma once
// A command's standard streams as the passes read and write them: the file
// that `protect - --name NAME` reads from standard input, and the restored
// file that `restore ... --to -` writes to standard output.
#include "passes/sink.h"
#include "passes/source.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace entry {

// Standard input, read once to its end. Its size is not known before, and
// its end is the stream's end: there is no name whose file could change.
class StandardInput : public Source {
public:
    Result<std::size_t> read(ByteSpan buf) override;
    std::optional<std::uint64_t> size() const override { return std::nullopt; }
    Status finish() override { return {}; }
    // The bytes read so far.
    std::uint64_t count() const { return count_; }

private:
    std::uint64_t count_ = 0;
};

// Standard output. What is written to it cannot be taken back, so its
// writer gives it only proven bytes; a reader that went away abandons it,
// a failed write is kept for commit().
class StandardOutput : public Sink {
public:
    // `starting` is called before the first byte goes out.
    explicit StandardOutput(std::function<void()> starting = {}) : starting_(std::move(starting)) {}

    void write(ConstByteSpan data) override;
    Status commit() override;
    void discard() override {}
    const std::optional<Error>& error() const override { return error_; }
    bool abandoned() const override { return gone_; }

private:
    std::function<void()> starting_;
    std::optional<Error> error_;
    bool gone_ = false;
};

}  // namespace entry
