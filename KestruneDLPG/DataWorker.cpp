// Lifecycle, connection, raw SQL, and the record sets and helper results
// through the store core.
#include "DataWorker.h"

#include "RecordObjects.h"
#include "platform/diag.h"
#include "platform/text.h"

namespace kestrunedlpg {

CKestruneDataWorker::CKestruneDataWorker() : m_core({&NewRecord, &NewRecordSet}) {}

CKestruneDataWorker::~CKestruneDataWorker() { Close(); }

HRESULT CKestruneDataWorker::Open(const char16_t* connection) {
  Close();
  m_ownsConnection = true;
  m_readOnly = false;
  if (!connection) return E_FAIL;
  m_connection = Connect(plat::Utf16ToUtf8(connection));
  m_statements.Use(m_connection);
  return m_connection ? S_OK : E_FAIL;
}

// The read-only flag has to be read before the move empties the parameter. A null library ends in
// E_FAIL.
HRESULT CKestruneDataWorker::OpenSession(std::shared_ptr<LibraryConnection> library) {
  Close();
  m_ownsConnection = true;
  m_readOnly = library && library->ReadOnly();
  m_library = std::move(library);
  return m_library && Connected() ? S_OK : E_FAIL;
}

// Can be called repeatedly. Only an owned session is finished; a borrowed one is just forgotten,
// and the statement cache is detached so it keeps no pointer to it.
HRESULT CKestruneDataWorker::Close() {
  if (m_connection && m_ownsConnection) PQfinish(m_connection);
  m_connection = nullptr;
  m_statements.Use(nullptr);
  m_library.reset();
  return S_OK;
}

// Borrows the caller's session, which must stay open until this worker is closed or opened on
// another one.
HRESULT CKestruneDataWorker::AttachConnection(void* connection) {
  Close();
  m_ownsConnection = false;
  m_readOnly = false;
  m_connection = static_cast<PGconn*>(connection);
  m_statements.Use(m_connection);
  return S_OK;
}

// Makes the session usable before a statement runs, replacing it when it is broken or from an
// older generation. For example, a worker that connected at generation 3 opens a new session once
// the library is at 4.
bool CKestruneDataWorker::Connected() {
  if (!m_library) return true;  // alone, the worker has only the session it was given
  if (m_library->Lost()) return false;
  const unsigned generation = m_library->Generation();
  if (m_connection && m_generation == generation && PQstatus(m_connection) == CONNECTION_OK) return true;
  // A new session would not contain the work already done in the open transaction, so the worker
  // reports failure instead of switching.
  if (m_managedTransaction) return false;
  if (m_connection) PQfinish(m_connection);
  m_connection = m_library->Open();
  // Stores the number read before connecting. If the generation moves on meanwhile, the next call
  // sees a mismatch and connects again.
  m_generation = generation;
  // Prepared statements exist only within one server session, so the cache must follow the new
  // connection.
  m_statements.Use(m_connection);
  return m_connection != nullptr;
}

// Keeps the caller's error code unless the connection itself failed. In that case the shared
// library is told, since other workers and the data layer ask it through Lost().
HRESULT CKestruneDataWorker::Failure(HRESULT failure, bool connectionFailed) {
  if (!connectionFailed && !ConnectionFailed(m_connection, nullptr)) return failure;
  if (m_library) m_library->ReportLost();
  return KESTRUNE_E_CONNECTION_LOST;
}

HRESULT CKestruneDataWorker::Reserved() { return E_NOTIMPL; }
HRESULT CKestruneDataWorker::SetSuppressHistory(std::int32_t) { return E_NOTIMPL; }

HRESULT CKestruneDataWorker::ExecuteRawSQL(const char* sql) {
  if (!Connected()) return KESTRUNE_E_CONNECTION_LOST;
  std::string diagnostic;
  const PgResult result = Exec(m_connection, sql ? sql : "", &diagnostic);
  if (!StatusOk(result.get())) {
    DebugOutput("CKestruneDataWorker::ExecuteRawSQL failed: " + diagnostic + "\n");
    return Failure(E_FAIL, ConnectionFailed(m_connection, result.get()));
  }
  return S_OK;
}

HRESULT CKestruneDataWorker::AcquireRecordSet(IKestruneRecordSet** set, int queryId, const char* where,
                                              SAFEARRAY* parameters) {
  return m_core.AcquireRecordSet(set, queryId, where, parameters,
                                 [this](IKestruneRecordSet* into, int id, const char* text, SAFEARRAY* values) {
                                   // Dispatch fills either a set or a single first record; the
                                   // unused target is null. Here it is the set, in
                                   // AcquireHelperResult the record.
                                   return Dispatch(id, text, values, into, nullptr);
                                 });
}

HRESULT CKestruneDataWorker::ReleaseRecordSet(IKestruneRecordSet** set) { return m_core.ReleaseRecordSet(set); }

// Reruns the set's query through the core and merges the outcome. In the shared refresh cases, a
// set of A and B gains C when C was added, loses B when the removed B's id is passed, and null ids
// with a count of 2 give E_INVALIDARG.
HRESULT CKestruneDataWorker::RefreshRecordSet(IKestruneRecordSet* set, const std::int64_t* ids, int count) {
  return m_core.RefreshRecordSet(set, ids, count,
                                 [this](IKestruneRecordSet* into, int id, const char* text, SAFEARRAY* values) {
                                   return Dispatch(id, text, values, into, nullptr);
                                 });
}

HRESULT CKestruneDataWorker::AcquireHelperResult(IKestruneRecord** record, int queryId, const char* where,
                                                 SAFEARRAY* parameters) {
  return m_core.AcquireHelperResult(record, queryId, where, parameters,
                                    [this](int id, const char* text, SAFEARRAY* values, IKestruneRecord** first) {
                                      return Dispatch(id, text, values, nullptr, first);
                                    });
}

HRESULT CKestruneDataWorker::ReleaseHelperResult(IKestruneRecord** record) {
  return m_core.ReleaseHelperResult(record);
}

}  // namespace kestrunedlpg
