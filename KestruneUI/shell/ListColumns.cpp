#include "ListColumns.h"

#include <algorithm>

namespace kestruneui {

std::vector<FieldId> ListColumnsInDisplayOrder(const std::vector<int>& ids, const std::vector<int>& orders) {
  std::vector<FieldId> columns;
  auto placed = [&](int field) {
    return std::find(columns.begin(), columns.end(), static_cast<FieldId>(field)) != columns.end();
  };
  if (std::find(ids.begin(), ids.end(), static_cast<int>(KFIELD_TITLE)) == ids.end()) columns.push_back(KFIELD_TITLE);
  for (int position : orders) {
    if (position < 0 || position >= static_cast<int>(ids.size())) continue;
    if (!placed(ids[position])) columns.push_back(static_cast<FieldId>(ids[position]));
  }
  for (int field : ids)
    if (!placed(field)) columns.push_back(static_cast<FieldId>(field));
  return columns;
}

}  // namespace kestruneui
