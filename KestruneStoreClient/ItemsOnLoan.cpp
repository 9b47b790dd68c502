#include <set>
#include <string_view>

#include "IKestruneRecordSet.h"
#include "KestruneFields.h"
#include "KestruneStoreClient.h"

namespace kestrune {

int CountItemsOnLoan(IKestruneDataWorker* worker, std::span<const std::int64_t> ids) {
  if (!worker || ids.empty()) return 0;
  SAFEARRAY* parameters = IdParameters(ids);
  IKestruneRecordSet* set = nullptr;
  if (!parameters || FAILED(worker->AcquireRecordSet(&set, QUERY_COPIES, nullptr, parameters)) || !set) return 0;
  std::set<std::int64_t> lent;
  int count = 0;
  if (FAILED(set->GetCount(&count))) count = 0;
  for (int row = 0; row < count; ++row) {
    IKestruneRecord* copy = nullptr;
    const char16_t* operation = nullptr;
    std::int64_t item = 0;
    if (SUCCEEDED(set->GetRecord(row, &copy)) && copy && SUCCEEDED(copy->GetString(KFIELD_CHECK_CHECKOP, &operation)) &&
        operation && std::u16string_view(operation) == u"CheckOut" && SUCCEEDED(copy->GetInt64(KFIELD_ID, &item)))
      lent.insert(item);
  }
  worker->ReleaseRecordSet(&set);
  return static_cast<int>(lent.size());
}

}  // namespace kestrune
