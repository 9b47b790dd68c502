#pragma once
// UTF-16 text helpers. Text inside the system is char16_t; these convert at
// the edges (file paths, UTF-8 SQL, 8-bit pages) without depending on Qt.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// Simple case folding for ASCII letters only, as protocol keywords, file
// extensions and names read from files need; other characters compare as they are.
char AsciiLower(char c);
char16_t AsciiLower(char16_t c);
bool EqualsNoCaseAscii(std::string_view a, std::string_view b);
bool EqualsNoCaseAscii(std::u16string_view a, std::u16string_view b);
bool StartsWithNoCaseAscii(std::string_view text, std::string_view prefix);
bool StartsWithNoCaseAscii(std::u16string_view text, std::u16string_view prefix);

// Whether Split keeps the empty parts between adjacent separators and at
// either end of the text. DropUnlessUnsplit drops them too, but a text
// without the separator stays one part even when it is empty.
enum class EmptyParts { Keep, Drop, DropUnlessUnsplit };

// The parts of `text` between occurrences of `separator`. An empty separator
// leaves the text whole.
std::vector<std::string> Split(std::string_view text, std::string_view separator, EmptyParts empty);
std::vector<std::u16string> Split(std::u16string_view text, std::u16string_view separator, EmptyParts empty);

// The parts with `separator` between each two.
std::string Join(const std::vector<std::string>& parts, std::string_view separator);
std::u16string Join(const std::vector<std::u16string>& parts, std::u16string_view separator);

// `text` without the characters of `blanks` at either end.
std::string_view Trim(std::string_view text, std::string_view blanks = " \t\r\n");
std::u16string_view Trim(std::u16string_view text, std::u16string_view blanks = u" \t\r\n");

}  // namespace plat
