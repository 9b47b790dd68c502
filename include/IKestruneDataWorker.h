#pragma once
// A data worker: one connection to an open library, the fixed queries chosen
// by QueryId, the record sets and single results it keeps until they are
// given back, and the record writes.
#include <cstdint>

#include "QuorCom.h"
#include "platform/variant.h"

class IKestruneRecord;
class IKestruneRecordSet;

// Bit 0 of SetSuppressHistory's flags stops the undo-history feed.
constexpr std::int32_t SUPPRESS_HISTORY = 1;

// The answer of a worker whose connection to the library's server is lost:
// a query gives no record set (an empty one would read as "no items") and a
// write stored nothing.
constexpr HRESULT KESTRUNE_E_CONNECTION_LOST = static_cast<HRESULT>(0x80040208u);

class IKestruneDataWorker : public IRoot {
public:
  // Writes each record by its record type; new items get their KFIELD_ID.
  virtual HRESULT InsertRecords(IKestruneRecord** records, int count) = 0;
  // Deletes the records of `recordType` with the given ids; for categories a
  // null array with count 0 deletes every category.
  virtual HRESULT RemoveRecords(int recordType, const std::int64_t* ids, int count) = 0;
  virtual HRESULT ModifyRecords(IKestruneRecord** records, int count) = 0;

  // Runs query `queryId` into a new record set that the worker keeps until
  // ReleaseRecordSet; `where` (UTF-8, may be null) is appended to queries that
  // take one. `parameters` (SAFEARRAY of VARIANT, may be null) is taken over
  // and destroyed; one of another element type is refused with E_INVALIDARG
  // and left to the caller. A query the server cannot answer gives an empty
  // set, but a lost connection gives KESTRUNE_E_CONNECTION_LOST and no set.
  virtual HRESULT AcquireRecordSet(IKestruneRecordSet** set, int queryId, const char* where,
                                   SAFEARRAY* parameters) = 0;
  virtual HRESULT ReleaseRecordSet(IKestruneRecordSet** set) = 0;
  // Brings a set of this worker up to date after the items `ids` changed.
  virtual HRESULT RefreshRecordSet(IKestruneRecordSet* set, const std::int64_t* ids, int count) = 0;
  // As AcquireRecordSet, giving the first row only (null when there is none).
  virtual HRESULT AcquireHelperResult(IKestruneRecord** record, int queryId, const char* where,
                                      SAFEARRAY* parameters) = 0;
  virtual HRESULT ReleaseHelperResult(IKestruneRecord** record) = 0;
  // Keeps its slot; answers E_NOTIMPL.
  virtual HRESULT Reserved() = 0;

  virtual HRESULT Open(const char16_t* connection) = 0;
  virtual HRESULT Close() = 0;
  // Runs UTF-8 SQL text (one or more statements) unchanged.
  virtual HRESULT ExecuteRawSQL(const char* sql) = 0;
  // Works on an open engine connection (sqlite3* or PGconn*) without owning it.
  virtual HRESULT AttachConnection(void* connection) = 0;
  virtual HRESULT BeginManagedTransaction() = 0;
  virtual HRESULT EndManagedTransaction() = 0;
  virtual HRESULT SetSuppressHistory(std::int32_t flags) = 0;
  // Rolls the managed transaction back; E_FAIL when none is open.
  virtual HRESULT AbortManagedTransaction() = 0;

protected:
  ~IKestruneDataWorker() = default;
};
