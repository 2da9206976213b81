/*
 * Moves bytes through a ring buffer that both ends share, under one mutex and two condition
 * variables. A write copies into the free part and wakes the reader; a read copies out and wakes
 * the writer. The writer's state and readerClosed end the waits, so each is set under the lock
 * before the other side is notified.
 */
#include "passes/pipe.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace pipe_detail {

struct Shared {
    explicit Shared(std::size_t capacity) : ring(capacity) {}

    enum class Writer { Writing, Committed, Discarded };

    std::mutex lock;
    std::condition_variable readable, writable;
    Bytes ring;
    std::size_t head = 0;  // the first byte not yet read
    std::size_t held = 0;  // bytes written and not yet read
    Writer writer = Writer::Writing;
    bool readerClosed = false;
};

}  // namespace pipe_detail

using pipe_detail::Shared;

Pipe Pipe::make(std::size_t capacity, std::optional<std::uint64_t> size) {
    // A capacity of 0 is raised to 1: an empty ring would count as full for ever, and the index
    // arithmetic would divide by its size.
    auto shared = std::make_shared<Shared>(std::max<std::size_t>(capacity, 1));
    Pipe p;
    p.sink.reset(new PipeSink(shared));
    p.source.reset(new PipeSource(shared, size));
    return p;
}

PipeSink::~PipeSink() {
    if (!ended_) discard();
}

void PipeSink::write(ConstByteSpan data) {
    Shared& s = *shared_;
    while (!error_ && !data.empty()) {
        std::unique_lock lock(s.lock);
        s.writable.wait(lock, [&] { return s.readerClosed || s.held < s.ring.size(); });
        if (s.readerClosed) {
            error_ = Error{"the stream's reader ended before the stream did"};
            break;
        }
        // Into the free part of the ring, which may wrap round its end.
        const std::size_t capacity = s.ring.size();
        const std::size_t tail = (s.head + s.held) % capacity;
        // One copy stops at the ring's end and the loop does the rest. With a ring of 8, head 6
        // and held 1, tail is 7: one byte goes in there, and the next turn starts at 0.
        const std::size_t n = std::min({data.size(), capacity - s.held, capacity - tail});
        std::memcpy(s.ring.data() + tail, data.data(), n);
        s.held += n;
        data = data.subspan(n);
        lock.unlock();
        s.readable.notify_one();
    }
}

Status PipeSink::commit() {
    if (ended_) panic("PipeSink::commit: the stream has ended already");
    if (error_) {
        discard();
        return fail(*error_);
    }
    Shared& s = *shared_;
    {
        std::lock_guard lock(s.lock);
        ended_ = true;
        // The reader may have closed after the last write, when no write could notice it; the
        // commit fails then too.
        if (s.readerClosed) {
            error_ = Error{"the stream's reader ended before the stream did"};
            s.writer = Shared::Writer::Discarded;
        } else {
            s.writer = Shared::Writer::Committed;
        }
    }
    s.readable.notify_all();
    if (error_) return fail(*error_);
    return {};
}

void PipeSink::discard() {
    Shared& s = *shared_;
    {
        std::lock_guard lock(s.lock);
        ended_ = true;
        s.writer = Shared::Writer::Discarded;
    }
    s.readable.notify_all();
}

bool PipeSink::abandoned() const {
    std::lock_guard lock(shared_->lock);
    return shared_->readerClosed;
}

PipeSource::~PipeSource() { close(); }

Result<std::size_t> PipeSource::read(ByteSpan buf) {
    Shared& s = *shared_;
    std::size_t got = 0;
    while (got < buf.size()) {
        std::unique_lock lock(s.lock);
        s.readable.wait(lock, [&] { return s.held > 0 || s.writer != Shared::Writer::Writing; });
        // Tested before held, so that bytes still in the ring of a discarded stream are not handed
        // out.
        if (s.writer == Shared::Writer::Discarded) return fail("the stream ended before it was whole");
        if (s.held == 0) break;  // committed, and every byte read
        const std::size_t capacity = s.ring.size();
        // A buf larger than the ring is filled over several turns; the lock is released between
        // them, so that the writer can refill.
        const std::size_t n = std::min({buf.size() - got, s.held, capacity - s.head});
        std::memcpy(buf.data() + got, s.ring.data() + s.head, n);
        s.head = (s.head + n) % capacity;
        s.held -= n;
        got += n;
        lock.unlock();
        s.writable.notify_one();
    }
    return got;
}

// Does not wait: a writer still writing counts as a failure. Hence it belongs after a read that
// came up short, which happens only once the stream is committed.
Status PipeSource::finish() {
    std::lock_guard lock(shared_->lock);
    if (shared_->writer != Shared::Writer::Committed || shared_->held != 0)
        return fail("the stream ended before it was whole");
    return {};
}

void PipeSource::close() {
    Shared& s = *shared_;
    {
        std::lock_guard lock(s.lock);
        s.readerClosed = true;
    }
    // Wakes a writer waiting on a full ring, which then records its error instead of waiting on.
    s.writable.notify_all();
}

std::size_t PipeSource::held() const {
    std::lock_guard lock(shared_->lock);
    return shared_->held;
}
