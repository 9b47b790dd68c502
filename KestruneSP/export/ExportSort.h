#pragma once
// The order of an export: by one sort field, ascending or descending.
#include <vector>

#include "IKestruneRecord.h"

namespace kestrunesp {

// Sorts by the field's kind: texts logically (case-insensitive, digit runs by
// value), dates and numbers by value; records without a value go last in
// ascending order. Any other field, or none (0), keeps the order.
void SortRecords(std::vector<IKestruneRecord*>& records, FieldId sortField, bool descending);

}  // namespace kestrunesp
