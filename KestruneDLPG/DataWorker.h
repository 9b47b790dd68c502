#pragma once
// The data worker of the PostgreSQL store: one server connection, the fixed
// queries by QueryId with the record sets and single results it keeps until
// they are given back, and the record writes.
#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "IKestruneDataWorker.h"
#include "IKestruneRecordSet.h"
#include "LibraryConnection.h"
#include "PgQueries.h"
#include "PgSupport.h"
#include "WorkerCore.h"

namespace kestrunedlpg {

class CKestruneDataWorker : public IKestruneDataWorker, public CQuorObjectRoot {
public:
  CKestruneDataWorker();
  ~CKestruneDataWorker();
  CKestruneDataWorker(const CKestruneDataWorker&) = delete;
  CKestruneDataWorker& operator=(const CKestruneDataWorker&) = delete;

  HRESULT InsertRecords(IKestruneRecord** records, int count) override;
  HRESULT RemoveRecords(int recordType, const std::int64_t* ids, int count) override;
  HRESULT ModifyRecords(IKestruneRecord** records, int count) override;
  HRESULT AcquireRecordSet(IKestruneRecordSet** set, int queryId, const char* where,
                           SAFEARRAY* parameters) override;
  HRESULT ReleaseRecordSet(IKestruneRecordSet** set) override;
  HRESULT RefreshRecordSet(IKestruneRecordSet* set, const std::int64_t* ids, int count) override;
  HRESULT AcquireHelperResult(IKestruneRecord** record, int queryId, const char* where,
                              SAFEARRAY* parameters) override;
  HRESULT ReleaseHelperResult(IKestruneRecord** record) override;
  HRESULT Reserved() override;
  HRESULT Open(const char16_t* connection) override;
  HRESULT Close() override;
  HRESULT ExecuteRawSQL(const char* sql) override;
  HRESULT AttachConnection(void* connection) override;
  HRESULT BeginManagedTransaction() override;
  HRESULT EndManagedTransaction() override;
  HRESULT SetSuppressHistory(std::int32_t flags) override;
  HRESULT AbortManagedTransaction() override;

  // Open for the data layer: the worker's sessions come from the library's
  // connection, which also tells when they break and when the library is
  // back. A worker of a layer opened without a login runs its session
  // read-only and refuses every write.
  HRESULT OpenSession(std::shared_ptr<LibraryConnection> library);
  // Writes join the transaction already open on an attached connection;
  // its owner commits or rolls it back.
  void JoinOpenTransaction() { m_managedTransaction = true; }

private:
  // Before an operation: true when there is a session to work on. One from
  // before the library was lost is replaced; none is made while it is lost
  // or while a managed transaction is open (it ended with its session).
  bool Connected();
  // After an operation that failed: the connection error when the session
  // broke (the library is told), else `failure`.
  HRESULT Failure(HRESULT failure, bool connectionFailed = false);
  // The answer of a write that cannot reach the library: inside the managed
  // transaction it spoils the whole transaction.
  HRESULT Unreachable();

  // Queries (DataWorkerQuery.cpp). `first` asks for the first row only and
  // receives it; otherwise every row goes into `set`. S_OK also when the
  // server refused the statement; the connection error when it was lost.
  HRESULT Dispatch(int queryId, const char* where, SAFEARRAY* parameters, IKestruneRecordSet* set,
                   IKestruneRecord** first);
  HRESULT RunQuery(const QueryDefinition& query, const std::string& sql, const PgParams& params,
                   IKestruneRecordSet* set, IKestruneRecord** first);
  std::string CopiesWhere(int parameterCount);

  // Writes (DataWorkerWrite.cpp).
  bool BeginWrite();
  bool EndWrite(bool ok);
  bool WriteRecord(IKestruneRecord* record, bool insert);
  bool InsertItems(IKestruneRecord* const* items, int count);
  bool ModifyItem(IKestruneRecord* item);
  bool WriteAttachments(IKestruneRecord* item, std::int64_t itemId, std::string* diagnostic);
  bool InsertLoan(IKestruneRecord* loan);
  bool ModifyCollectionNotes(IKestruneRecord* record);
  bool RemoveOne(int recordType, const std::int64_t* ids, int count, std::string* diagnostic);

  std::shared_ptr<LibraryConnection> m_library;  // none for a worker opened or attached alone
  unsigned m_generation = 0;                      // the library's count when the session was made
  PGconn* m_connection = nullptr;
  PreparedStatements m_statements;  // the writes' statements on m_connection
  bool m_ownsConnection = false;
  bool m_readOnly = false;
  bool m_managedTransaction = false;
  bool m_managedFailed = false;  // a write inside the managed transaction failed
  kstorecore::WorkerCore m_core;
};

}  // namespace kestrunedlpg
