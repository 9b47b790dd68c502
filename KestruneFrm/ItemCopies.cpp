/*
 * Reads the records of the given ids through one leased worker, holds them for the caller to
 * change, and writes them in one batch through the same worker. With no worker or no records, both
 * writes do nothing.
 */
#include "ItemCopies.h"

namespace kestrunefrm {

CItemCopies::CItemCopies(IKestruneDataLayer* layer, std::span<const std::int64_t> ids) : m_worker(layer) {
  for (const std::int64_t id : ids) {
    if (auto copy = ReadItem(m_worker.get(), id)) m_records.push_back(std::move(copy));
  }
}

// These pointers are borrowed: m_records keeps ownership, so they are valid only while this object
// lives.
std::vector<IKestruneRecord*> CItemCopies::Pointers() const {
  std::vector<IKestruneRecord*> pointers;
  for (const auto& record : m_records) pointers.push_back(record.get());
  return pointers;
}

void CItemCopies::Modify() {
  if (!m_worker || m_records.empty()) return;
  std::vector<IKestruneRecord*> records = Pointers();
  m_worker.get()->ModifyRecords(records.data(), static_cast<int>(records.size()));
}

void CItemCopies::Insert() {
  if (!m_worker || m_records.empty()) return;
  std::vector<IKestruneRecord*> records = Pointers();
  m_worker.get()->InsertRecords(records.data(), static_cast<int>(records.size()));
}

}  // namespace kestrunefrm
