/*
 * Builds the bracketed tokens that templates contain and swaps them for registered texts. Token
 * formats all three kinds alike, and Apply looks them up as exact strings. A template must
 * therefore spell an id just as Token writes it.
 */
#include "TemplateText.h"

#include <cstdio>

#include "platform/text.h"

namespace kestrunesp {

namespace {
std::u16string Token(const char* kind, FieldId id) {
  char text[48];
  // The longest result, [SpecialField:0xffffffff], has 25 characters. Id 0 is written as a bare 0,
  // since %#x adds no prefix to zero.
  std::snprintf(text, sizeof text, "[%s:%#x]", kind, static_cast<unsigned>(id));
  return plat::Utf8ToUtf16(text);
}
}  // namespace

std::u16string FieldNameToken(FieldId id) { return Token("FieldName", id); }
std::u16string FieldValueToken(FieldId id) { return Token("FieldValue", id); }
std::u16string SpecialFieldToken(FieldId id) { return Token("SpecialField", id); }

std::u16string EscapeValue(std::u16string_view value) {
  std::u16string escaped;
  escaped.reserve(value.size());
  for (const char16_t c : value) {
    // The source is read once, so the ampersand that an entity brings in is not escaped again.
    switch (c) {
      case u'&': escaped += u"&amp;"; break;
      case u'<': escaped += u"&lt;"; break;
      case u'>': escaped += u"&gt;"; break;
      case u'"': escaped += u"&#34;"; break;
      case u'\'': escaped += u"&#39;"; break;
      case u'\\': escaped += u"&#92;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::u16string TokenTexts::Apply(std::u16string_view text) const {
  std::u16string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  // Every token is written in square brackets without a bracket inside.
  for (std::size_t open = text.find(u'['); open != std::u16string_view::npos; open = text.find(u'[', open + 1)) {
    const std::size_t close = text.find_first_of(u"[]", open + 1);
    if (close == std::u16string_view::npos) break;
    // In "[a[FieldName:0x1]" the scan from the first bracket meets the second one, and the search
    // restarts there, so the inner token is still found.
    if (text[close] != u']') continue;
    const auto found = m_texts.find(text.substr(open, close + 1 - open));
    if (found == m_texts.end()) continue;
    // `copied` marks the end of the input already written. Unknown tokens do not move it, so they
    // go out with the next plain stretch.
    out.append(text.substr(copied, open - copied));
    out += found->second;
    copied = close + 1;
    open = close;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace kestrunesp
