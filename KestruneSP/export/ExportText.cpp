/*
 * Holds text conversions that keep no state and return new strings. File names are made in two
 * passes, replacement and then optional hex coding; the HTML functions go through the text one
 * UTF-16 unit at a time.
 */
#include "ExportText.h"

#include <charconv>

#include "platform/text.h"

namespace kestrunesp {

std::u16string JoinMultiValue(std::u16string_view text) {
  return plat::Join(plat::Split(text, u"\r\n", plat::EmptyParts::Drop), u" / ");
}

std::u16string NumberText(long long value) {
  // Room enough: the longest value, the smallest 64-bit number, takes 20 characters with its sign.
  // to_chars adds no terminator, hence the end pointer below.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return std::u16string(digits, result.ptr);
}

std::u16string RatingText(int rating) {
  if (rating <= 0) return {};
  // Integer division gives the stars and the remainder the decimal: 35 becomes "3.5" and 40
  // becomes "4.0".
  return NumberText(rating / 10) + u'.' + static_cast<char16_t>(u'0' + rating % 10);
}

namespace {

bool IsReservedInFileName(char16_t c) {
  return std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos;
}

bool IsAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::u16string MakeSafeFileName(std::u16string_view text, bool forHtml) {
  std::u16string name;
  for (const char16_t c : text) {
    if (IsReservedInFileName(c)) name += u'_';
    else if (c == u'\u00E4') name += u"ae";
    else if (c == u'\u00F6') name += u"oe";
    else if (c == u'\u00FC') name += u"ue";
    else if (c == u'\u00DF') name += u"ss";
    else name += c;
  }
  if (!forHtml) return name;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::u16string encoded;
  // Runs on the replaced name, so the inserted underscores are coded too: "a:b" turns into "a_b"
  // and then "a5Fb". The result is pure ASCII and fits a link without further escaping.
  for (const char byte : plat::Utf16ToUtf8(name)) {
    const auto b = static_cast<unsigned char>(byte);
    if (IsAsciiAlnum(b)) {
      encoded += static_cast<char16_t>(b);
    } else {
      encoded += static_cast<char16_t>(kHex[b >> 4]);
      encoded += static_cast<char16_t>(kHex[b & 15]);
    }
  }
  return encoded;
}

std::u16string EscapeHtml(std::u16string_view text, bool attribute) {
  std::u16string escaped;
  escaped.reserve(text.size());
  for (const char16_t c : text) {
    switch (c) {
      case u'&': escaped += u"&amp;"; break;
      case u'<': escaped += u"&lt;"; break;
      case u'>': escaped += u"&gt;"; break;
      case u'"':
        if (attribute) {
          escaped += u"&quot;";
          break;
        }
        // Outside attributes a double quote needs no entity and is copied like any other
        // character.
        [[fallthrough]];
      default: escaped += c;
    }
  }
  return escaped;
}

std::u16string EscapeHtmlLines(std::u16string_view text) {
  std::u16string html;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char16_t c = text[at];
    if (c == u'\r' || c == u'\n') {
      // Steps over the LF of a CR LF pair so that it yields one break, not two.
      if (c == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') ++at;
      html += u"<br />";
    } else {
      html += EscapeHtml(text.substr(at, 1));
    }
  }
  return html;
}

}  // namespace kestrunesp
