#pragma once
// Shared set-up of the view controller tests: a temp home with the real
// options store and resource library, hand-made records of the record model,
// a recording data worker that answers queries from prepared rows, and a
// recording SQL builder that writes its arguments into the WHERE text.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <mutex>
#include <string>
#include <vector>

#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneInfo.h"
#include "IKestruneRecordSet.h"
#include "IKestruneSQL.h"
#include "QuorPtr.h"
#include "platform/testing/temp_folder.h"

namespace uictest {

using quor::RootPtr;

// The process-wide options store in a temp home; the resource library loaded.
IKestruneInfo* Options();
int& IntOption(InfoIntOption id);
// Puts the integer options the controllers read back to their defaults.
void ResetOptions();

// A record of the record model with the given type.
quor::RootPtr<IKestruneRecord> NewRecord(int type = RECORD_TYPE_ITEM);

// Field values for hand-made records.
struct Value {
  FieldId field;
  enum Kind { Int, Int64, Double, Text, Blob } kind;
  std::int64_t integer = 0;
  double real = 0;
  std::u16string text;
  std::vector<int> blob;
};
Value I(FieldId field, std::int64_t value);
Value L(FieldId field, std::int64_t value);
Value D(FieldId field, double value);
Value T(FieldId field, std::u16string text);
Value B(FieldId field, std::vector<int> ints);
using Row = std::vector<Value>;
quor::RootPtr<IKestruneRecord> MakeRecord(const Row& row, int type = RECORD_TYPE_ITEM);

// One AcquireRecordSet call as the recording worker saw it.
struct QueryCall {
  int queryId = -1;
  std::string where;  // empty for none
  std::vector<std::u16string> parameters;  // as DescribeParameters gives them
};

// A data worker that answers each query id from prepared rows and records
// every call. Set sets are real record sets of the record model.
class RecordingWorker : public IKestruneDataWorker {
public:
  RecordingWorker();
  ~RecordingWorker();

  void SetRows(int queryId, std::vector<Row> rows, int type = RECORD_TYPE_ITEM);
  void FailQuery(int queryId) { m_failing.insert(queryId); }
  std::vector<QueryCall> Calls();
  std::vector<std::vector<std::int64_t>> Refreshes();
  int OpenSets();
  // Blocks AcquireRecordSet until Unhold(); counts the calls that wait.
  void Hold();
  void Unhold();
  void WaitForHeldCall();

  // Each write: "insert", "modify" or "remove", with copies of the records
  // or the removed ids.
  struct Write {
    std::string op;
    std::vector<quor::RootPtr<IKestruneRecord>> records;
    std::vector<std::int64_t> ids;
  };
  std::vector<Write> writes;

  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT InsertRecords(IKestruneRecord** records, int count) override;
  HRESULT RemoveRecords(int recordType, const std::int64_t* ids, int count) override;
  HRESULT ModifyRecords(IKestruneRecord** records, int count) override;
  HRESULT AcquireRecordSet(IKestruneRecordSet** set, int queryId, const char* where, SAFEARRAY* parameters) override;
  HRESULT ReleaseRecordSet(IKestruneRecordSet** set) override;
  HRESULT RefreshRecordSet(IKestruneRecordSet* set, const std::int64_t* ids, int count) override;
  HRESULT AcquireHelperResult(IKestruneRecord**, int, const char*, SAFEARRAY*) override { return E_NOTIMPL; }
  HRESULT ReleaseHelperResult(IKestruneRecord**) override { return E_NOTIMPL; }
  HRESULT Reserved() override { return E_NOTIMPL; }
  HRESULT Open(const char16_t*) override { return S_OK; }
  HRESULT Close() override { return S_OK; }
  HRESULT ExecuteRawSQL(const char* sql) override;
  HRESULT AttachConnection(void*) override { return E_NOTIMPL; }
  HRESULT BeginManagedTransaction() override;
  HRESULT EndManagedTransaction() override;
  HRESULT SetSuppressHistory(std::int32_t) override { return S_OK; }
  HRESULT AbortManagedTransaction() override;

  std::vector<std::string> sqlRun;
  std::vector<std::string> transactions;
  bool failWrites = false;

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_holding = false;
  int m_held = 0;
  std::map<int, std::pair<std::vector<Row>, int>> m_rows;
  std::set<int> m_failing;
  std::vector<QueryCall> m_calls;
  std::vector<std::vector<std::int64_t>> m_refreshes;
  std::vector<IKestruneRecordSet*> m_open;
};

// A data layer that hands out one recording worker (or none).
class RecordingLayer : public IKestruneDataLayer {
public:
  explicit RecordingLayer(RecordingWorker* worker) : m_worker(worker) {}
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Open(const char16_t*, int*) override { return E_NOTIMPL; }
  HRESULT Close() override { return S_OK; }
  HRESULT GetConnectionString(const char16_t**) override { return E_NOTIMPL; }
  HRESULT SetUserData(std::uint64_t) override { return S_OK; }
  HRESULT GetUserData(std::uint64_t*) override { return E_NOTIMPL; }
  HRESULT AcquireDataWorker(IKestruneDataWorker** worker) override;
  HRESULT ReleaseDataWorker(IKestruneDataWorker** worker) override;
  HRESULT CheckIntegrity(int*) override { return E_NOTIMPL; }
  HRESULT GetConnectionState(int* state) override {
    *state = LIBRARY_CONNECTED;
    return S_OK;
  }
  HRESULT Reconnect() override { return S_FALSE; }
  int acquired = 0;
  int released = 0;

private:
  std::mutex m_lock;
  RecordingWorker* m_worker;
};

// A builder whose WHERE text names the call: " WHERE kind=3 tail=2 ints=1
// flag=1 texts=a|b dates=2.5;" or " WHERE view=7 tail=2;".
class RecordingSQL : public IKestruneSQL {
public:
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT BuildWhere(int kind, int tail, const int* ints, int intFlag, const char* const* texts, int textCount,
                     const double* dates, int dateCount, char** where) override;
  HRESULT BuildSpecialViewWhere(int kind, int tail, char** where) override;
};

using kestrune::testing::TempFolder;

}  // namespace uictest
