#pragma once
// Where the bytes of a stream go: a restore's plaintext, a rebuilt share. A
// pass writes its sink in the stream's order from one thread, then its owner
// either commits the stream (it is whole and proven) or discards it. A staged
// file is one sink (staged_file.h); a pipe into another pass is another
// (pipe.h).
#include "base/bytes.h"
#include "base/error.h"

#include <optional>

class Sink {
public:
    virtual ~Sink() = default;

    // Appends. The first failure is kept (error()) and the writes after it
    // are passed over: a pass finishes its stream, and the failure is told
    // when the stream is committed.
    virtual void write(ConstByteSpan data) = 0;
    // The stream is whole and proven: the sink makes it its own (a file
    // takes its final name, a pipe's reader reaches the end). Fails with the
    // first failure of a write, or its own; a failure leaves nothing behind.
    virtual Status commit() = 0;
    // The stream is not wanted: nothing of it stays (a pipe's reader fails).
    virtual void discard() = 0;
    // The failure that ended the sink, if one did.
    virtual const std::optional<Error>& error() const = 0;
    // Whether nobody will take what is written from here on (a pipe whose
    // reader has ended): a pass may stop writing and reading then. A file's
    // failure does not end its pass: the verdict on the stream is still
    // told in full before the failure.
    virtual bool abandoned() const { return false; }
};
