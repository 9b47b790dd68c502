#pragma once
// Text work of the template engine: token names and replacing tokens by
// values, with the values escaped so that record text never becomes markup,
// an attribute break-out or the end of a script string.
#include <cstdint>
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

// Every occurrence of the token, replaced as it is.
void ReplacePlain(std::u16string& text, std::u16string_view token, std::u16string_view replacement);
// Every occurrence of the token, replaced by the escaped value.
void ReplaceValue(std::u16string& text, std::u16string_view token, std::u16string_view value);

}  // namespace kestrunesp
