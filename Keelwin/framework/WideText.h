#pragma once
// The portable logic's UTF-16 text (char16_t) as Win32 takes it (wchar_t,
// 16 bits on Windows too) and back: the same code units, copied.
#include <string>
#include <string_view>

inline std::u16string ToU16(std::wstring_view s) { return std::u16string(s.begin(), s.end()); }
inline std::wstring ToWide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }
