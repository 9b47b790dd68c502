#include "TemplateText.h"

#include <cstdio>

#include "platform/text.h"

namespace kestrunesp {

namespace {
std::u16string Token(const char* kind, FieldId id) {
  char text[48];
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

void ReplacePlain(std::u16string& text, std::u16string_view token, std::u16string_view replacement) {
  if (token.empty()) return;
  for (std::size_t at = text.find(token); at != std::u16string::npos; at = text.find(token, at + replacement.size()))
    text.replace(at, token.size(), replacement);
}

void ReplaceValue(std::u16string& text, std::u16string_view token, std::u16string_view value) {
  if (text.find(token) != std::u16string::npos) ReplacePlain(text, token, EscapeValue(value));
}

}  // namespace kestrunesp
