#pragma once
// The details mode's columns in display order, from the column set the
// controller stores: its field ids and its order array.
#include <vector>

#include "KestruneFields.h"

namespace kestruneui {

// Display position k shows ids[orders[k]]. Orders that point outside the
// set or at a field already placed are skipped; fields no order names are
// appended in set order; the title leads when the set lacks it. An empty
// set gives the title alone.
std::vector<FieldId> ListColumnsInDisplayOrder(const std::vector<int>& ids, const std::vector<int>& orders);

}  // namespace kestruneui
