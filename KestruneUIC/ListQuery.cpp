// The list worker's query choice: which record set the current view shows.
#include "KestruneQueryIds.h"
#include "ListWorker.h"
#include "StoreCalls.h"
#include "platform/text.h"

namespace kestruneuic {

// Takes over the parameter array: callers destroy it themselves only when they do not get this
// far. The outcome is kept in m_answer and the records in m_set.
void CKestruneItemListControllerWT::AcquireItems(int queryId, const char* where, SAFEARRAY* parameters) {
  m_answer = AcquireSet(m_worker, &m_set, queryId, where, parameters);
}

// Builds the where text for one filter kind and loads the items that match. The ints, texts and
// dates shape the where text, while the parameters go along to the query itself. If no text can be
// built, the parameters are destroyed and no query is run.
void CKestruneItemListControllerWT::AcquireWhere(int kind, const std::vector<int>& ints,
                                                 const std::vector<std::u16string>& texts,
                                                 const std::vector<double>& dates, SAFEARRAY* parameters) {
  std::vector<std::string> utf8;
  for (const std::u16string& text : texts) utf8.push_back(plat::Utf16ToUtf8(text));
  // Pointers are taken only after all strings are in place, because a growing utf8 vector moves
  // its strings and would leave earlier pointers dangling.
  std::vector<const char*> textPointers;
  for (const std::string& text : utf8) textPointers.push_back(text.c_str());
  char* where = nullptr;
  // At most one int is passed on, whatever the size of the vector, so a filter over several ids
  // passes their number here and the ids as parameters.
  const HRESULT hr = m_refs.sql->BuildWhere(kind, SQLTAIL_GROUPBY, ints.empty() ? nullptr : ints.data(),
                                            ints.empty() ? 0 : 1, textPointers.empty() ? nullptr : textPointers.data(),
                                            static_cast<int>(textPointers.size()), dates.empty() ? nullptr : dates.data(),
                                            static_cast<int>(dates.size()), &where);
  const TaskText owned(where);
  if (FAILED(hr) || !where) {
    if (parameters) SafeArrayDestroy(parameters);
    return;
  }
  AcquireItems(QUERY_ITEMS_WHERE, where, parameters);
}

void CKestruneItemListControllerWT::AcquireSpecialView(int kind) {
  char* where = nullptr;
  const HRESULT hr = m_refs.sql->BuildSpecialViewWhere(kind, SQLTAIL_GROUPBY, &where);
  const TaskText owned(where);
  if (SUCCEEDED(hr) && where) AcquireItems(QUERY_ITEMS_WHERE, where, nullptr);
}

// Organize modes 0 and 1 follow the tree's selected node and load nothing without one. Mode 2
// reads the tag controller's selection instead. An unknown mode loads nothing.
void CKestruneItemListControllerWT::LoadView() {
  int* selection = nullptr;
  const bool hasSelection = m_refs.tree && SUCCEEDED(m_refs.tree->GetSelection(1, &selection)) && selection;
  switch (m_options.Read(m_options.organizeMode)) {
    case 0:
      if (hasSelection) LoadCategoryView(*selection);
      break;
    case 1:
      if (hasSelection) LoadStatusView(*selection);
      break;
    case 2:
      LoadTagView();
      break;
    default:
      break;
  }
}

void CKestruneItemListControllerWT::LoadCategoryView(int selection) {
  // These fixed nodes are not stored categories, so they must be caught before the selection is
  // used as a category id.
  switch (selection) {
    case NODE_UNFILED: return AcquireSpecialView(SPECIALVIEW_UNCATEGORISED);
    case NODE_WITHSTATUS: return AcquireSpecialView(SPECIALVIEW_WITHSTATUS);
    case NODE_FAVORITES: return AcquireSpecialView(SPECIALVIEW_FAVOURITES);
    case NODE_PLACEHOLDER: return;
    default: break;
  }
  // The holding node lists only its own items, even when the option to include subcategories is
  // on.
  if (selection == NODE_HOLDING || m_options.Read(m_options.showItemsInSub) == 0) {
    return AcquireItems(QUERY_CATEGORY_ITEMS, nullptr, IntParameters({selection}));
  }
  std::vector<int> ids{selection};
  const int* descendants = nullptr;
  int count = 0;
  // If the descendants cannot be read, the view falls back to the selected category alone.
  if (SUCCEEDED(m_refs.tree->GetNodeArray(TREEKIND_CATEGORY, selection, NODEARRAY_DESCENDANTS, &descendants,
                                          &count)) &&
      descendants) {
    ids.insert(ids.end(), descendants, descendants + count);
  }
  // For category 7 with descendants 8 and 9, the where text is built for the count 3 and the
  // parameters carry 7, 8 and 9.
  AcquireWhere(SQLFILTER_CATEGORYIDS, {static_cast<int>(ids.size())}, {}, {}, IntParameters(ids));
}

void CKestruneItemListControllerWT::LoadStatusView(int selection) {
  const char16_t* name = nullptr;
  TREENODEINFO* info = nullptr;
  if (FAILED(m_refs.tree->GetNode(TREEKIND_STATUS, selection, &name, &info))) return;
  const double* range = nullptr;
  int rangeCount = 0;
  // A node without a date range is normal for status and contact nodes. Setting the count to 0
  // keeps the date branches below from reading range.
  if (FAILED(m_refs.tree->GetDateRange(TREEKIND_STATUS, selection, NODEARRAY_DATERANGE, &range, &rangeCount)) ||
      !range) {
    rangeCount = 0;
  }
  // Node ids from NODE_STATUS_BASE upward encode the status value: base + 3 gives n = 3 and
  // filters on status 3. Nodes outside 0 to 9 fall through to the later checks.
  const int n = selection - NODE_STATUS_BASE;
  // Every status value the tree counts lists its items.
  if (n >= 0 && n <= 9) return AcquireWhere(SQLFILTER_STATUS, {n}, {}, {}, nullptr);
  if (selection == NODE_STATUS_NONE) return AcquireSpecialView(SPECIALVIEW_WITHOUTSTATUS);
  if (selection >= NODE_TARGET_BASE && selection <= NODE_TARGET_LAST) {
    const std::u16string contact = name ? name : u"";
    // The contact name is needed twice, once to build the where text and once as the query's
    // parameter.
    return AcquireWhere(SQLFILTER_STATUSTARGET, {}, {contact}, {}, TextParameters({contact}));
  }
  if (rangeCount >= 2 && selection == NODE_DATE_FIRST) {
    return AcquireWhere(SQLFILTER_STATUSDATEFROM, {}, {}, {range[0]}, nullptr);
  }
  if (rangeCount >= 2 && selection == NODE_DATE_LAST) {
    return AcquireWhere(SQLFILTER_STATUSDATETO, {}, {}, {range[0]}, nullptr);
  }
  // Nodes strictly between the two end nodes filter on both bounds, which is why two range values
  // are required.
  if (rangeCount >= 2 && selection > NODE_DATE_FIRST && selection < NODE_DATE_LAST) {
    return AcquireWhere(SQLFILTER_STATUSDATERANGE, {}, {}, {range[0], range[1]}, nullptr);
  }
  // Reached by nodes that match no branch and by date nodes without a usable range.
  AcquireSpecialView(SPECIALVIEW_NOTHING);
}

void CKestruneItemListControllerWT::LoadTagView() {
  if (!m_refs.tags) return;
  const int* indexes = nullptr;
  int selected = 0;
  const char16_t* const* names = nullptr;
  const int* counts = nullptr;
  int tagCount = 0;
  if (FAILED(m_refs.tags->GetSelectedTagIndexes(1, &indexes, &selected)) || selected <= 0 || !indexes) return;
  if (FAILED(m_refs.tags->GetTags(1, &names, &counts, &tagCount)) || tagCount <= 0 || !names) return;
  // The first two tag rows have a special meaning when selected alone: row 0 lists everything, row
  // 1 the untagged items.
  if (selected == 1 && indexes[0] == 1) return AcquireSpecialView(SPECIALVIEW_UNTAGGED);
  if (selected == 1 && indexes[0] == 0) return AcquireSpecialView(SPECIALVIEW_EVERYTHING);
  std::vector<std::u16string> tags;
  for (int i = 0; i < selected; ++i) {
    if (indexes[i] < 0 || indexes[i] >= tagCount) return;  // a stale selection loads nothing
    tags.emplace_back(names[indexes[i]]);
  }
  AcquireWhere(SQLFILTER_TAGS, {}, tags, {}, TextParameters(tags));
}

// The parser chooses the query as well as its where text and values, so a search is not tied to
// QUERY_ITEMS_WHERE.
void CKestruneItemListControllerWT::LoadSearch() {
  if (!m_parser) return;
  int queryId = 0;
  char* where = nullptr;
  SAFEARRAY* values = nullptr;
  const HRESULT hr = m_parser->ParseSearchText(m_searchText.c_str(), &queryId, &where, &values);
  const TaskText owned(where);
  // Values can be filled in even when the parse fails or gives no where text; they are destroyed
  // here because AcquireItems never receives them.
  if (FAILED(hr) || !where) {
    if (values) SafeArrayDestroy(values);
    return;
  }
  AcquireItems(queryId, where, values);
}

}  // namespace kestruneuic
