#pragma once
// The data worker of the PostgreSQL store: one server connection, the fixed
// queries by QueryId with the record sets and single results it keeps until
// they are given back, and the record writes.
#include <libpq-fe.h>

#include <cstdint>
#include <string>
#include <vector>

#include "IKestruneDataWorker.h"
#include "IKestruneRecordSet.h"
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

  // Open for the data layer: a worker of a layer opened without a login runs
  // its session read-only and refuses every write.
  HRESULT OpenSession(const char16_t* connection, bool readOnly);
  // Writes join the transaction already open on an attached connection;
  // its owner commits or rolls it back.
  void JoinOpenTransaction() { m_managedTransaction = true; }

private:
  // Queries (DataWorkerQuery.cpp). `first` asks for the first row only and
  // receives it; otherwise every row goes into `set`.
  void Dispatch(int queryId, const char* where, SAFEARRAY* parameters, IKestruneRecordSet* set,
                IKestruneRecord** first);
  void RunQuery(const QueryDefinition& query, const std::string& sql, const PgParams& params, IKestruneRecordSet* set,
                IKestruneRecord** first);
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

  PGconn* m_connection = nullptr;
  PreparedStatements m_statements;  // the writes' statements on m_connection
  bool m_ownsConnection = false;
  bool m_readOnly = false;
  bool m_managedTransaction = false;
  bool m_managedFailed = false;  // a write inside the managed transaction failed
  kstorecore::WorkerCore m_core;
};

}  // namespace kestrunedlpg
