#pragma once
// The order of the item list: whether one record comes before another by a
// sort field. Text fields compare their display texts (digit runs by value,
// case ignored, equal texts by title), date and number fields their stored
// values; records without a value come last. A strict weak ordering.
#include <optional>
#include <string_view>

#include "IKestruneRecord.h"
#include "KestruneSortKind.h"

namespace kestruneuic {

// What the order reads of one record for one sort field: read once per
// record, so a sort of many records compares plain values instead of asking
// the records again at every comparison.
struct SortKey {
  std::optional<std::u16string_view> text;  // text fields
  std::u16string_view title;                // text fields; empty when missing
  std::optional<double> value;              // date and number fields
};

// One of the text, date or number fields the list sorts by.
bool IsSortableField(FieldId field);
SortKey SortKeyOf(IKestruneRecord* record, FieldId field);
// Direction 1 is descending. The views stay valid while the records keep
// their texts.
bool KeyBefore(const SortKey& a, const SortKey& b, SortKind kind, int direction);
bool RecordBefore(IKestruneRecord* a, IKestruneRecord* b, FieldId field, int direction);

}  // namespace kestruneuic
