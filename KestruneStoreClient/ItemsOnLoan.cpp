/*
 * Counts the distinct item ids among the copy records of the given ids whose check operation reads
 * exactly "CheckOut".
 */
#include <set>
#include <string_view>

#include "KestruneFields.h"
#include "KestruneStoreClient.h"

namespace kestrune {

int CountItemsOnLoan(IKestruneDataWorker* worker, std::span<const std::int64_t> ids) {
  if (!worker || ids.empty()) return 0;
  const RecordSetLease set(worker, QUERY_COPIES, ids);
  // A set, because two lent rows with the same id 7 count as one item.
  std::set<std::int64_t> lent;
  const int count = set.Count();
  for (int row = 0; row < count; ++row) {
    IKestruneRecord* copy = set.At(row);
    const char16_t* operation = nullptr;
    std::int64_t item = 0;
    // A row with an unreadable or null operation is skipped, not counted.
    if (copy && SUCCEEDED(copy->GetString(KFIELD_CHECK_CHECKOP, &operation)) && operation &&
        std::u16string_view(operation) == u"CheckOut" && SUCCEEDED(copy->GetInt64(KFIELD_ID, &item)))
      lent.insert(item);
  }
  return static_cast<int>(lent.size());
}

}  // namespace kestrune
