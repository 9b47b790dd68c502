#pragma once
// Small pieces the parser's file readers share.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "IKestruneRecord.h"
#include "IStringUtil.h"

namespace kestrunedl {

// The file's bytes up to the first NUL byte; nothing when the file cannot be
// opened or read, or holds no byte.
std::optional<std::string> ReadFileUpToNul(const char16_t* path);

// A decimal integer as atoi reads it: leading white space, an optional sign,
// digits up to the first other character; 0 without digits. Saturates.
std::int32_t ReadLeadingInt(std::u16string_view text);

// A new item record with one reference for the caller.
IKestruneRecord* NewItemRecord();

// Sets a date field from a text when the string utility reads a date (not 0).
void SetDateField(IStringUtil* stringUtil, IKestruneRecord* record, FieldId id, const std::u16string& text);

}  // namespace kestrunedl
