// Lifecycle, connection, and the record sets and helper results through the
// store core.
#include "DataWorker.h"

#include "LibraryLocation.h"
#include "Record.h"
#include "RecordSet.h"
#include "SQLiteFunctions.h"
#include "platform/diag.h"

namespace kestrunedl {

// The lambda turns NewRecord's result into an IKestruneRecord pointer and leaves out the arena
// arguments that ReadRow passes.
CKestruneDataWorker::CKestruneDataWorker()
    : m_core({[]() -> IKestruneRecord* { return NewRecord(); }, &NewRecordSet}) {}

CKestruneDataWorker::~CKestruneDataWorker() { Close(); }

HRESULT CKestruneDataWorker::Open(const char16_t* connection) {
  // Close reads m_ownsConnection to decide about the old connection, so the flag may change only
  // afterwards. Set earlier, it would close a handle that AttachConnection had been lent.
  Close();
  m_ownsConnection = true;
  const LibraryLocation location = ParseLibraryLocation(connection);
  if (location.path.empty()) return E_FAIL;
  // A worker serves one thread at a time, so its connection needs no mutex.
  constexpr int kFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(location.enginePath.c_str(), &m_db, kFlags, nullptr) != SQLITE_OK) {
    sqlite3_close(m_db);
    m_db = nullptr;
    return E_FAIL;
  }
  // The engine no longer waits for the disk at each write. The setting belongs to the connection,
  // so every open makes it again; if it fails, the open still succeeds.
  sqlite3_exec(m_db, "PRAGMA synchronous = OFF;", nullptr, nullptr, nullptr);
  RegisterSQLiteFunctions(m_db);
  return S_OK;
}

HRESULT CKestruneDataWorker::Close() {
  // An attached connection is let go but not closed. The pointer is null afterwards, so a second
  // Close does nothing.
  if (m_ownsConnection) sqlite3_close(m_db);
  m_db = nullptr;
  return S_OK;
}

HRESULT CKestruneDataWorker::AttachConnection(void* connection) {
  Close();
  m_ownsConnection = false;
  m_db = static_cast<sqlite3*>(connection);
  // Registered functions belong to one connection, so an attached one needs them as well.
  if (m_db) RegisterSQLiteFunctions(m_db);
  return S_OK;
}

HRESULT CKestruneDataWorker::Reserved() { return E_NOTIMPL; }

HRESULT CKestruneDataWorker::AcquireRecordSet(IKestruneRecordSet** set, int queryId, const char* where,
                                              SAFEARRAY* parameters) {
  // RunQuery sends engine errors to the debug output alone, so after an error the set holds the
  // rows read until then and the callback still answers S_OK.
  return m_core.AcquireRecordSet(set, queryId, where, parameters,
                                 [this](IKestruneRecordSet* into, int id, const char* text, SAFEARRAY* values) {
                                   RunQueryInto(into, id, text, values);
                                   return S_OK;  // a file has no connection to lose
                                 });
}

HRESULT CKestruneDataWorker::ReleaseRecordSet(IKestruneRecordSet** set) { return m_core.ReleaseRecordSet(set); }

HRESULT CKestruneDataWorker::RefreshRecordSet(IKestruneRecordSet* set, const std::int64_t* ids, int count) {
  return m_core.RefreshRecordSet(set, ids, count,
                                 [this](IKestruneRecordSet* into, int id, const char* text, SAFEARRAY* values) {
                                   RunQueryInto(into, id, text, values);
                                   return S_OK;  // a file has no connection to lose
                                 });
}

HRESULT CKestruneDataWorker::AcquireHelperResult(IKestruneRecord** record, int queryId, const char* where,
                                                 SAFEARRAY* parameters) {
  // A null in first means that the query gave no row; otherwise the reference returned by
  // RunQueryFirst goes to the core.
  return m_core.AcquireHelperResult(record, queryId, where, parameters,
                                    [this](int id, const char* text, SAFEARRAY* values, IKestruneRecord** first) {
                                      *first = RunQueryFirst(id, text, values);
                                      return S_OK;
                                    });
}

HRESULT CKestruneDataWorker::ReleaseHelperResult(IKestruneRecord** record) {
  return m_core.ReleaseHelperResult(record);
}

}  // namespace kestrunedl
