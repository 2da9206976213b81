#include "logic/ToolSentences.h"
#include "shareset/shape.h"

namespace keelwin {

namespace {

using Values = std::vector<std::u16string>;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Whether message from m on fits format from f on; the values found go to
// `values`. Backtracks over where each %s and %d ends: the sentences are
// short and their texts few, so this stays small.
bool Fits(std::u16string_view message, std::size_t m, std::string_view format, std::size_t f, Values& values) {
    if (f == format.size()) return m == message.size();
    const char c = format[f];
    if (c == '%' && f + 1 < format.size() && format[f + 1] != '%') {
        const char kind = format[f + 1];
        for (std::size_t end = m; end <= message.size(); ++end) {
            if (kind == 'd' && (end == m || !IsDigit(message[end - 1]))) {
                if (end == m) continue;
                break;
            }
            values.emplace_back(message.substr(m, end - m));
            if (Fits(message, end, format, f + 2, values)) return true;
            values.pop_back();
        }
        return false;
    }
    // The sentences are ASCII: a character of the format is one UTF-16 unit.
    const std::size_t width = c == '%' ? 2 : 1;
    if (m >= message.size() || message[m] != static_cast<unsigned char>(c)) return false;
    return Fits(message, m + 1, format, f + width, values);
}

}  // namespace

int ShareNumberOf(std::u16string_view digits) {
    if (digits.empty() || digits.front() == u'0') return 0;
    int n = 0;
    for (const char16_t c : digits) {
        if (!IsDigit(c)) return 0;
        n = n * 10 + (c - u'0');
        if (n > share_set::kMaxShares) return 0;
    }
    return n;
}

std::optional<std::vector<std::u16string>> MatchSentence(std::u16string_view message, std::string_view format) {
    if (format.starts_with('\t')) format.remove_prefix(1);
    Values values;
    if (!Fits(message, 0, format, 0, values)) return std::nullopt;
    return values;
}

}  // namespace keelwin
