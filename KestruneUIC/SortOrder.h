#pragma once
// The order of the item list: whether one record comes before another by a
// sort field. Text fields compare their display texts (digit runs by value,
// case ignored, equal texts by title), date and number fields their stored
// values; records without a value come last. A strict weak ordering.
#include "IKestruneRecord.h"

namespace kestruneuic {

// One of the text, date or number fields the list sorts by.
bool IsSortableField(FieldId field);
// Direction 1 is descending.
bool RecordBefore(IKestruneRecord* a, IKestruneRecord* b, FieldId field, int direction);

}  // namespace kestruneuic
