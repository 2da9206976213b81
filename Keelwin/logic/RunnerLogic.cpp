#include "logic/RunnerLogic.h"

namespace keelwin {

namespace {

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

void AppendCodePoint(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// How a lead byte starts a sequence: the number of continuation bytes, its
// own payload bits, and the range its first continuation byte must lie in
// (narrower than 0x80..0xBF where the shortest form, the surrogates or the
// end of Unicode would otherwise be passed).
struct Lead {
    int continuations;
    char32_t bits;
    unsigned char low, high;
};

bool Classify(unsigned char b, Lead& lead) {
    if (b >= 0xC2 && b <= 0xDF) lead = {1, b & 0x1Fu, 0x80, 0xBF};
    else if (b == 0xE0) lead = {2, b & 0x0Fu, 0xA0, 0xBF};
    else if (b == 0xED) lead = {2, b & 0x0Fu, 0x80, 0x9F};
    else if (b >= 0xE1 && b <= 0xEF) lead = {2, b & 0x0Fu, 0x80, 0xBF};
    else if (b == 0xF0) lead = {3, b & 0x07u, 0x90, 0xBF};
    else if (b >= 0xF1 && b <= 0xF3) lead = {3, b & 0x07u, 0x80, 0xBF};
    else if (b == 0xF4) lead = {3, b & 0x07u, 0x80, 0x8F};
    else return false;
    return true;
}

}  // namespace

TargetLocation SplitTargetPath(std::u16string_view path) {
    const std::size_t slash = path.rfind(u'\\');
    if (slash == std::u16string_view::npos || slash == 0) return {false, {}, std::u16string(path)};
    TargetLocation where{true, std::u16string(path.substr(0, slash)), std::u16string(path.substr(slash + 1))};
    if (where.folder.size() == 2 && where.folder[1] == u':' && IsDriveLetter(where.folder[0])) where.folder += u'\\';
    return where;
}

std::u16string_view MessageOf(std::u16string_view line) {
    const std::size_t tab = line.find(u'\t');
    return tab == std::u16string_view::npos ? line : line.substr(tab + 1);
}

std::u16string Utf8ChunkDecoder::Decode(std::string_view chunk) {
    std::string bytes = std::move(pending_);
    pending_.clear();
    bytes.append(chunk);

    std::u16string out;
    out.reserve(bytes.size());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += b == 0 ? u'\uFFFD' : static_cast<char16_t>(b);
            ++i;
            continue;
        }
        Lead lead;
        if (!Classify(b, lead)) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        char32_t cp = lead.bits;
        std::size_t j = i + 1;
        bool complete = true;
        for (int k = 0; k < lead.continuations; ++k, ++j) {
            if (j == n) {
                // The sequence runs past the end of what has arrived.
                pending_.assign(bytes, i, n - i);
                return out;
            }
            const auto c = static_cast<unsigned char>(bytes[j]);
            const unsigned char low = k == 0 ? lead.low : 0x80;
            const unsigned char high = k == 0 ? lead.high : 0xBF;
            if (c < low || c > high) {
                complete = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3Fu);
        }
        if (complete) AppendCodePoint(out, cp);
        else out += u'\uFFFD';
        i = j;
    }
    return out;
}

std::u16string Utf8ChunkDecoder::Flush() {
    if (pending_.empty()) return {};
    pending_.clear();
    return u"\uFFFD";
}

std::u16string LineRelay::Take(std::string_view chunk) { return Relay(decoder_.Decode(chunk), false); }

std::u16string LineRelay::Finish() { return Relay(decoder_.Flush(), true); }

std::u16string LineRelay::Relay(std::u16string text, bool last) {
    partial_ += text;
    std::u16string grown;
    std::size_t start = 0;
    for (;;) {
        const std::size_t feed = partial_.find(u'\n', start);
        const bool ended = feed != std::u16string::npos;
        if (!ended && !(last && start < partial_.size())) break;
        std::u16string_view line(partial_.data() + start, (ended ? feed : partial_.size()) - start);
        if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
        latest_ = MessageOf(line);
        ++lines_;
        grown += latest_;
        grown += u"\r\n";
        start = ended ? feed + 1 : partial_.size();
    }
    partial_.erase(0, start);
    return grown;
}

std::optional<int> ProgressReader::Take(std::string_view chunk) {
    // Five digits would be more than any report, leading zeros aside: a
    // report that long is passed over, so the carried text stays small.
    constexpr std::size_t kLongestReport = 4;
    std::optional<int> moved;
    for (const char c : chunk) {
        if (c != '\n') {
            if (c < '0' || c > '9' || report_.size() == kLongestReport) malformed_ = true;
            else if (!malformed_) report_ += c;
            continue;
        }
        if (!malformed_ && !report_.empty()) {
            const int value = std::stoi(report_);
            if (value <= kProgressDone && value > latest_) moved = latest_ = value;
        }
        report_.clear();
        malformed_ = false;
    }
    return moved;
}

std::u16string StatusText(std::u16string_view message, std::optional<int> percent) {
    if (!percent) return std::u16string(message);
    std::u16string text;
    for (const char c : std::to_string(*percent)) text += static_cast<char16_t>(c);
    text += u'%';
    if (!message.empty()) {
        text += u"  ";
        text += message;
    }
    return text;
}

}  // namespace keelwin
