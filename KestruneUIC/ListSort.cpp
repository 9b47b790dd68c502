// The list worker's sort: the display order by the view's sort field.
#include <algorithm>
#include <numeric>

#include "ListWorker.h"
#include "StoreCalls.h"
#include "TextTools.h"

namespace kestruneuic {

namespace {
enum class SortKind { None, Text, Date, Int };

SortKind KindOf(FieldId field) {
  switch (field) {
    case KFIELD_TITLE: case KFIELD_STATUS: case KFIELD_NUMMEDIA: case KFIELD_PUBLISHER: case KFIELD_UPC:
    case KFIELD_EAN: case KFIELD_RUNNINGTIME: case KFIELD_STUDIO: case KFIELD_AUDIENCERATING: case KFIELD_ACTORS:
    case KFIELD_DIRECTORS: case KFIELD_NUMPAGES: case KFIELD_ORIGINALTITLE: case KFIELD_AUTHORS:
    case KFIELD_TRANSLATORS: case KFIELD_ISBN: case KFIELD_LABEL: case KFIELD_ARTISTS: case KFIELD_ESRBRATING:
    case KFIELD_PLATFORMS: case KFIELD_LISTPRICE: case KFIELD_SUBJECTS: case KFIELD_GENRE: case KFIELD_CATALOGNO:
    case KFIELD_LOCATION:
      return SortKind::Text;
    case KFIELD_RELEASEDATE: case KFIELD_THEATRICALRELEASE: case KFIELD_PUBLICATIONDATE: case KFIELD_DATEADDED:
      return SortKind::Date;
    case KFIELD_RATING: case KFIELD_NUMCOPIES:
      return SortKind::Int;
    default:
      return SortKind::None;
  }
}

// Records without a value sort after those with one.
template <class T>
bool ValueBefore(const std::optional<T>& a, const std::optional<T>& b) {
  if (!a) return false;
  if (!b) return true;
  return *a < *b;
}

bool TextBefore(IKestruneRecord* a, IKestruneRecord* b, FieldId field) {
  const char16_t* textA = TextField(a, field);
  const char16_t* textB = TextField(b, field);
  if (!textA) return false;
  if (!textB) return true;
  // Texts that are equal in the logical order fall back to the titles.
  if (const int c = CompareLogical(textA, textB); c != 0) return c < 0;
  const char16_t* titleA = TextField(a, KFIELD_TITLE);
  const char16_t* titleB = TextField(b, KFIELD_TITLE);
  return CompareLogical(titleA ? titleA : u"", titleB ? titleB : u"") < 0;
}
}  // namespace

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

bool CKestruneItemListControllerWT::Before(int rowA, int rowB) const {
  IKestruneRecord* a = nullptr;
  IKestruneRecord* b = nullptr;
  m_set->GetRecord(rowA, &a);
  m_set->GetRecord(rowB, &b);
  if (m_sort.direction == 1) std::swap(a, b);
  switch (KindOf(m_sort.field)) {
    case SortKind::Text: return TextBefore(a, b, m_sort.field);
    case SortKind::Date: return ValueBefore(DoubleField(a, m_sort.field), DoubleField(b, m_sort.field));
    case SortKind::Int: return ValueBefore(IntField(a, m_sort.field), IntField(b, m_sort.field));
    case SortKind::None: break;
  }
  return false;
}

void CKestruneItemListControllerWT::Sort() {
  StopIconGeneration();
  m_order.clear();
  const int count = m_set ? std::max(LoadedCount(), 0) : 0;
  if (count > 0) {
    m_order.resize(static_cast<std::size_t>(count));
    std::iota(m_order.begin(), m_order.end(), 0);
    m_sort = ChooseSort();
    m_sort.field = 0;
    FieldId field = 0;
    if (m_fields && SUCCEEDED(m_fields->GetFieldIdByIndex(m_sort.column, &field))) {
      m_sort.field = field;
      if (KindOf(field) != SortKind::None) {
        std::sort(m_order.begin(), m_order.end(), [this](int a, int b) { return Before(a, b); });
      }
    }
  }
  const int viewType = m_options.Read(m_options.viewType);
  if (viewType == 2 || viewType == 3) StartIconGeneration();
}

}  // namespace kestruneuic
