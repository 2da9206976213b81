// The front-end's handling of the share tool's output and of its target
// path, on arbitrary bytes: decoding UTF-8 cut into arbitrary chunks must give
// what decoding the whole output gives, every text shown must be well-formed
// UTF-16, and a split path must put the path back together.
#include "RunnerLogic.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

bool wellFormed(const std::u16string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses where the output is cut; zero bytes end a
    // chunk's text in the runner, so they are taken out of the stream here.
    const std::size_t step = 1 + data[0] % 64;
    std::string out;
    for (std::size_t i = 1; i < size; ++i)
        if (data[i] != 0) out.push_back(static_cast<char>(data[i]));

    keelwin::Utf8ChunkDecoder whole, pieces;
    const std::u16string once = whole.Decode(out);
    std::u16string cut;
    for (std::size_t at = 0; at < out.size(); at += step) cut += pieces.Decode(std::string_view(out).substr(at, step));
    // What is still pending at the end was left over by both the same way.
    require(whole.Pending() == pieces.Pending());
    require(cut == once);
    require(wellFormed(once));

    keelwin::ChunkRelay relay;
    for (std::size_t at = 0; at < out.size(); at += step) {
        auto shown = relay.Take(std::string_view(out).substr(at, step));
        require(wellFormed(shown.status));
        require(shown.log.size() >= 2 && shown.log.compare(shown.log.size() - 2, 2, u"\r\n") == 0);
    }

    const std::u16string status(keelwin::StatusTextOf(once));
    require(status.size() <= once.size());
    require(once.compare(once.size() - status.size(), status.size(), status) == 0);

    const keelwin::TargetLocation where = keelwin::SplitTargetPath(once);
    require(once.size() >= where.name.size());
    require(once.compare(once.size() - where.name.size(), where.name.size(), where.name) == 0);
    if (where.changeFolder) {
        // The folder is the text before the last backslash, or for a target
        // in a drive's root that root itself (D:\), backslash included.
        const bool driveRoot = where.folder.size() == 3 && where.folder[1] == u':' && where.folder[2] == u'\\';
        require(where.folder + u"\\" + where.name == once || (driveRoot && where.folder + where.name == once));
    } else {
        require(where.name == once);
    }
    return 0;
}
