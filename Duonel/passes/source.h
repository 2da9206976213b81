#pragma once
// Where the bytes a split protects come from: a file (file_source.h), or a
// pipe from another pass (pipe.h). A source is read once, in order, from one
// thread.
#include "base/bytes.h"
#include "base/error.h"

#include <cstdint>
#include <optional>

class Source {
public:
    virtual ~Source() = default;

    // Fills buf from its start as far as the stream goes: fewer bytes than
    // asked only where the stream ends, 0 once it has ended.
    virtual Result<std::size_t> read(ByteSpan buf) = 0;
    // How many bytes the stream holds, where that is known before it is read
    // (a file's size when it was opened): what a pass sizes its buffers and
    // announces its progress by. It may still end elsewhere (a file that
    // grows or shrinks while it is read), which finish() then tells.
    virtual std::optional<std::uint64_t> size() const = 0;
    // Once read() has given 0: whether what was read is the whole stream as
    // it was meant (a file still the file of its name, unchanged since it
    // was opened).
    virtual Status finish() = 0;
    // The reader is done with the stream, at its end or before it (a
    // failure, a stop): a pipe's writer learns that nobody reads on.
    virtual void close() {}
};
