#pragma once
// Copies of the selected items, read back one by one through a data worker
// of their own, changed by the caller and written together. Items that can
// no longer be read (deleted meanwhile by another user) are skipped.
#include <cstdint>
#include <span>
#include <vector>

#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneRecord.h"
#include "KestruneQueryIds.h"
#include "QuorPtr.h"
#include "platform/items_on_loan.h"

namespace kestrunefrm {

// A data worker held for one command; none when no library is open.
class CWorkerLease {
public:
  explicit CWorkerLease(IKestruneDataLayer* layer);
  ~CWorkerLease();
  CWorkerLease(const CWorkerLease&) = delete;
  CWorkerLease& operator=(const CWorkerLease&) = delete;
  IKestruneDataWorker* get() const { return m_worker; }
  explicit operator bool() const { return m_worker != nullptr; }

private:
  IKestruneDataLayer* m_layer;
  IKestruneDataWorker* m_worker = nullptr;
};

// The one record that the query gives for the item id, as a new record of
// the caller's; null when the query does not give exactly one.
quor::RootPtr<IKestruneRecord> ReadItem(IKestruneDataWorker* worker, std::int64_t id,
                                        int query = QUERY_ITEM_ATTACHMENTS);

class CItemCopies {
public:
  CItemCopies(IKestruneDataLayer* layer, std::span<const std::int64_t> ids);
  const std::vector<quor::RootPtr<IKestruneRecord>>& Records() const { return m_records; }
  // Writes the copies as changes of their items, or as new items.
  void Modify();
  void Insert();

private:
  std::vector<IKestruneRecord*> Pointers() const;

  CWorkerLease m_worker;
  std::vector<quor::RootPtr<IKestruneRecord>> m_records;
};

}  // namespace kestrunefrm
