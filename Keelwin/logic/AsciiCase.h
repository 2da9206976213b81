#pragma once
// Letters compared as Windows compares names, both sides in capitals, for the
// ASCII letters: what the front-end compares so (switches, the tool's
// variable names, volume names, folders) differs in case, if at all, only
// there.
#include <algorithm>
#include <string_view>

namespace keelwin {

constexpr char16_t UpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

constexpr bool SameWithoutCase(std::u16string_view a, std::u16string_view b) {
    return std::ranges::equal(a, b, [](char16_t x, char16_t y) { return UpperAscii(x) == UpperAscii(y); });
}

}  // namespace keelwin
