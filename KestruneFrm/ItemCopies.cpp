#include "ItemCopies.h"

#include "IKestruneRecordSet.h"
#include "platform/id_parameters.h"
#include "platform/variant.h"

namespace kestrunefrm {

CWorkerLease::CWorkerLease(IKestruneDataLayer* layer) : m_layer(layer) {
  if (m_layer && FAILED(m_layer->AcquireDataWorker(&m_worker))) m_worker = nullptr;
}

CWorkerLease::~CWorkerLease() {
  if (m_worker) m_layer->ReleaseDataWorker(&m_worker);
}

quor::RootPtr<IKestruneRecord> ReadItem(IKestruneDataWorker* worker, std::int64_t id, int query) {
  if (!worker) return nullptr;
  SAFEARRAY* parameters = IdParameters({&id, 1});
  if (!parameters) return nullptr;
  IKestruneRecordSet* set = nullptr;
  if (FAILED(worker->AcquireRecordSet(&set, query, nullptr, parameters)) || !set) return nullptr;
  quor::RootPtr<IKestruneRecord> copy;
  int count = 0;
  IKestruneRecord* found = nullptr;
  if (SUCCEEDED(set->GetCount(&count)) && count == 1 && SUCCEEDED(set->GetRecord(0, &found)) && found) {
    copy = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
    if (copy) copy->CopyFrom(found, 1);
  }
  worker->ReleaseRecordSet(&set);
  return copy;
}

CItemCopies::CItemCopies(IKestruneDataLayer* layer, std::span<const std::int64_t> ids) : m_worker(layer) {
  for (const std::int64_t id : ids) {
    if (auto copy = ReadItem(m_worker.get(), id)) m_records.push_back(std::move(copy));
  }
}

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
