/*
 * Keeps records in order of appending and accepts only those whose type equals the set's own. The
 * type therefore has to be set before the first append, and again after Clear, which resets it.
 * Records leave the list under the lock but are released after it, so their destruction does not
 * hold up other threads.
 */
#include "RecordSet.h"

#include "Record.h"
#include "platform/diag.h"

namespace kestrunedl {

CKestruneRecordSet::~CKestruneRecordSet() {
  for (IKestruneRecord* record : m_records) record->Release();
}

HRESULT CKestruneRecordSet::SetType(int type) {
  m_type = type;
  return S_OK;
}

HRESULT CKestruneRecordSet::GetType(int* type) {
  if (!type) return E_FAIL;
  *type = m_type;
  return S_OK;
}

HRESULT CKestruneRecordSet::AppendRecord(IKestruneRecord* record, int copy) {
  int type = RECORD_TYPE_NONE;
  if (!record || FAILED(record->GetType(&type)) || type != m_type) {
    OutputDebugStringW(u"Warning: CKestruneRecordSet::AppendRecord record type mismatch.\n");
    return E_FAIL;
  }
  IKestruneRecord* element = record;
  // A copy's first reference becomes the set's own. Without copying, the set shares the caller's
  // record and later changes to it show here.
  if (copy) {
    element = static_cast<IKestruneRecord*>(QuorNewObject<CKestruneRecord, IKestruneRecord>());
    element->CopyFrom(record, 1);
  } else {
    element->AddRef();
  }
  std::lock_guard guard(m_lock);
  m_records.push_back(element);
  return S_OK;
}

HRESULT CKestruneRecordSet::Clear() {
  m_type = RECORD_TYPE_NONE;
  std::vector<IKestruneRecord*> released;
  {
    std::lock_guard guard(m_lock);
    released.swap(m_records);
  }
  for (IKestruneRecord* record : released) record->Release();
  return S_OK;
}

HRESULT CKestruneRecordSet::GetCount(int* count) {
  if (!count) return E_FAIL;
  std::lock_guard guard(m_lock);
  *count = static_cast<int>(m_records.size());
  return S_OK;
}

// No reference is added: the caller must not release the record, and may use it only while the set
// or someone else holds it.
HRESULT CKestruneRecordSet::GetRecord(int index, IKestruneRecord** record) {
  std::lock_guard guard(m_lock);
  if (!record || index < 0 || index >= static_cast<int>(m_records.size())) return E_FAIL;
  *record = m_records[static_cast<std::size_t>(index)];
  return S_OK;
}

HRESULT CKestruneRecordSet::CopyFrom(IKestruneRecordSet* source) {
  // Copying a set onto itself would clear what is to be copied.
  if (source == this) return S_OK;
  Clear();
  int type = RECORD_TYPE_NONE;
  if (!source || FAILED(source->GetType(&type))) return S_OK;
  // Must precede the appends, since Clear has reset the type and AppendRecord would refuse each
  // typed record.
  SetType(type);
  int count = 0;
  source->GetCount(&count);
  for (int i = 0; i < count; ++i) {
    IKestruneRecord* record = nullptr;
    if (SUCCEEDED(source->GetRecord(i, &record))) AppendRecord(record, 1);
  }
  return S_OK;
}

// Later records move down by one: after removing index 1 of three, the former index 2 is read at
// 1.
HRESULT CKestruneRecordSet::RemoveRecord(int index) {
  IKestruneRecord* removed = nullptr;
  {
    std::lock_guard guard(m_lock);
    if (index < 0 || index >= static_cast<int>(m_records.size())) return E_FAIL;
    removed = m_records[static_cast<std::size_t>(index)];
    m_records.erase(m_records.begin() + index);
  }
  removed->Release();
  return S_OK;
}

IKestruneRecordSet* NewRecordSet() {
  return static_cast<IKestruneRecordSet*>(QuorNewObject<CKestruneRecordSet, IKestruneRecordSet>());
}

}  // namespace kestrunedl
