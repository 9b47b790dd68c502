#pragma once
// Text work of the template engine: token names and replacing tokens by
// values, with the values escaped so that record text never becomes markup,
// an attribute break-out or the end of a script string.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "KestruneFields.h"

namespace kestrunesp {

// "[FieldName:0x10000006]", "[FieldValue:...]", "[SpecialField:...]": the id
// in lower-case hexadecimal.
std::u16string FieldNameToken(FieldId id);
std::u16string FieldValueToken(FieldId id);
std::u16string SpecialFieldToken(FieldId id);

// & < > as named entities, " ' \ as numeric ones.
std::u16string EscapeValue(std::u16string_view value);

// The tokens of one rendering and the texts that stand for them.
class TokenTexts {
public:
  // The token stands for the escaped value.
  void Value(std::u16string_view token, std::u16string_view value) {
    m_texts[std::u16string(token)] = EscapeValue(value);
  }
  // The token stands for the text as it is (markup the engine made itself).
  void Plain(std::u16string_view token, std::u16string_view text) { m_texts[std::u16string(token)] = text; }

  // The text with every token replaced, in one pass from its start: what a
  // replacement brings in is never read again, so a value that looks like a
  // token stays the text it is. Tokens without a text stay as they are.
  std::u16string Apply(std::u16string_view text) const;

private:
  std::map<std::u16string, std::u16string, std::less<>> m_texts;
};

}  // namespace kestrunesp
