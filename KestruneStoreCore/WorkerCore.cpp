#include "WorkerCore.h"

#include <algorithm>
#include <set>

#include "SingleParameter.h"
#include "StoreQuery.h"
#include "platform/diag.h"

namespace kstorecore {
namespace {

// A parameter array is usable when it holds VARIANTs (or is absent).
bool AcceptableParameters(SAFEARRAY* parameters) {
  VARTYPE type = VT_EMPTY;
  return !parameters || (SUCCEEDED(SafeArrayGetVartype(parameters, &type)) && type == VT_VARIANT);
}

bool ItemId(IKestruneRecord* record, std::int64_t* id) { return record && SUCCEEDED(record->GetInt64(KFIELD_ID, id)); }

// The item ids of the records of `set`.
std::set<std::int64_t> ItemIds(IKestruneRecordSet* set) {
  std::set<std::int64_t> ids;
  int count = 0;
  set->GetCount(&count);
  for (int i = 0; i < count; ++i) {
    IKestruneRecord* record = nullptr;
    std::int64_t id = 0;
    if (SUCCEEDED(set->GetRecord(i, &record)) && ItemId(record, &id)) ids.insert(id);
  }
  return ids;
}

}  // namespace

WorkerCore::~WorkerCore() {
  if (!sets_.empty()) {
    plat::DebugPrint(u"Warning: CKestruneDataWorker destructing, there are still %d unreleased recordsets\n",
                     static_cast<int>(sets_.size()));
  }
  if (!helperResults_.empty()) {
    plat::DebugPrint(u"Warning: CKestruneDataWorker destructing, there are still %d unreleased records\n",
                     static_cast<int>(helperResults_.size()));
  }
  for (SetEntry& entry : sets_) {
    entry.set->Release();
    if (entry.parameters) SafeArrayDestroy(entry.parameters);
  }
  for (IKestruneRecord* record : helperResults_) record->Release();
}

HRESULT WorkerCore::AcquireRecordSet(IKestruneRecordSet** set, int queryId, const char* where, SAFEARRAY* parameters,
                                     const RunInto& run) {
  if (!set) return E_FAIL;
  if (!AcceptableParameters(parameters)) return E_INVALIDARG;
  plat::SafeArrayHolder taken(parameters);
  CritSecLock lock(lock_);
  IKestruneRecordSet* created = factory_.newRecordSet();
  if (!created) return E_FAIL;
  SAFEARRAY* copy = nullptr;
  if (parameters) SafeArrayCopy(parameters, &copy);
  if (const HRESULT hr = run(created, queryId, where, parameters); FAILED(hr)) {
    created->Release();
    if (copy) SafeArrayDestroy(copy);
    return hr;
  }
  sets_.push_back({created, queryId, where ? where : "", copy});
  *set = created;
  return S_OK;
}

HRESULT WorkerCore::AcquireHelperResult(IKestruneRecord** record, int queryId, const char* where,
                                        SAFEARRAY* parameters, const RunFirst& run) {
  if (!record) return E_FAIL;
  if (!AcceptableParameters(parameters)) return E_INVALIDARG;
  plat::SafeArrayHolder taken(parameters);
  CritSecLock lock(lock_);
  IKestruneRecord* first = nullptr;
  if (const HRESULT hr = run(queryId, where, parameters, &first); FAILED(hr)) {
    if (first) first->Release();
    return hr;
  }
  // A query without rows keeps no entry: there is nothing to give back.
  if (first) helperResults_.push_back(first);
  *record = first;
  return S_OK;
}

WorkerCore::SetEntry* WorkerCore::FindSet(IKestruneRecordSet* set) {
  for (SetEntry& entry : sets_) {
    if (set && entry.set == set) return &entry;
  }
  return nullptr;
}

HRESULT WorkerCore::ReleaseRecordSet(IKestruneRecordSet** set) {
  if (!set) return E_FAIL;
  CritSecLock lock(lock_);
  SetEntry* entry = FindSet(*set);
  if (!entry) return E_FAIL;
  entry->set->Release();
  if (entry->parameters) SafeArrayDestroy(entry->parameters);
  sets_.erase(sets_.begin() + (entry - sets_.data()));
  *set = nullptr;
  return S_OK;
}

HRESULT WorkerCore::ReleaseHelperResult(IKestruneRecord** record) {
  if (!record || !*record) return E_FAIL;
  CritSecLock lock(lock_);
  const auto found = std::find(helperResults_.begin(), helperResults_.end(), *record);
  if (found == helperResults_.end()) return E_FAIL;
  (*found)->Release();
  helperResults_.erase(found);
  *record = nullptr;
  return S_OK;
}

HRESULT WorkerCore::RefreshRecordSet(IKestruneRecordSet* set, const std::int64_t* ids, int count,
                                     const RunInto& run) {
  // Changed ids are optional, but a count promises them.
  if (!ids && count > 0) return E_INVALIDARG;
  CritSecLock lock(lock_);
  SetEntry* entry = FindSet(set);
  int idQuery = 0, itemQuery = 0;
  if (!entry || !RefreshQueries(entry->queryId, &idQuery, &itemQuery)) return E_FAIL;

  IKestruneRecordSet* scratch = factory_.newRecordSet();
  if (!scratch) return E_FAIL;
  // The set stays as it was when its items cannot be listed.
  if (const HRESULT hr = run(scratch, idQuery, entry->where.c_str(), entry->parameters); FAILED(hr)) {
    scratch->Release();
    return hr;
  }
  int newType = RECORD_TYPE_NONE;
  scratch->GetType(&newType);
  const std::set<std::int64_t> listed = ItemIds(scratch);

  // Records whose items left the query go; the others keep their places.
  std::set<std::int64_t> kept;
  int setCount = 0;
  set->GetCount(&setCount);
  for (int i = 0; i < setCount;) {
    IKestruneRecord* record = nullptr;
    std::int64_t id = 0;
    set->GetRecord(i, &record);
    if (ItemId(record, &id) && !listed.count(id)) {
      set->RemoveRecord(i);
      --setCount;
      continue;
    }
    if (ItemId(record, &id)) kept.insert(id);
    ++i;
  }

  // New items follow in ascending id order; a set that held no row yet takes
  // the type of the new records, or it could not hold them.
  std::set<std::int64_t> changed(ids, ids + (ids ? std::max(count, 0) : 0));
  int setType = RECORD_TYPE_NONE;
  set->GetType(&setType);
  if (setType == RECORD_TYPE_NONE && setCount == 0) set->SetType(newType);
  for (const std::int64_t id : listed) {
    if (kept.count(id)) continue;
    changed.insert(id);
    IKestruneRecord* added = factory_.newRecord();
    if (!added) continue;
    added->SetType(newType);
    added->SetInt64(KFIELD_ID, id);
    set->AppendRecord(added, 0);
    added->Release();  // the set holds the one reference
  }

  // Changed and new records are read again whole; a lost connection ends the
  // refresh, the records not read again keeping what they held.
  HRESULT answer = S_OK;
  if (itemQuery >= 0) {
    set->GetCount(&setCount);
    for (int i = 0; i < setCount; ++i) {
      IKestruneRecord* record = nullptr;
      std::int64_t id = 0;
      if (FAILED(set->GetRecord(i, &record)) || !ItemId(record, &id) || !changed.count(id)) continue;
      scratch->Clear();
      SAFEARRAY* one = SingleParameter(VT_I8, id);
      answer = run(scratch, itemQuery, nullptr, one);
      SafeArrayDestroy(one);
      if (FAILED(answer)) break;
      int found = 0;
      IKestruneRecord* fresh = nullptr;
      if (SUCCEEDED(scratch->GetCount(&found)) && found == 1 && SUCCEEDED(scratch->GetRecord(0, &fresh))) {
        record->CopyFrom(fresh, 1);
      }
    }
  }
  scratch->Release();
  return answer;
}

}  // namespace kstorecore
