/*
 * Gives the parsers lenient reading of files, integers and dates: unusable input yields no value,
 * a zero or an unset field instead of an error.
 */
#include "ParserSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "Record.h"

namespace kestrunedl {

std::optional<std::string> ReadFileUpToNul(const char16_t* path) {
  if (!path) return std::nullopt;
  std::ifstream file(std::filesystem::path(std::u16string(path)), std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad() || bytes.empty()) return std::nullopt;
  // Without a NUL, find answers end and the size stays; a file that starts with NUL gives an empty
  // string, not nullopt.
  bytes.resize(std::find(bytes.begin(), bytes.end(), '\0') - bytes.begin());
  return bytes;
}

std::int32_t ReadLeadingInt(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    // Capping at 2^32 on each digit prevents overflow, yet stays beyond the int32 range, so
    // 99999999999 still clamps to 2147483647.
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
  // A failed parse or the date 0 leaves any earlier value of the field as it was.
  if (SUCCEEDED(stringUtil->ParseDate(text.c_str(), &date)) && date != 0) record->SetDouble(id, date);
}

}  // namespace kestrunedl
