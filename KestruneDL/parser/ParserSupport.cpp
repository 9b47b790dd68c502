/*
 * Turns raw input into values a record can take: a file into bytes, a text into an integer or a
 * date field, plus the new item record that receives them. The functions share no state; an
 * unreadable file comes back as nullopt, and a text without a usable date leaves its field
 * untouched.
 */
#include "ParserSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>

#include "Record.h"

namespace kestrunedl {

std::optional<std::string> ReadFileUpToNul(const char16_t* path) {
  if (!path) return std::nullopt;
  const std::filesystem::path name(path);
  std::error_code error;
  if (!std::filesystem::is_regular_file(name, error)) return std::nullopt;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(name.c_str(), "rb"), &std::fclose);
  if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return std::nullopt;
  const long size = std::ftell(file.get());
  if (size <= 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  if (bytes.empty()) return std::nullopt;
  // Without a NUL, find returns npos and the size wins; "ab\0cd" keeps "ab". A file that starts
  // with NUL yields an empty string, not nullopt.
  bytes.resize(std::min(bytes.find('\0'), bytes.size()));
  return bytes;
}

std::int32_t ReadLeadingInt(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    // The cap of 2^32 lies outside the int32 range for both signs, so the clamp below still
    // saturates, while value * 10 + 9 stays well inside 64 bits: "9999999999" ends as 2147483647.
    value = std::min<std::int64_t>(value * 10 + (text[i] - u'0'), std::int64_t{1} << 32);
  }
  if (negative) value = -value;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

IKestruneRecord* NewItemRecord() {
  auto* record = static_cast<IKestruneRecord*>(QuorNewObject<CKestruneRecord, IKestruneRecord>());
  record->SetType(RECORD_TYPE_ITEM);
  return record;
}

void SetDateField(IStringUtil* stringUtil, IKestruneRecord* record, FieldId id, const std::u16string& text) {
  DATE date = 0;
  if (SUCCEEDED(stringUtil->ParseDate(text.c_str(), &date)) && date != 0) record->SetDouble(id, date);
}

}  // namespace kestrunedl
