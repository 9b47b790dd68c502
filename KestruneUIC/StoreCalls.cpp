/*
 * Reads single record fields by type and turns a null record or a failed call into an absent
 * value: nullopt, a null pointer or an empty vector.
 */
#include "StoreCalls.h"

#include <cstring>

namespace kestruneuic {

std::optional<std::int32_t> IntField(IKestruneRecord* record, FieldId id) {
  std::int32_t value = 0;
  if (!record || FAILED(record->GetInt(id, &value))) return std::nullopt;
  return value;
}

std::optional<std::int64_t> Int64Field(IKestruneRecord* record, FieldId id) {
  std::int64_t value = 0;
  if (!record || FAILED(record->GetInt64(id, &value))) return std::nullopt;
  return value;
}

std::optional<double> DoubleField(IKestruneRecord* record, FieldId id) {
  double value = 0;
  if (!record || FAILED(record->GetDouble(id, &value))) return std::nullopt;
  return value;
}

const char16_t* TextField(IKestruneRecord* record, FieldId id) {
  const char16_t* text = nullptr;
  if (!record || FAILED(record->GetString(id, &text))) return nullptr;
  return text;
}

std::vector<int> IntBlobField(IKestruneRecord* record, FieldId id) {
  const void* bytes = nullptr;
  int size = 0;
  // A blob of 12 bytes gives three ints, while one of 10 bytes is no whole number of ints and
  // gives an empty vector. Copying with memcpy makes no demand on the alignment of the blob.
  if (!record || FAILED(record->GetBlob(id, &bytes, &size)) || size <= 0 || size % 4 != 0 || !bytes) return {};
  std::vector<int> values(static_cast<std::size_t>(size / 4));
  std::memcpy(values.data(), bytes, static_cast<std::size_t>(size));
  return values;
}

}  // namespace kestruneuic
