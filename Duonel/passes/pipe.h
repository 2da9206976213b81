#pragma once
// A bounded pipe in memory, from a sink that one pass writes to a source that
// another pass reads, each on a thread of its own: a restore's plaintext
// flowing straight into a new split, never to a disk. The pipe holds at most
// `capacity` bytes: a writer that finds it full waits for the reader, a
// reader that finds it empty waits for the writer, so that the two passes go
// at the pace of the slower one in fixed memory.
//
// Either side's end is the other's: the reader reaches the end of the stream
// only once the writer commits it (it is proven whole); a writer that
// discards it (the restore's checks failed), or is destroyed before it
// commits, fails the reader's next read; a reader that closes, at the end or
// before it, fails the writer's writes from then on and marks the sink
// abandoned, so that its pass may stop. Nobody waits for a side that is gone.
#include "passes/sink.h"
#include "passes/source.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace pipe_detail {
struct Shared;
}

class PipeSink : public Sink {
public:
    ~PipeSink() override;  // a stream not committed is discarded
    void write(ConstByteSpan data) override;
    Status commit() override;
    void discard() override;
    const std::optional<Error>& error() const override { return error_; }
    bool abandoned() const override;

private:
    friend struct Pipe;
    explicit PipeSink(std::shared_ptr<pipe_detail::Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<pipe_detail::Shared> shared_;
    std::optional<Error> error_;
    bool ended_ = false;  // committed or discarded
};

class PipeSource : public Source {
public:
    ~PipeSource() override;  // closes
    Result<std::size_t> read(ByteSpan buf) override;
    std::optional<std::uint64_t> size() const override { return size_; }
    // Fails unless the writer committed the stream and every byte of it was
    // read.
    Status finish() override;
    void close() override;
    // The bytes written and not yet read.
    std::size_t held() const;

private:
    friend struct Pipe;
    PipeSource(std::shared_ptr<pipe_detail::Shared> shared, std::optional<std::uint64_t> size)
        : shared_(std::move(shared)), size_(size) {}
    std::shared_ptr<pipe_detail::Shared> shared_;
    std::optional<std::uint64_t> size_;
};

struct Pipe {
    // The two ends of a new pipe of `capacity` bytes (at least one); `size`:
    // the stream's length, where the writer knows it beforehand.
    static Pipe make(std::size_t capacity, std::optional<std::uint64_t> size = std::nullopt);
    std::unique_ptr<PipeSink> sink;
    std::unique_ptr<PipeSource> source;
};
