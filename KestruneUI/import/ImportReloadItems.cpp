// The library items a reload searches again, read in chunks of bound ids.
#include <algorithm>

#include "KestruneFields.h"
#include "KestruneQueryIds.h"
#include "KestruneStoreClient.h"
#include "import/ImportMan.h"
#include "platform/taskmem.h"

namespace kestruneui {

void CImportMan::ReadReloadItems(std::span<const std::int64_t> ids, std::int32_t fallbackSite,
                                 const std::function<bool(const ReloadItem&)>& visit) {
  if (!m_sql || !m_dataLayer) return;
  const kestrune::WorkerLease lease(m_dataLayer);
  IKestruneDataWorker* worker = lease.get();
  if (!worker) return;
  bool stop = false;
  // One statement binds at most kReloadChunk ids, well inside every server's limit.
  for (std::size_t first = 0; first < ids.size() && !stop; first += kReloadChunk) {
    const int chunk = static_cast<int>(std::min<std::size_t>(kReloadChunk, ids.size() - first));
    char* where = nullptr;
    if (FAILED(m_sql->BuildWhere(SQLFILTER_ITEMIDS, SQLTAIL_GROUPBY, &chunk, 1, nullptr, 0, nullptr, 0, &where)) || !where) break;
    {
      const kestrune::RecordSetLease set(worker, QUERY_ITEMS_ATTINFO_WHERE, where,
                                         kestrune::IdParameters(ids.subspan(first, static_cast<std::size_t>(chunk))));
      for (int i = 0; i < set.Count() && !stop; ++i) {
        IKestruneRecord* record = set.At(i);
        const char16_t* asin = nullptr;
        ReloadItem item;
        if (!record || FAILED(record->GetString(KFIELD_ASIN, &asin)) || !asin || !*asin ||
            FAILED(record->GetInt64(KFIELD_ID, &item.id)))
          continue;
        // An item without a stored site is searched on the caller's site,
        // not on the one the item before it came from.
        item.site = fallbackSite;
        if (FAILED(record->GetInt(KFIELD_AMAZONSITE, &item.site))) item.site = fallbackSite;
        item.code = asin;
        item.step = static_cast<int>(first) + i;
        stop = !visit(item);
      }
    }
    CoTaskMemFree(where);  // the lease's worker took the parameters
  }
}

}  // namespace kestruneui
