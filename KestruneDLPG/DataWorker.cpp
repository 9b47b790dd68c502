// Lifecycle, connection, raw SQL, and the record sets and helper results
// through the store core.
#include "DataWorker.h"

#include "RecordObjects.h"
#include "platform/diag.h"
#include "platform/text.h"

namespace kestrunedlpg {

CKestruneDataWorker::CKestruneDataWorker() : m_core({&NewRecord, &NewRecordSet}) {}

CKestruneDataWorker::~CKestruneDataWorker() { Close(); }

HRESULT CKestruneDataWorker::Open(const char16_t* connection) { return OpenSession(connection, false); }

HRESULT CKestruneDataWorker::OpenSession(const char16_t* connection, bool readOnly) {
  Close();
  m_ownsConnection = true;
  if (!connection) return E_FAIL;
  m_connection = Connect(plat::Utf16ToUtf8(connection), readOnly);
  m_statements.Use(m_connection);
  m_readOnly = readOnly;
  return m_connection ? S_OK : E_FAIL;
}

HRESULT CKestruneDataWorker::Close() {
  if (m_connection && m_ownsConnection) PQfinish(m_connection);
  m_connection = nullptr;
  m_statements.Use(nullptr);
  return S_OK;
}

HRESULT CKestruneDataWorker::AttachConnection(void* connection) {
  Close();
  m_ownsConnection = false;
  m_readOnly = false;
  m_connection = static_cast<PGconn*>(connection);
  m_statements.Use(m_connection);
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
  return m_core.AcquireRecordSet(set, queryId, where, parameters,
                                 [this](IKestruneRecordSet* into, int id, const char* text, SAFEARRAY* values) {
                                   Dispatch(id, text, values, into, nullptr);
                                 });
}

HRESULT CKestruneDataWorker::ReleaseRecordSet(IKestruneRecordSet** set) { return m_core.ReleaseRecordSet(set); }

HRESULT CKestruneDataWorker::RefreshRecordSet(IKestruneRecordSet* set, const std::int64_t* ids, int count) {
  return m_core.RefreshRecordSet(set, ids, count,
                                 [this](IKestruneRecordSet* into, int id, const char* text, SAFEARRAY* values) {
                                   Dispatch(id, text, values, into, nullptr);
                                 });
}

HRESULT CKestruneDataWorker::AcquireHelperResult(IKestruneRecord** record, int queryId, const char* where,
                                                 SAFEARRAY* parameters) {
  return m_core.AcquireHelperResult(record, queryId, where, parameters,
                                    [this](int id, const char* text, SAFEARRAY* values) {
                                      IKestruneRecord* first = nullptr;
                                      Dispatch(id, text, values, nullptr, &first);
                                      return first;
                                    });
}

HRESULT CKestruneDataWorker::ReleaseHelperResult(IKestruneRecord** record) {
  return m_core.ReleaseHelperResult(record);
}

}  // namespace kestrunedlpg
