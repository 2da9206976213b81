/*
 * Connects the passes to the process's standard streams; once a write fails or the reader leaves,
 * further output is dropped.
 */
#include "entry/streams.h"
#include "platform/console.h"

#include <string_view>

namespace entry {

Result<std::size_t> StandardInput::read(ByteSpan buf) {
    auto got = platform::readStdin(buf);
    if (got) count_ += *got;
    return got;
}

void StandardOutput::write(ConstByteSpan data) {
    if (error_ || gone_ || data.empty()) return;
    // The exchange empties starting_ before calling it, so it runs at most once, ahead of the
    // first non-empty write.
    if (starting_) std::exchange(starting_, nullptr)();
    const platform::Written w =
        platform::writeWhole(platform::Stream::Output, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    if (w.end == platform::Written::End::ReaderGone) gone_ = true;
    if (!w) error_ = Error{w.reason};
}

Status StandardOutput::commit() {
    if (error_) return fail(*error_);
    return {};
}

}  // namespace entry
