#pragma once
// UTF-16 text helpers. Text inside the system is char16_t; these convert at
// the edges (file paths, UTF-8 SQL, 8-bit pages) without depending on Qt.
#include <cstddef>
#include <string>
#include <string_view>

using WCHAR = char16_t;
using OLECHAR = char16_t;
using LPCWSTR = const char16_t*;
using LPWSTR = char16_t*;

namespace plat {

// Length of a NUL-terminated UTF-16 text; 0 for null.
std::size_t StrLen16(const char16_t* text);

// UTF-8 <-> UTF-16. Invalid input sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Windows-1252 ("ANSI", code page 0) <-> UTF-16. Characters without a
// Windows-1252 form become '?'.
std::u16string Cp1252ToUtf16(std::string_view bytes);
std::string Utf16ToCp1252(std::u16string_view text);

// Simple case folding for ASCII letters only, as the resource tools and
// case-insensitive name comparisons need.
char16_t AsciiLower(char16_t c);
bool EqualsNoCaseAscii(std::u16string_view a, std::u16string_view b);

}  // namespace plat
