/*
 * Converts text between UTF-8, Windows-1252 and UTF-16, and does ASCII case folding, splitting,
 * joining and trimming for 8-bit and 16-bit strings. The converters replace what they cannot
 * represent instead of failing, so callers get no error signal. The case, split, join and trim
 * functions are thin overloads over templates in an unnamed namespace, so a change there affects
 * both character widths. The one piece of shared data is the constant Windows-1252 table, which
 * serves both directions.
 */
#include "platform/text.h"

#include <array>

namespace plat {

std::size_t StrLen16(const char16_t* text) {
  return text ? std::char_traits<char16_t>::length(text) : 0;
}

std::u16string Utf8ToUtf16(std::string_view in) {
  std::u16string out;
  // Enough for any input: a sequence of one to three bytes gives one unit, and one of four bytes
  // gives two.
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    char32_t cp = 0xFFFD;
    // The number of continuation bytes that the lead byte announces; it also selects the minimum
    // value checked further down.
    std::size_t need = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      need = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      need = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      need = 3;
    } else {
      // A stray continuation byte, or a lead of 0xF8 and above, is replaced alone.
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    std::size_t j = 1;
    for (; j <= need; ++j) {
      if (i + j >= in.size()) break;
      unsigned char cc = static_cast<unsigned char>(in[i + j]);
      if ((cc & 0xC0) != 0x80) break;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // j counts the lead and the continuations accepted so far. The byte that broke the sequence is
    // not skipped but decoded afresh: E2 82 followed by "a" gives U+FFFD and then "a".
    if (j <= need) {
      out.push_back(0xFFFD);
      i += j;
      continue;
    }
    i += need + 1;
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Each length has a smallest value it may encode, so overlong forms are refused: C0 80 decodes
    // to 0, below 0x80. Surrogate values and those above U+10FFFF are replaced too, with one
    // U+FFFD for the whole sequence.
    if (cp < kMin[need] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten,
      // 0x200, give DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view in) {
  std::string out;
  // Only a starting size: a single unit can take three bytes, and the string then grows.
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    char32_t cp = in[i];
    // A high surrogate counts only with a low one right after it, and the pair uses up two units.
    // A surrogate left alone falls to the next branch.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      // U+20AC splits into 0x2, 0x02 and 0x2C, which gives the bytes E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

namespace {
// Windows-1252 bytes 0x80..0x9F; 0 marks the five unassigned positions,
// which map to the C1 control of the same value, as Windows does.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

std::u16string Cp1252ToUtf16(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    // Where char is signed, bytes from 0x80 up are negative; unconverted, they would miss the
    // range test and widen to the wrong character.
    unsigned char b = static_cast<unsigned char>(ch);
    if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0)
      out.push_back(kCp1252High[b - 0x80]);
    else
      out.push_back(b);
  }
  return out;
}

std::string Utf16ToCp1252(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    // These values equal their byte. The unassigned positions are included so that such a byte
    // survives decoding and encoding again; a control such as U+0080, whose position is taken,
    // ends as '?'.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF) || (c >= 0x80 && c <= 0x9F && kCp1252High[c - 0x80] == 0)) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    char mapped = '?';
    // The zero markers cannot match here, because U+0000 was already written above. U+201C is
    // found at index 19 and becomes 0x93.
    for (std::size_t k = 0; k < kCp1252High.size(); ++k) {
      if (kCp1252High[k] == c) {
        mapped = static_cast<char>(0x80 + k);
        break;
      }
    }
    out.push_back(mapped);
  }
  return out;
}

namespace {

template <class Char>
Char LowerAscii(Char c) {
  return (c >= Char('A') && c <= Char('Z')) ? static_cast<Char>(c + 32) : c;
}

template <class Char>
bool SameNoCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  // The equal lengths also let the loop index both texts by one counter.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

template <class Char>
std::vector<std::basic_string<Char>> SplitAt(std::basic_string_view<Char> text, std::basic_string_view<Char> separator,
                                             EmptyParts empty) {
  std::vector<std::basic_string<Char>> parts;
  // Handled before the loop, which would drop an empty text altogether. A text made of separators
  // alone does not stop here and can end with no parts.
  if (empty == EmptyParts::DropUnlessUnsplit && (separator.empty() || text.find(separator) == text.npos)) {
    parts.emplace_back(text);
    return parts;
  }
  std::size_t start = 0;
  for (;;) {
    // Searching for an empty separator would succeed at start each time without moving it, and the
    // loop would not end.
    const std::size_t end = separator.empty() ? text.npos : text.find(separator, start);
    const auto part = text.substr(start, end == text.npos ? text.npos : end - start);
    if (!part.empty() || empty == EmptyParts::Keep) parts.emplace_back(part);
    if (end == text.npos) return parts;
    // After a trailing separator start equals the text's size, where substr still works and yields
    // the last, empty part. With Keep, "|a||b|" gives "", "a", "", "b", "".
    start = end + separator.size();
  }
}

template <class Char>
std::basic_string<Char> JoinWith(const std::vector<std::basic_string<Char>>& parts,
                                 std::basic_string_view<Char> separator) {
  std::basic_string<Char> joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) joined += separator;
    joined += parts[i];
  }
  return joined;
}

template <class Char>
std::basic_string_view<Char> TrimOf(std::basic_string_view<Char> text, std::basic_string_view<Char> blanks) {
  const std::size_t first = text.find_first_not_of(blanks);
  // With nothing but blanks there is no last character to find, so the length below could not be
  // computed.
  if (first == text.npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

char AsciiLower(char c) { return LowerAscii(c); }
char16_t AsciiLower(char16_t c) { return LowerAscii(c); }

bool EqualsNoCaseAscii(std::string_view a, std::string_view b) { return SameNoCase(a, b); }
bool EqualsNoCaseAscii(std::u16string_view a, std::u16string_view b) { return SameNoCase(a, b); }

// An empty prefix matches any text, the empty one included.
bool StartsWithNoCaseAscii(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameNoCase(text.substr(0, prefix.size()), prefix);
}
bool StartsWithNoCaseAscii(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && SameNoCase(text.substr(0, prefix.size()), prefix);
}

std::vector<std::string> Split(std::string_view text, std::string_view separator, EmptyParts empty) {
  return SplitAt(text, separator, empty);
}
std::vector<std::u16string> Split(std::u16string_view text, std::u16string_view separator, EmptyParts empty) {
  return SplitAt(text, separator, empty);
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
  return JoinWith(parts, separator);
}
std::u16string Join(const std::vector<std::u16string>& parts, std::u16string_view separator) {
  return JoinWith(parts, separator);
}

// The result points into the caller's text and is valid only as long as that text is.
std::string_view Trim(std::string_view text, std::string_view blanks) { return TrimOf(text, blanks); }
std::u16string_view Trim(std::u16string_view text, std::u16string_view blanks) { return TrimOf(text, blanks); }

}  // namespace plat
