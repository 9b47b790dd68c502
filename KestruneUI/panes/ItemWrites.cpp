/*
 * Gives panes the list selection, the read-only flag and a way to load one item by id. The
 * services are looked up on each call, and a missing one yields an empty or false answer.
 */
#include "ItemWrites.h"

#include "IKestruneInfo.h"
#include "IKestruneItemListController.h"
#include "IKestruneSQL.h"
#include "KestruneQueryIds.h"
#include "LendingStore.h"
#include "QuorPtr.h"
#include "QuorPublished.h"
#include "platform/taskmem.h"

namespace kestruneui::panes {

std::vector<std::int64_t> ListSelection() {
  std::vector<std::int64_t> selection;
  auto* list = quor::Find<IKestruneItemListController>();
  std::int64_t* ids = nullptr;
  int count = 0;
  if (list && SUCCEEDED(list->CopySelection(1, &ids, &count)) && ids) selection.assign(ids, ids + count);
  // The array is the caller's to free; CoTaskMemFree accepts null, so failed calls need no branch.
  CoTaskMemFree(ids);
  return selection;
}

bool LibraryIsReadOnly() {
  IKestruneInfo* options = quor::Find<IKestruneInfo>();
  int* readOnly = nullptr;
  // A missing option counts as writable.
  if (!options || FAILED(options->GetIntPtr(InfoIntOption::ReadOnly, &readOnly)) || !readOnly) return false;
  return *readOnly != 0;
}

bool LoadItemWhere(IKestruneDataWorker* worker, int query, std::int64_t id, IKestruneRecord* into) {
  auto* builder = quor::Find<IKestruneSQL>();
  if (!worker || !builder || !into) return false;
  // One filter with one id, matching the single value bound below.
  const int count = 1;
  char* where = nullptr;
  if (FAILED(builder->BuildWhere(SQLFILTER_ITEMIDS, SQLTAIL_GROUPBY, &count, 1, nullptr, 0, nullptr, 0, &where)) ||
      !where) {
    CoTaskMemFree(where);
    return false;
  }
  // A negative id binds the 32-bit -1, which matches no item.
  const std::int64_t bound = id >= 0 ? id : -1;
  SAFEARRAY* parameters = IdParameters({&bound, 1}, id >= 0 ? VT_I8 : VT_I4);
  bool loaded = false;
  {
    RecordSetLease set(worker, query, where, parameters);
    // Zero or several records leave the target untouched.
    loaded = set.Count() == 1 && SUCCEEDED(into->CopyFrom(set.At(0), 1));
  }
  // The text is freed only after the record set that was given it has ended.
  CoTaskMemFree(where);
  return loaded;
}

}  // namespace kestruneui::panes
