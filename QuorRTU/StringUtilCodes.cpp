// Book and product codes, colours and tokens.
#include <string_view>

#include "StringUtil.h"

namespace quorrtu {

namespace {

bool AllDigits(std::u16string_view text) {
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

// Counts the characters an ISBN-10 is made of, hyphens skipped: digits, an
// upper-case X anywhere and a lower-case x in the last position. Any other
// character ends the count.
std::size_t CountIsbn10Characters(std::u16string_view text) {
  std::size_t counted = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'-') continue;
    if ((c >= u'0' && c <= u'9') || c == u'X' || (c == u'x' && i + 1 == text.size())) {
      ++counted;
    } else {
      break;
    }
  }
  return counted;
}

// Reads a number the way wcstol does: leading blanks and a sign allowed,
// reading stops at the first character that is no digit of the base.
long ReadLeadingNumber(std::u16string_view text, int base) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  long value = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    int digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    if (digit < 0 || digit >= base) break;
    value = value * base + digit;
    if (value > 0xFFFFFF) break;  // far beyond any value the callers accept
  }
  return negative ? -value : value;
}

}  // namespace

long ReadDecimalPrefix(std::u16string_view text) { return ReadLeadingNumber(text, 10); }

HRESULT CStringUtil::ClassifyCode(const char16_t* text, int* kind) {
  if (!kind) return E_POINTER;
  *kind = CODETYPE_NONE;
  const std::u16string_view code = text ? std::u16string_view(text) : std::u16string_view();
  const std::size_t n = code.size();
  if ((n == 10 || n == 13) && CountIsbn10Characters(code) == 10) {
    *kind = CODETYPE_ISBN10;
  } else if ((n == 12 || n == 14) && AllDigits(code)) {
    *kind = CODETYPE_UPC;
  } else if ((n == 13 || n == 15 || n == 18) && AllDigits(code)) {
    *kind = n == 13 && code.starts_with(u"978") ? CODETYPE_ISBN13 : CODETYPE_EAN;
  } else {
    return S_FALSE;
  }
  return S_OK;
}

HRESULT CStringUtil::Isbn13ToIsbn10(const char16_t* isbn13, BSTR* isbn10) {
  int kind = CODETYPE_NONE;
  if (!isbn10 || ClassifyCode(isbn13, &kind) != S_OK || kind != CODETYPE_ISBN13) return E_FAIL;
  std::u16string result(std::u16string_view(isbn13).substr(3));
  int sum = 0;
  for (int i = 1; i <= 9; ++i) sum += i * (result[static_cast<std::size_t>(i - 1)] - u'0');
  const int check = sum % 11;
  result[9] = check == 10 ? u'X' : static_cast<char16_t>(u'0' + check);
  *isbn10 = plat::AllocBstr(result);
  return *isbn10 ? S_OK : E_OUTOFMEMORY;
}

HRESULT CStringUtil::DecodeToken(const char16_t*, BSTR*) {
  // No token format is defined for this system, so no token is accepted.
  return S_FALSE;
}

HRESULT CStringUtil::ParseColor(const char16_t* text, COLORREF* color) {
  if (!color) return E_POINTER;
  *color = 0;
  const std::u16string_view hex = text ? std::u16string_view(text) : std::u16string_view();
  if (hex.size() != 7 || hex[0] != u'#') return E_FAIL;
  long channels[3];
  for (std::size_t i = 0; i < 3; ++i) {
    channels[i] = ReadLeadingNumber(hex.substr(1 + 2 * i, 2), 16);
    if (channels[i] < 0 || channels[i] > 255) return E_FAIL;
  }
  *color = RGB(static_cast<BYTE>(channels[0]), static_cast<BYTE>(channels[1]), static_cast<BYTE>(channels[2]));
  return S_OK;
}

}  // namespace quorrtu
