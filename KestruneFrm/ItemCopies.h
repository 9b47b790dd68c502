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
#include "KestruneStoreClient.h"
#include "QuorPtr.h"

namespace kestrunefrm {

using kestrune::CountItemsOnLoan;
using kestrune::ReadItem;
using kestrune::WorkerLease;

class CItemCopies {
public:
  CItemCopies(IKestruneDataLayer* layer, std::span<const std::int64_t> ids);
  const std::vector<quor::RootPtr<IKestruneRecord>>& Records() const { return m_records; }
  // Writes the copies as changes of their items, or as new items.
  void Modify();
  void Insert();

private:
  std::vector<IKestruneRecord*> Pointers() const;

  WorkerLease m_worker;
  std::vector<quor::RootPtr<IKestruneRecord>> m_records;
};

}  // namespace kestrunefrm
