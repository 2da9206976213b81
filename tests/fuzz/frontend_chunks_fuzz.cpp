// The front-end's handling of the share tool's output, its progress channel
// and its target path, on arbitrary bytes. The input's first eight bytes
// seed a random chunking of the rest, as the pipe may cut it into reads
// (the seed corpus holds real tool logs): relaying those reads line by line
// must show exactly what the whole output shows read at once and split into
// lines, no byte lost or shown twice; the status line must always show the
// message of the latest complete line; the progress reader must read the
// same run from any chunking; every text shown must be well-formed UTF-16;
// and a split path must put the path back together.
#include "logic/RunnerLogic.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// Read lengths from the seed: mostly small, now and then a whole pipe's
// worth, so that reads cut lines, UTF-8 sequences and reports everywhere.
class Chunking {
public:
    explicit Chunking(std::uint64_t seed) : state_(seed) {}
    std::size_t next() {
        const std::uint64_t r = step();
        static constexpr std::size_t kLongest[] = {1, 3, 17, 80, 4096};
        return 1 + static_cast<std::size_t>((r >> 8) % kLongest[r % 5]);
    }

private:
    // splitmix64
    std::uint64_t step() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t state_;
};

// The reference: the whole output decoded at once, cut at its line feeds.
struct Line {
    std::size_t endsAt;  // the byte after its line feed in the output
    std::u16string message;
};

std::vector<Line> linesOf(const std::string& out, std::u16string& shown) {
    keelwin::Utf8ChunkDecoder decoder;
    std::u16string text = decoder.Decode(out);
    text += decoder.Flush();
    std::vector<Line> lines;
    std::size_t start = 0, byte = 0;
    while (start < text.size()) {
        const std::size_t feed = text.find(u'\n', start);
        std::u16string line = text.substr(start, feed == std::u16string::npos ? std::u16string::npos : feed - start);
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        // A line feed in the text is the line feed byte of the output.
        byte = feed == std::u16string::npos ? out.size() + 1 : out.find('\n', byte) + 1;
        lines.push_back({byte, std::u16string(keelwin::MessageOf(line))});
        shown += lines.back().message + u"\r\n";
        if (feed == std::u16string::npos) break;
        start = feed + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint64_t seed = 0;
    const std::size_t seedBytes = size < 8 ? size : 8;
    for (std::size_t i = 0; i < seedBytes; ++i) seed = seed << 8 | data[i];
    const std::string out(reinterpret_cast<const char*>(data) + seedBytes, size - seedBytes);

    std::u16string expected;
    const std::vector<Line> lines = linesOf(out, expected);
    require(wellFormed(expected));

    keelwin::LineRelay relay;
    keelwin::ProgressReader progress;
    std::u16string log;
    Chunking chunking(seed);
    std::size_t complete = 0;  // reference lines completed so far
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t n = chunking.next();
        const std::string_view read = std::string_view(out).substr(at, n);
        at += read.size();
        const std::u16string grown = relay.Take(read);
        require(wellFormed(grown));
        log += grown;
        while (complete < lines.size() && lines[complete].endsAt <= at) ++complete;
        require(relay.Lines() == complete);
        require(relay.HasLatest() == (complete != 0));
        if (complete != 0) require(relay.Latest() == lines[complete - 1].message);
        // Whatever the reads, the progress reader ends on the same report.
        progress.Take(read);
    }
    log += relay.Finish();
    require(log == expected);
    require(relay.Lines() == lines.size());
    if (!lines.empty()) require(relay.Latest() == lines.back().message);

    keelwin::ProgressReader whole;
    whole.Take(out);
    require(progress.Latest() == whole.Latest());
    require(whole.Latest() >= -1 && whole.Latest() <= keelwin::kProgressDone);

    keelwin::Utf8ChunkDecoder decoder;
    const std::u16string once = decoder.Decode(out) + decoder.Flush();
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
