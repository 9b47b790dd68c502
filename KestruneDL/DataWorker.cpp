// Lifecycle, connection and the lists of record sets and helper results.
#include "DataWorker.h"

#include "Record.h"
#include "RecordSet.h"
#include "SQLiteFunctions.h"
#include "TextSplit.h"
#include "platform/diag.h"

namespace kestrunedl {
namespace {

// A parameter array is usable when it holds VARIANTs (or is absent).
bool AcceptableParameters(SAFEARRAY* parameters) {
  VARTYPE type = VT_EMPTY;
  return !parameters || (SUCCEEDED(SafeArrayGetVartype(parameters, &type)) && type == VT_VARIANT);
}

}  // namespace

CKestruneDataWorker::CKestruneDataWorker() = default;

// Each entry left in the lists still holds a reference, released here along with the set's copy of
// its parameters. Callers must therefore not use such pointers once the worker is gone.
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
  for (IKestruneRecord* record : m_helperResults) {
    if (record) record->Release();
  }
}

// Drops the old connection first, so after a failure the worker has none. Close must run before
// m_ownsConnection changes: it reads the old flag, and with true already set it would close an
// attached connection that belongs to someone else.
HRESULT CKestruneDataWorker::Open(const char16_t* connection) {
  Close();
  m_ownsConnection = true;
  const LibraryLocation location = ParseLibraryLocation(connection);
  if (location.path.empty()) return E_FAIL;
  // A worker serves one thread at a time, so its connection needs no mutex.
  constexpr int kFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(location.enginePath.c_str(), &m_db, kFlags, nullptr) != SQLITE_OK) {
    // SQLite usually returns a handle even when opening fails, and it must be closed to free it.
    sqlite3_close(m_db);
    m_db = nullptr;
    return E_FAIL;
  }
  sqlite3_exec(m_db, "PRAGMA synchronous = OFF;", nullptr, nullptr, nullptr);
  // SQL functions belong to one connection, so AttachConnection registers them again.
  RegisterSQLiteFunctions(m_db);
  return S_OK;
}

// Closes only a connection that Open made; an attached one is just forgotten. Closing null does
// nothing, so repeated calls are fine.
HRESULT CKestruneDataWorker::Close() {
  if (m_ownsConnection) sqlite3_close(m_db);
  m_db = nullptr;
  return S_OK;
}

HRESULT CKestruneDataWorker::AttachConnection(void* connection) {
  Close();
  m_ownsConnection = false;
  m_db = static_cast<sqlite3*>(connection);
  if (m_db) RegisterSQLiteFunctions(m_db);
  return S_OK;
}

HRESULT CKestruneDataWorker::Reserved() { return E_NOTIMPL; }

// S_OK means that a set was handed out; the outcome of the query is not reported here. The list
// keeps the reference, so the caller gives the set back through ReleaseRecordSet.
HRESULT CKestruneDataWorker::AcquireRecordSet(IKestruneRecordSet** set, int queryId, const char* where,
                                              SAFEARRAY* parameters) {
  if (!set) return E_FAIL;
  if (!AcceptableParameters(parameters)) return E_INVALIDARG;
  plat::SafeArrayHolder taken(parameters);
  SAFEARRAY* copy = nullptr;
  // The entry gets its own copy, which lives until the set is released, while the original goes to
  // the holder.
  if (parameters) SafeArrayCopy(parameters, &copy);
  CritSecLock lock(m_lock);
  auto* created = static_cast<IKestruneRecordSet*>(QuorNewObject<CKestruneRecordSet, IKestruneRecordSet>());
  m_sets.push_back({created, queryId, where ? where : "", copy});
  RunQueryInto(created, queryId, where, parameters);
  *set = created;
  return S_OK;
}

// S_OK with a null record means that the query found no row, so callers must test the pointer.
HRESULT CKestruneDataWorker::AcquireHelperResult(IKestruneRecord** record, int queryId, const char* where,
                                                 SAFEARRAY* parameters) {
  if (!record) return E_FAIL;
  if (!AcceptableParameters(parameters)) return E_INVALIDARG;
  plat::SafeArrayHolder taken(parameters);
  CritSecLock lock(m_lock);
  IKestruneRecord* first = RunQueryFirst(queryId, where, parameters);
  // A query without rows keeps no entry: there is nothing to give back.
  if (first) m_helperResults.push_back(first);
  *record = first;
  return S_OK;
}

// The result points into m_sets and is valid only until that list changes. Null never matches.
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
  // The pointer difference is the index: for the third entry it is 2. Erasing comes last because
  // entry refers to this storage.
  m_sets.erase(m_sets.begin() + (entry - m_sets.data()));
  *set = nullptr;
  return S_OK;
}

HRESULT CKestruneDataWorker::ReleaseHelperResult(IKestruneRecord** record) {
  if (!record || !*record) return E_FAIL;
  for (auto it = m_helperResults.begin(); it != m_helperResults.end(); ++it) {
    if (*it != *record) continue;
    (*it)->Release();
    // Erasing invalidates the iterator, so the loop is left at once.
    m_helperResults.erase(it);
    *record = nullptr;
    return S_OK;
  }
  return E_FAIL;
}

}  // namespace kestrunedl
