#include "FieldSetOrder.h"

#include <algorithm>

#include "QuorPtr.h"
#include "QuorPublished.h"
#include "platform/diag.h"

namespace kestruneui {

void Helper_InitializeFieldIDOrder(std::set<FieldId>& fieldSet, std::vector<std::int32_t>& order,
                                   const FieldSetOptions& options) {
  void* ids = nullptr;
  void* entries = nullptr;
  int idCount = 0;
  int entryCount = 0;
  if (auto* info = quor::Find<IKestruneInfo>()) {
    if (FAILED(info->GetBuffer(options.fieldSet, &ids, &idCount))) ids = nullptr;
    if (FAILED(info->GetBuffer(options.order, &entries, &entryCount))) entries = nullptr;
  }
  if (ids && entries && idCount > 0 && entryCount > 0 && idCount == entryCount) {
    const auto* storedIds = static_cast<const FieldId*>(ids);
    const auto* storedOrder = static_cast<const std::int32_t*>(entries);
    fieldSet.insert(storedIds, storedIds + idCount);
    order.insert(order.end(), storedOrder, storedOrder + entryCount);
  } else {
    OutputDebugStringW(
        u"Helper_InitializeFieldIDOrder, reference object for export field IDs and orders size mismatch.\n");
  }
  if (!fieldSet.empty() && fieldSet.size() == order.size()) return;
  fieldSet = {KFIELD_TITLE, KFIELD_MEDIA, KFIELD_RELEASEDATE, KFIELD_RATING};
  order = {0, 1, 3, 2};
}

void SaveFieldIDOrder(const std::vector<int>& fieldSet, const std::vector<int>& order, const FieldSetOptions& options) {
  auto* info = quor::Find<IKestruneInfo>();
  if (!info) return;
  info->ResizeBuffer(options.fieldSet, static_cast<unsigned>(fieldSet.size()));
  info->ResizeBuffer(options.order, static_cast<unsigned>(order.size()));
  if (fieldSet.empty() || fieldSet.size() != order.size()) return;
  for (const auto& [option, values] : {std::pair{options.fieldSet, &fieldSet}, std::pair{options.order, &order}}) {
    void* data = nullptr;
    int count = 0;
    if (SUCCEEDED(info->GetBuffer(option, &data, &count)) && data && count == static_cast<int>(values->size()))
      std::copy(values->begin(), values->end(), static_cast<std::int32_t*>(data));
  }
}

}  // namespace kestruneui
