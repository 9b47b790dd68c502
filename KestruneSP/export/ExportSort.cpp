/*
 * Sorts in three steps: read each record's key once, sort the keyed entries, then write the record
 * pointers back in the new order. The comparison works on the copied keys and never calls a
 * record.
 */
#include "ExportSort.h"

#include <algorithm>
#include <optional>
#include <string>

#include "KestruneSortKind.h"
#include "platform/strcmp.h"

namespace kestrunesp {

namespace {

// One record's sort key; a record without a value has none.
struct Keyed {
  // At most one of the two keys is set, depending on the sort kind; a failed read leaves both
  // empty.
  IKestruneRecord* record;
  std::optional<std::u16string> text;
  std::optional<double> number;
};

std::optional<double> NumberOf(IKestruneRecord* record, FieldId id, SortKind kind) {
  if (kind == SortKind::Date) {
    double value = 0;
    if (SUCCEEDED(record->GetDouble(id, &value))) return value;
  } else {
    std::int32_t value = 0;
    if (SUCCEEDED(record->GetInt(id, &value))) return value;
  }
  return std::nullopt;
}

// Strict weak ordering: present values in key order, then missing values.
bool Before(const Keyed& a, const Keyed& b) {
  if (a.text || b.text) {
    if (!a.text || !b.text) return a.text.has_value();
    return StrCmpLogicalW(*a.text, *b.text) < 0;  // as the item list sorts
  }
  // Two missing values compare false both ways and so count as equal, which keeps their order.
  if (!a.number || !b.number) return a.number.has_value() && !b.number.has_value();
  return *a.number < *b.number;
}

}  // namespace

void SortRecords(std::vector<IKestruneRecord*>& records, FieldId sortField, bool descending) {
  const SortKind kind = SortKindOf(sortField);
  if (kind == SortKind::None) return;
  std::vector<Keyed> keyed;
  keyed.reserve(records.size());
  for (IKestruneRecord* record : records) {
    Keyed entry{record, std::nullopt, std::nullopt};
    if (kind == SortKind::Text) {
      const char16_t* text = nullptr;
      if (SUCCEEDED(record->GetString(sortField, &text)) && text)
        entry.text = std::u16string(text);
    } else {
      entry.number = NumberOf(record, sortField, kind);
    }
    keyed.push_back(std::move(entry));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [descending](const Keyed& a, const Keyed& b) {
    // Swapping the arguments, rather than reversing the result, keeps equal records in their given
    // order. It also moves the records without a value to the front when descending.
    return descending ? Before(b, a) : Before(a, b);
  });
  for (std::size_t i = 0; i < keyed.size(); ++i) records[i] = keyed[i].record;
}

}  // namespace kestrunesp
