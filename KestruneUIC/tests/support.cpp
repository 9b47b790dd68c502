/*
 * Builds the test environment once per process, on first use of the options, and implements the
 * fakes the controllers talk to. Tests prepare rows by query id; AcquireRecordSet turns them into
 * real record sets, and the worker keeps those open until ReleaseRecordSet or its own destruction.
 * Queries can come from another thread, so prepared rows, call lists and open sets share one lock,
 * and a condition variable lets a test hold a query midway. Writes, SQL and transaction steps are
 * just noted in order for the test to compare.
 */
#include "support.h"

#include <stdlib.h>

#include "IKestruneRecordSet.h"
#include "StoreCalls.h"
#include "platform/taskmem.h"

namespace uictest {
namespace fs = std::filesystem;

namespace {
// The temp home, the options store and the resource library, made once.
struct Environment {
  TempFolder home;
  IKestruneInfo* options = nullptr;
  Environment() {
    // The variables must point into the temp folder before the libraries below are loaded, or the
    // options store could pick up the real home of whoever runs the tests. The last argument 1
    // replaces values that are already set.
    setenv("HOME", (home.Path() / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.Path() / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home.Path() / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
    EXPECT_EQ(QuorLoadResource(u"KestruneRes"), S_OK);
    EXPECT_EQ(QuorCreate(u"KestruneCfg", u"IKestruneInfo", &options), S_OK);
  }
};

// Built by the first caller; the language guarantees that a local static is initialised once, even
// when threads race for it.
Environment& Env() {
  static Environment* environment = new Environment;  // lives to process end, like the program's store
  return *environment;
}

// Copies the terminating zero too, so "ab" takes three bytes. The block belongs to whoever
// receives it and is freed with CoTaskMemFree.
char* TaskString(const std::string& text) {
  auto* block = static_cast<char*>(CoTaskMemAlloc(text.size() + 1));
  std::copy(text.c_str(), text.c_str() + text.size() + 1, block);
  return block;
}
}  // namespace

IKestruneInfo* Options() { return Env().options; }

// Answers a reference to the store's own cell, so assigning to the result changes the option for
// the whole process.
int& IntOption(InfoIntOption id) {
  int* cell = nullptr;
  EXPECT_EQ(Options()->GetIntPtr(id, &cell), S_OK);
  return *cell;
}

// The store outlives the single test, so an option one test changes, such as OrganizeMode or
// ReadOnly, would carry over into the next without this.
void ResetOptions() {
  const std::pair<InfoIntOption, int> defaults[] = {
      {InfoIntOption::OrganizeMode, 0}, {InfoIntOption::ViewType, 1},       {InfoIntOption::TagModeSort, 0},
      {InfoIntOption::TagModeSortDir, 0}, {InfoIntOption::StatusModeSort, 0}, {InfoIntOption::StatusModeSortDir, 0},
      {InfoIntOption::QuickviewSort, 0}, {InfoIntOption::QuickviewSortDir, 0}, {InfoIntOption::CollationOption, 0},
      {InfoIntOption::ShowItemsInSub, 0}, {InfoIntOption::ReadOnly, 0},     {InfoIntOption::Edition, 2}};
  for (const auto& [id, value] : defaults) IntOption(id) = value;
}

RootPtr<IKestruneRecord> NewRecord(int type) {
  RootPtr<IKestruneRecord> record = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
  EXPECT_NE(record, nullptr);
  if (record) record->SetType(type);
  return record;
}

Value I(FieldId field, std::int64_t value) { return {field, Value::Int, value, 0, {}, {}}; }
Value L(FieldId field, std::int64_t value) { return {field, Value::Int64, value, 0, {}, {}}; }
Value D(FieldId field, double value) { return {field, Value::Double, 0, value, {}, {}}; }
Value T(FieldId field, std::u16string text) { return {field, Value::Text, 0, 0, std::move(text), {}}; }
Value B(FieldId field, std::vector<int> ints) { return {field, Value::Blob, 0, 0, {}, std::move(ints)}; }

// A field missing from the row is never set on the record, which is how tests build rows without a
// name, status or date.
RootPtr<IKestruneRecord> MakeRecord(const Row& row, int type) {
  RootPtr<IKestruneRecord> record = NewRecord(type);
  for (const Value& value : row) {
    switch (value.kind) {
      case Value::Int: record->SetInt(value.field, static_cast<std::int32_t>(value.integer)); break;
      case Value::Int64: record->SetInt64(value.field, value.integer); break;
      case Value::Double: record->SetDouble(value.field, value.real); break;
      case Value::Text: record->SetString(value.field, value.text.c_str()); break;
      case Value::Blob:
        // The length is in bytes, four for each int: {7, 8} is passed as 8.
        record->SetBlob(value.field, value.blob.data(), static_cast<int>(value.blob.size() * 4));
        break;
    }
  }
  return record;
}

RecordingWorker::RecordingWorker() = default;

// Sets that were handed back have already left m_open, so none is released twice.
RecordingWorker::~RecordingWorker() {
  for (IKestruneRecordSet* set : m_open) set->Release();
}

// Replaces earlier rows of the same query. An empty list is a valid answer and gives an empty set,
// whereas a query that was never prepared fails.
void RecordingWorker::SetRows(int queryId, std::vector<Row> rows, int type) {
  std::lock_guard lock(m_lock);
  m_rows[queryId] = {std::move(rows), type};
}

// The copy is made under the lock, so the caller can walk it while a loading thread adds more
// calls.
std::vector<QueryCall> RecordingWorker::Calls() {
  std::lock_guard lock(m_lock);
  return m_calls;
}

std::vector<std::vector<std::int64_t>> RecordingWorker::Refreshes() {
  std::lock_guard lock(m_lock);
  return m_refreshes;
}

int RecordingWorker::OpenSets() {
  std::lock_guard lock(m_lock);
  return static_cast<int>(m_open.size());
}

void RecordingWorker::Hold() {
  std::lock_guard lock(m_lock);
  m_holding = true;
}

void RecordingWorker::Unhold() {
  std::lock_guard lock(m_lock);
  m_holding = false;
  m_changed.notify_all();
}

// Needs Hold() first. Without it a query raises and lowers m_held in one locked stretch, and this
// wait would never see it above zero.
void RecordingWorker::WaitForHeldCall() {
  std::unique_lock lock(m_lock);
  m_changed.wait(lock, [this] { return m_held > 0; });
}

HRESULT RecordingWorker::AcquireRecordSet(IKestruneRecordSet** set, int queryId, const char* where,
                                          SAFEARRAY* parameters) {
  std::unique_lock lock(m_lock);
  // The call is noted before any waiting, so a test sees it in Calls() while it is still held. The
  // parameters must be described before they are destroyed; the worker takes them over and frees
  // them even when the query then fails.
  m_calls.push_back({queryId, where ? where : "", kestruneuic::DescribeParameters(parameters)});
  if (parameters) SafeArrayDestroy(parameters);
  ++m_held;
  m_changed.notify_all();
  // Waiting gives up the lock, so a test can call SetRows or Calls meanwhile. The rows are looked
  // up afterwards and therefore include what was changed during the hold.
  m_changed.wait(lock, [this] { return !m_holding; });
  --m_held;
  *set = nullptr;
  const auto rows = m_rows.find(queryId);
  if (m_failing.count(queryId) || rows == m_rows.end()) return E_FAIL;
  IKestruneRecordSet* created = nullptr;
  QuorCreate(u"KestruneDL", u"IKestruneRecordSet", &created);
  created->SetType(rows->second.second);
  // Records get the same type as the set that holds them.
  for (const Row& row : rows->second.first) created->AppendRecord(MakeRecord(row, rows->second.second).get(), 0);
  m_open.push_back(created);
  *set = created;
  return S_OK;
}

// A set that is not open here, or was already handed back, answers E_FAIL and leaves the caller's
// pointer as it was.
HRESULT RecordingWorker::ReleaseRecordSet(IKestruneRecordSet** set) {
  std::lock_guard lock(m_lock);
  const auto found = std::find(m_open.begin(), m_open.end(), *set);
  if (found == m_open.end()) return E_FAIL;
  (*found)->Release();
  m_open.erase(found);
  *set = nullptr;
  return S_OK;
}

// Drops the refreshed ids from the set, as when they left the view.
HRESULT RecordingWorker::RefreshRecordSet(IKestruneRecordSet* set, const std::int64_t* ids, int count) {
  std::lock_guard lock(m_lock);
  m_refreshes.emplace_back(ids, ids + count);
  int size = 0;
  set->GetCount(&size);
  // Runs from the end, since removing record i shifts those behind it: going upwards, the
  // neighbour of a removed record would be skipped. A record without an id stays.
  for (int i = size - 1; i >= 0; --i) {
    IKestruneRecord* record = nullptr;
    std::int64_t id = 0;
    set->GetRecord(i, &record);
    if (SUCCEEDED(record->GetInt64(KFIELD_ID, &id)) && std::find(ids, ids + count, id) != ids + count) {
      set->RemoveRecord(i);
    }
  }
  return S_OK;
}

namespace {
// Takes a snapshot at the time of the write, so later changes to the caller's records do not show
// in what was noted.
std::vector<RootPtr<IKestruneRecord>> Copies(IKestruneRecord** records, int count) {
  std::vector<RootPtr<IKestruneRecord>> copies;
  for (int i = 0; i < count; ++i) {
    RootPtr<IKestruneRecord> copy = NewRecord();
    copy->CopyFrom(records[i], 1);
    copies.push_back(std::move(copy));
  }
  return copies;
}
}  // namespace

// The write is noted even when failWrites makes it fail, so a test can see what was attempted.
HRESULT RecordingWorker::InsertRecords(IKestruneRecord** records, int count) {
  writes.push_back({"insert", Copies(records, count), {}});
  return failWrites ? E_FAIL : S_OK;
}

HRESULT RecordingWorker::ModifyRecords(IKestruneRecord** records, int count) {
  writes.push_back({"modify", Copies(records, count), {}});
  return failWrites ? E_FAIL : S_OK;
}

HRESULT RecordingWorker::RemoveRecords(int, const std::int64_t* ids, int count) {
  writes.push_back({"remove", {}, std::vector<std::int64_t>(ids, ids + count)});
  return failWrites ? E_FAIL : S_OK;
}

// Keeps the text and runs nothing.
HRESULT RecordingWorker::ExecuteRawSQL(const char* sql) {
  sqlRun.emplace_back(sql);
  return S_OK;
}

// Begin, end and abort share one list, so their order can be compared, as in {"begin", "abort"}.
// Nesting is not checked.
HRESULT RecordingWorker::BeginManagedTransaction() {
  transactions.emplace_back("begin");
  return S_OK;
}

HRESULT RecordingWorker::EndManagedTransaction() {
  transactions.emplace_back("end");
  return S_OK;
}

HRESULT RecordingWorker::AbortManagedTransaction() {
  transactions.emplace_back("abort");
  return S_OK;
}

// Without a worker the caller gets null and E_FAIL, and the attempt is not counted as acquired.
HRESULT RecordingLayer::AcquireDataWorker(IKestruneDataWorker** worker) {
  std::lock_guard lock(m_lock);
  *worker = m_worker;
  if (!m_worker) return E_FAIL;
  ++acquired;
  return S_OK;
}

// A null worker is accepted but not counted, so acquired and released match once each worker has
// been given back.
HRESULT RecordingLayer::ReleaseDataWorker(IKestruneDataWorker** worker) {
  std::lock_guard lock(m_lock);
  if (*worker) ++released;
  *worker = nullptr;
  return S_OK;
}

// The flag appears only together with ints, of which just the first is written. Dates go through
// std::to_string and so have six decimals: 2.5 reads dates=2.500000.
HRESULT RecordingSQL::BuildWhere(int kind, int tail, const int* ints, int intFlag, const char* const* texts,
                                 int textCount, const double* dates, int dateCount, char** where) {
  std::string text = " WHERE kind=" + std::to_string(kind) + " tail=" + std::to_string(tail);
  if (ints) text += " ints=" + std::to_string(ints[0]) + " flag=" + std::to_string(intFlag);
  for (int i = 0; i < textCount; ++i) text += (i ? "|" : " texts=") + std::string(texts[i]);
  for (int i = 0; i < dateCount; ++i) text += (i ? "|" : " dates=") + std::to_string(dates[i]);
  *where = TaskString(text + ";");
  return S_OK;
}

HRESULT RecordingSQL::BuildSpecialViewWhere(int kind, int tail, char** where) {
  *where = TaskString(" WHERE view=" + std::to_string(kind) + " tail=" + std::to_string(tail) + ";");
  return S_OK;
}

}  // namespace uictest
