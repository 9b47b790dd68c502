// Lifecycle, connection, the lists of record sets and helper results, and
// the refresh of a set.
#include "DataWorker.h"

#include <algorithm>
#include <set>

#include "KestruneQueryIds.h"
#include "RecordObjects.h"
#include "SingleParameter.h"
#include "platform/diag.h"
#include "platform/text.h"

namespace kestrunedlpg {
namespace {

// A parameter array is usable when it holds VARIANTs (or is absent).
bool AcceptableParameters(SAFEARRAY* parameters) {
  VARTYPE type = VT_EMPTY;
  return !parameters || (SUCCEEDED(SafeArrayGetVartype(parameters, &type)) && type == VT_VARIANT);
}

// The id query and the single-item query that bring a set up to date.
bool RefreshQueries(int queryId, int* idQuery, int* itemQuery) {
  switch (queryId) {
    case QUERY_CATEGORY_ITEM_IDS: *idQuery = QUERY_CATEGORY_ITEM_IDS; *itemQuery = -1; return true;
    case QUERY_CATEGORY_ITEMS:
    case QUERY_CATEGORY_ITEMS_ATTINFO: *idQuery = QUERY_CATEGORY_ITEM_IDS; *itemQuery = QUERY_ITEM_ATTINFO; return true;
    case QUERY_CATEGORY_ITEMS_PICTURES: *idQuery = QUERY_CATEGORY_ITEM_IDS; *itemQuery = QUERY_ITEM_PICTURES; return true;
    case QUERY_CATEGORY_ITEMS_ATTACHMENTS: *idQuery = QUERY_CATEGORY_ITEM_IDS; *itemQuery = QUERY_ITEM_ATTACHMENTS; return true;
    case QUERY_ITEM_IDS_WHERE: *idQuery = QUERY_ITEM_IDS_WHERE; *itemQuery = -1; return true;
    case QUERY_ITEMS_WHERE:
    case QUERY_ITEMS_ATTINFO_WHERE: *idQuery = QUERY_ITEM_IDS_WHERE; *itemQuery = QUERY_ITEM_ATTINFO; return true;
    case QUERY_ITEMS_PICTURES_WHERE: *idQuery = QUERY_ITEM_IDS_WHERE; *itemQuery = QUERY_ITEM_PICTURES; return true;
    case QUERY_ITEMS_ATTACHMENTS_WHERE: *idQuery = QUERY_ITEM_IDS_WHERE; *itemQuery = QUERY_ITEM_ATTACHMENTS; return true;
    default: return false;
  }
}

bool ItemId(IKestruneRecord* record, std::int64_t* id) { return record && SUCCEEDED(record->GetInt64(KFIELD_ID, id)); }

}  // namespace

CKestruneDataWorker::CKestruneDataWorker() = default;

CKestruneDataWorker::~CKestruneDataWorker() {
  if (!m_sets.empty()) {
    plat::DebugPrint(u"Warning: CKestruneDataWorker destructing, there are still %d unreleased recordsets\n",
                     static_cast<int>(m_sets.size()));
  }
  if (!m_helperResults.empty()) {
    plat::DebugPrint(u"Warning: CKestruneDataWorker destructing, there are still %d unreleased records\n",
                     static_cast<int>(m_helperResults.size()));
  }
  Close();
  for (SetEntry& entry : m_sets) {
    entry.set->Release();
    if (entry.parameters) SafeArrayDestroy(entry.parameters);
  }
  for (IKestruneRecord* record : m_helperResults) record->Release();
}

HRESULT CKestruneDataWorker::Open(const char16_t* connection) { return OpenSession(connection, false); }

HRESULT CKestruneDataWorker::OpenSession(const char16_t* connection, bool readOnly) {
  Close();
  m_ownsConnection = true;
  if (!connection) return E_FAIL;
  m_connection = Connect(plat::Utf16ToUtf8(connection), readOnly);
  m_readOnly = readOnly;
  return m_connection ? S_OK : E_FAIL;
}

HRESULT CKestruneDataWorker::Close() {
  if (m_connection && m_ownsConnection) PQfinish(m_connection);
  m_connection = nullptr;
  return S_OK;
}

HRESULT CKestruneDataWorker::AttachConnection(void* connection) {
  Close();
  m_ownsConnection = false;
  m_readOnly = false;
  m_connection = static_cast<PGconn*>(connection);
  return S_OK;
}

HRESULT CKestruneDataWorker::Reserved() { return E_NOTIMPL; }
HRESULT CKestruneDataWorker::SetSuppressHistory(std::int32_t) { return E_NOTIMPL; }

HRESULT CKestruneDataWorker::ExecuteRawSQL(const char* sql) {
  std::string diagnostic;
  const PgResult result = Exec(m_connection, sql ? sql : "", &diagnostic);
  if (!StatusOk(result.get())) {
    DebugOutput("CKestruneDataWorker::ExecuteRawSQL failed: " + diagnostic + "\n");
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CKestruneDataWorker::AcquireRecordSet(IKestruneRecordSet** set, int queryId, const char* where,
                                              SAFEARRAY* parameters) {
  if (!set) return E_FAIL;
  if (!AcceptableParameters(parameters)) return E_INVALIDARG;
  plat::SafeArrayHolder taken(parameters);
  CritSecLock lock(m_lock);
  IKestruneRecordSet* created = NewRecordSet();
  if (!created) return E_FAIL;
  SAFEARRAY* copy = nullptr;
  if (parameters) SafeArrayCopy(parameters, &copy);
  m_sets.push_back({created, queryId, where ? where : "", copy});
  Dispatch(queryId, where, parameters, created, nullptr);
  *set = created;
  return S_OK;
}

HRESULT CKestruneDataWorker::AcquireHelperResult(IKestruneRecord** record, int queryId, const char* where,
                                                 SAFEARRAY* parameters) {
  if (!record) return E_FAIL;
  if (!AcceptableParameters(parameters)) return E_INVALIDARG;
  plat::SafeArrayHolder taken(parameters);
  CritSecLock lock(m_lock);
  IKestruneRecord* first = nullptr;
  Dispatch(queryId, where, parameters, nullptr, &first);
  if (first) m_helperResults.push_back(first);
  *record = first;
  return S_OK;
}

CKestruneDataWorker::SetEntry* CKestruneDataWorker::FindSet(IKestruneRecordSet* set) {
  for (SetEntry& entry : m_sets) {
    if (set && entry.set == set) return &entry;
  }
  return nullptr;
}

HRESULT CKestruneDataWorker::ReleaseRecordSet(IKestruneRecordSet** set) {
  SetEntry* entry = set ? FindSet(*set) : nullptr;
  if (!entry) return E_FAIL;
  entry->set->Release();
  if (entry->parameters) SafeArrayDestroy(entry->parameters);
  m_sets.erase(m_sets.begin() + (entry - m_sets.data()));
  *set = nullptr;
  return S_OK;
}

HRESULT CKestruneDataWorker::ReleaseHelperResult(IKestruneRecord** record) {
  if (!record || !*record) return E_FAIL;
  for (auto it = m_helperResults.begin(); it != m_helperResults.end(); ++it) {
    if (*it != *record) continue;
    (*it)->Release();
    m_helperResults.erase(it);
    *record = nullptr;
    return S_OK;
  }
  return E_FAIL;
}

HRESULT CKestruneDataWorker::RefreshRecordSet(IKestruneRecordSet* set, const std::int64_t* ids, int count) {
  SetEntry* entry = FindSet(set);
  int idQuery = 0, itemQuery = 0;
  if (!entry || !RefreshQueries(entry->queryId, &idQuery, &itemQuery)) return E_FAIL;

  IKestruneRecordSet* scratch = NewRecordSet();
  if (!scratch) return E_FAIL;
  SAFEARRAY* parameters = nullptr;
  if (entry->parameters) SafeArrayCopy(entry->parameters, &parameters);
  Dispatch(idQuery, entry->where.c_str(), parameters, scratch, nullptr);
  if (parameters) SafeArrayDestroy(parameters);
  int newType = RECORD_TYPE_NONE, found = 0;
  scratch->GetType(&newType);
  scratch->GetCount(&found);
  std::set<std::int64_t> present;
  for (int i = 0; i < found; ++i) {
    IKestruneRecord* record = nullptr;
    std::int64_t id = 0;
    if (SUCCEEDED(scratch->GetRecord(i, &record)) && ItemId(record, &id)) present.insert(id);
  }

  // Records whose items left the query go; the others keep their places.
  std::set<std::int64_t> kept;
  int setCount = 0;
  set->GetCount(&setCount);
  for (int i = 0; i < setCount;) {
    IKestruneRecord* record = nullptr;
    std::int64_t id = 0;
    set->GetRecord(i, &record);
    if (ItemId(record, &id) && !present.count(id)) {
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
  for (const std::int64_t id : present) {
    if (kept.count(id)) continue;
    changed.insert(id);
    IKestruneRecord* added = NewRecord();
    added->SetType(newType);
    added->SetInt64(KFIELD_ID, id);
    set->AppendRecord(added, 0);
    added->Release();  // the set holds the one reference
  }

  if (itemQuery >= 0) {
    set->GetCount(&setCount);
    for (int i = 0; i < setCount; ++i) {
      IKestruneRecord* record = nullptr;
      std::int64_t id = 0;
      if (FAILED(set->GetRecord(i, &record)) || !ItemId(record, &id) || !changed.count(id)) continue;
      scratch->Clear();
      SAFEARRAY* one = SingleParameter(VT_I8, id);
      Dispatch(itemQuery, nullptr, one, scratch, nullptr);
      SafeArrayDestroy(one);
      IKestruneRecord* fresh = nullptr;
      if (SUCCEEDED(scratch->GetCount(&found)) && found == 1 && SUCCEEDED(scratch->GetRecord(0, &fresh)))
        record->CopyFrom(fresh, 1);
    }
  }
  scratch->Release();
  return S_OK;
}

}  // namespace kestrunedlpg
