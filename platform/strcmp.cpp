#include "platform/strcmp.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace {

// ASCII, the bulk of catalogue texts, folds to its lower case without the
// call into the Unicode tables.
char16_t Fold(char16_t c) {
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
  return static_cast<char16_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT) & 0xFFFF);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The digit run starting at `pos`, without its leading zeros; pos moves past it.
std::u16string_view DigitRun(std::u16string_view text, std::size_t& pos) {
  std::size_t start = pos;
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  while (start + 1 < pos && text[start] == u'0') ++start;
  return text.substr(start, pos - start);
}

// A code unit as bytes whose order is the units' order, ASCII as itself:
// the form UTF-8 gives a code point of up to 16 bits.
void AppendUnit(char16_t c, std::string& key) {
  if (c < 0x80) {
    key += static_cast<char>(c);
  } else if (c < 0x800) {
    key += static_cast<char>(0xC0 | c >> 6);
    key += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    key += static_cast<char>(0xE0 | c >> 12);
    key += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    key += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

int StrCmpIW(std::u16string_view a, std::u16string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Both texts are read as a sequence of tokens: one folded character, or one
// digit run, which sorts where the character '0' would and then by value.
// Comparing the token sequences keeps the order a strict weak ordering.
int StrCmpLogicalW(std::u16string_view a, std::u16string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool digitA = IsDigit(a[i]), digitB = IsDigit(b[j]);
    if (digitA && digitB) {
      const std::u16string_view x = DigitRun(a, i), y = DigitRun(b, j);
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      if (const int c = x.compare(y); c != 0) return c < 0 ? -1 : 1;
      continue;
    }
    const char16_t x = digitA ? u'0' : Fold(a[i]);
    const char16_t y = digitB ? u'0' : Fold(b[j]);
    if (x != y) return x < y ? -1 : 1;
    if (digitA != digitB) return digitA ? 1 : -1;  // a character sorts before a run of its key
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

// Each token as StrCmpLogicalW reads it: a folded character as its unit's
// bytes; a digit run as the byte '0' (no folded character is '0'), the
// number of bytes of its length, the length big-endian, then its digits, so
// runs compare by length and then digit by digit. Every token's bytes say
// where it ends, so keys compare token by token.
void AppendLogicalSortKey(std::u16string_view text, std::string& key) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (!IsDigit(text[i])) {
      AppendUnit(Fold(text[i++]), key);
      continue;
    }
    const std::u16string_view run = DigitRun(text, i);
    key += '0';
    int bytes = 0;
    for (std::size_t length = run.size(); length != 0; length >>= 8) ++bytes;
    key += static_cast<char>(bytes);
    for (int byte = bytes - 1; byte >= 0; --byte) key += static_cast<char>(run.size() >> (8 * byte) & 0xFF);
    for (char16_t digit : run) key += static_cast<char>(digit);
  }
}
