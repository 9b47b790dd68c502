// The list worker's sort: the display order by the view's sort field.
#include <algorithm>
#include <numeric>

#include "ListWorker.h"
#include "SortOrder.h"

namespace kestruneuic {

// Returns a column index and a direction and leaves field at 0, because Sort does the translation
// to a field id. Where no sort can be found (no tree, no selection, a node without info, an
// organize mode outside 0 to 2) the result stays at column 0, direction 0.
SortState CKestruneItemListControllerWT::ChooseSort() const {
  SortState state;
  switch (m_options.Read(m_options.organizeMode)) {
    case 1:
      state.column = m_options.Read(m_options.statusSort);
      state.direction = m_options.Read(m_options.statusSortDir);
      break;
    case 2:
      state.column = m_options.Read(m_options.tagSort);
      state.direction = m_options.Read(m_options.tagSortDir);
      break;
    case 0: {
      int* selection = nullptr;
      if (!m_refs.tree || FAILED(m_refs.tree->GetSelection(1, &selection)) || !selection) break;
      const int node = *selection;
      if (IsQuickViewNode(node)) {
        state.column = m_options.Read(m_options.quickSort);
        state.direction = m_options.Read(m_options.quickSortDir);
        break;
      }
      const char16_t* name = nullptr;
      TREENODEINFO* info = nullptr;
      if (SUCCEEDED(m_refs.tree->GetNode(TREEKIND_CATEGORY, node, &name, &info)) && info) {
        state.column = info->sort;
        state.direction = info->direction;
      }
      break;
    }
    default:
      break;
  }
  return state;
}

// Sorts row indexes and leaves the record set as it is: an m_order of {2, 0, 1} shows row 2 first.
// Icon generation has to restart last, since it reaches the records through m_order.
void CKestruneItemListControllerWT::Sort() {
  StopIconGeneration();
  m_order.clear();
  // The view's sort is told even when it has no rows (the details header
  // marks it).
  m_sort = ChooseSort();
  m_sort.field = 0;
  FieldId field = 0;
  if (m_fields && SUCCEEDED(m_fields->GetFieldIdByIndex(m_sort.column, &field))) m_sort.field = field;
  const int count = m_set ? std::max(LoadedCount(), 0) : 0;
  if (count > 0) {
    m_order.resize(static_cast<std::size_t>(count));
    std::iota(m_order.begin(), m_order.end(), 0);
    // Without a sortable field m_order keeps the order 0, 1, 2 and so on, which is the order of
    // the set.
    if (m_sort.field != 0 && IsSortableField(m_sort.field)) {
      SortKeys keys(m_sort.field);
      keys.Reserve(static_cast<std::size_t>(count));
      for (int row = 0; row < count; ++row) {
        IKestruneRecord* record = nullptr;
        m_set->GetRecord(row, &record);
        // A row whose record could not be read is added as null, so that key number and row number
        // stay equal for the comparison below.
        keys.Add(record);
      }
      const int direction = m_sort.direction;
      std::sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        return keys.Before(static_cast<std::size_t>(a), static_cast<std::size_t>(b), direction);
      });
    }
  }
  const int viewType = m_options.Read(m_options.viewType);
  if (viewType == 2 || viewType == 3) StartIconGeneration();
}

}  // namespace kestruneuic
