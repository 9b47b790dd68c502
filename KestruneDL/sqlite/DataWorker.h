#pragma once
// The data worker of the SQLite store: one engine connection, the fixed
// queries by QueryId with the record sets and single results it keeps until
// they are given back, and the record writes.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "IKestruneDataWorker.h"
#include "IKestruneRecordSet.h"
#include "Record.h"
#include "SQLiteCalls.h"
#include "SQLiteQueries.h"
#include "WorkerCore.h"

namespace kestrunedl {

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

private:
  // Queries (DataWorkerQuery.cpp).
  // Runs a query; each row becomes a record passed to `take`, which answers
  // false to stop.
  template <class Take>
  void RunQuery(int queryId, const char* where, SAFEARRAY* parameters, Take take);
  void RunQueryInto(IKestruneRecordSet* set, int queryId, const char* where, SAFEARRAY* parameters);
  IKestruneRecord* RunQueryFirst(int queryId, const char* where, SAFEARRAY* parameters);
  // The record of the statement's current row, made in `arena`.
  CKestruneRecord* ReadRow(sqlite3_stmt* statement, const QueryDefinition& query, RowArena& arena);

  // Writes (DataWorkerWrite.cpp).
  // True (and reported) when a managed transaction has failed: its later
  // writes touch nothing.
  bool WriteRefused(const char* operation);
  // Begins the write's own transaction unless a managed one is open.
  bool BeginWrite(SQLiteCalls& calls, const char* name);
  HRESULT EndWrite(SQLiteCalls& calls, bool began, const char* name, const char* operation);
  // Rolls back the open transaction unless the engine already did.
  void RollBack(const char* name);
  bool InsertItem(SQLiteCalls& calls, IKestruneRecord* item);
  void ModifyItem(SQLiteCalls& calls, IKestruneRecord* item);
  void WriteAttachments(SQLiteCalls& calls, IKestruneRecord* item, std::int64_t itemId);
  void FeedHistory(IKestruneRecord** records, int count, std::int32_t kind);
  void RecordRemovalHistory(int recordType, const std::int64_t* ids, int count);

  sqlite3* m_db = nullptr;
  bool m_ownsConnection = false;
  bool m_managedTransaction = false;
  bool m_managedFailed = false;  // a write inside the managed transaction failed
  bool m_historySuppressed = false;
  kstorecore::WorkerCore m_core;
};

}  // namespace kestrunedl
