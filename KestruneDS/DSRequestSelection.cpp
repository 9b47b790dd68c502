// records=selected: the item list's current selection.
#include "DSRequest.h"
#include "IKestruneItemListController.h"
#include "IKestruneSQL.h"
#include "KestruneQueryIds.h"
#include "platform/taskmem.h"

namespace kestruneds {

bool CDSRequest::ParseSelection() {
  std::int64_t* ids = nullptr;
  int count = 0;
  // A copy, since the user-interface thread may change the selection meanwhile.
  if (m_services.itemList) m_services.itemList->CopySelection(1, &ids, &count);
  const std::vector<std::int64_t> selection(ids, ids + (ids ? count : 0));
  CoTaskMemFree(ids);
  if (selection.empty()) {
    m_parsed.selectionEmpty = true;
    return true;
  }
  m_parsed.query = m_parsed.output == DSOUTPUT_HTML ? QUERY_ITEMS_ATTINFO_WHERE : QUERY_ITEMS_ATTACHMENTS_WHERE;
  return BindRecordIds(selection, SQLTAIL_GROUPBY);
}

}  // namespace kestruneds
