/*
 * Serves record writes and single-item reads from a map in place of a database. The layer lends
 * out its one embedded worker, so a test can fill and inspect the same worker that the code under
 * test uses. Insert, modify and remove first pass a common gate that logs the call and can make a
 * chosen one fail before the map changes. Counters go up when a worker or record set is handed out
 * and down when it comes back, which lets a test check that the calls are paired.
 */
#pragma once
// A small in-memory data layer and worker for the undo-history tests: items
// by id, inserts assign fresh ids, query 23 reads one item by id.
#include <map>
#include <string>
#include <vector>

#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "KestruneQueryIds.h"
#include "dl_fixture.h"

namespace dltest {

// AddRef and Release return a constant and free nothing, so the lifetime is that of the
// MemoryLayer or test that holds the object, which must outlive its users.
class MemoryWorker : public IKestruneDataWorker {
public:
  std::map<std::int64_t, RootPtr<IKestruneRecord>> items;
  // Rises with each inserted record and is not lowered by a removal, so an id is not handed out
  // twice. Items a test places in the map itself need ids below 100 to stay clear of it.
  std::int64_t nextId = 100;
  // A call that is made to fail is logged too.
  std::vector<std::string> writes;  // "insert", "modify", "remove" per call
  // The default -1 matches no call number. With 1 the first write succeeds, the second fails and
  // the third succeeds again.
  int failAtWrite = -1;             // the write call (counted from 0) that fails
  std::int32_t suppressFlags = 0;

  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  HRESULT InsertRecords(IKestruneRecord** records, int count) override {
    // The check comes before the loop, so a failed insert uses up no id and stores nothing.
    if (Fails("insert")) return E_FAIL;
    for (int i = 0; i < count; ++i) {
      const std::int64_t id = nextId++;
      // The id is also written into the caller's record, which is how the caller learns it. Two
      // records inserted into a fresh worker come back with 100 and 101.
      records[i]->SetInt64(KFIELD_ID, id);
      Store(records[i], id);
    }
    return S_OK;
  }
  HRESULT RemoveRecords(int recordType, const std::int64_t* ids, int count) override {
    if (Fails("remove")) return E_FAIL;
    EXPECT_EQ(recordType, RECORD_TYPE_ITEM);
    // Erasing an id that is not in the map does nothing, and the call still answers S_OK.
    for (int i = 0; i < count; ++i) items.erase(ids[i]);
    return S_OK;
  }
  HRESULT ModifyRecords(IKestruneRecord** records, int count) override {
    if (Fails("modify")) return E_FAIL;
    for (int i = 0; i < count; ++i) {
      std::int64_t id = -1;
      records[i]->GetInt64(KFIELD_ID, &id);
      // A record whose id is unknown is skipped without an error, so a modify cannot bring a
      // removed item back.
      if (items.count(id)) Store(records[i], id);
    }
    return S_OK;
  }
  HRESULT AcquireRecordSet(IKestruneRecordSet** set, int queryId, const char* where,
                           SAFEARRAY* parameters) override {
    EXPECT_EQ(queryId, QUERY_ITEM_ATTACHMENTS);
    EXPECT_EQ(where, nullptr);
    VARIANT* values = nullptr;
    SafeArrayAccessData(parameters, reinterpret_cast<void**>(&values));
    EXPECT_EQ(values[0].vt, VT_I8);
    // The id is copied out first because values points into the array, which is destroyed below.
    // This method takes over the parameter array, so the caller must not destroy it again.
    const std::int64_t id = values[0].llVal;
    // The access lock has to be given back before the destroy call, which refuses a locked array.
    SafeArrayUnaccessData(parameters);
    SafeArrayDestroy(parameters);
    auto result = Create<IKestruneRecordSet>(u"IKestruneRecordSet");
    result->SetType(RECORD_TYPE_ITEM);
    // An unknown id gives an empty set and S_OK, not an error.
    if (auto found = items.find(id); found != items.end()) result->AppendRecord(found->second.get(), 1);
    *set = result.release();
    ++setsOut;
    return S_OK;
  }
  HRESULT ReleaseRecordSet(IKestruneRecordSet** set) override {
    (*set)->Release();
    *set = nullptr;
    --setsOut;
    return S_OK;
  }
  // Only remembers the flags for the test to look at; the writes above do not consult them.
  HRESULT SetSuppressHistory(std::int32_t flags) override {
    suppressFlags = flags;
    return S_OK;
  }
  HRESULT RefreshRecordSet(IKestruneRecordSet*, const std::int64_t*, int) override { return E_NOTIMPL; }
  HRESULT AcquireHelperResult(IKestruneRecord**, int, const char*, SAFEARRAY*) override { return E_NOTIMPL; }
  HRESULT ReleaseHelperResult(IKestruneRecord**) override { return E_NOTIMPL; }
  HRESULT Reserved() override { return E_NOTIMPL; }
  HRESULT Open(const char16_t*) override { return E_NOTIMPL; }
  HRESULT Close() override { return E_NOTIMPL; }
  HRESULT ExecuteRawSQL(const char*) override { return E_NOTIMPL; }
  HRESULT AttachConnection(void*) override { return E_NOTIMPL; }
  HRESULT BeginManagedTransaction() override { return E_NOTIMPL; }
  HRESULT EndManagedTransaction() override { return E_NOTIMPL; }
  HRESULT AbortManagedTransaction() override { return E_NOTIMPL; }

  // Record sets acquired and not yet released; zero when the calls are balanced.
  int setsOut = 0;

private:
  bool Fails(const char* what) {
    // The size before the append is the zero-based number of this call. With failAtWrite at 1 and
    // one write logged, 1 == 1 fails this call; the append then moves the count on.
    const bool fail = static_cast<int>(writes.size()) == failAtWrite;
    writes.emplace_back(what);
    return fail;
  }
  // The map holds a record object of its own. Setting the id after the copy keeps the field equal
  // to the map key, and storing under an existing id replaces the earlier copy.
  void Store(IKestruneRecord* record, std::int64_t id) {
    auto copy = Create<IKestruneRecord>(u"IKestruneRecord");
    copy->CopyFrom(record, 1);
    copy->SetInt64(KFIELD_ID, id);
    items[id] = std::move(copy);
  }
};

class MemoryLayer : public IKestruneDataLayer {
public:
  MemoryWorker worker;
  // Workers acquired and not yet released. Every acquire hands out the same object, so this counts
  // calls, not workers.
  int workersOut = 0;

  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT AcquireDataWorker(IKestruneDataWorker** out) override {
    ++workersOut;
    *out = &worker;
    return S_OK;
  }
  // Clears the caller's pointer and lowers the count; the worker itself lives on as a member of
  // the layer.
  HRESULT ReleaseDataWorker(IKestruneDataWorker** inout) override {
    --workersOut;
    *inout = nullptr;
    return S_OK;
  }
  HRESULT Open(const char16_t*, int*) override { return E_NOTIMPL; }
  HRESULT Close() override { return E_NOTIMPL; }
  HRESULT GetConnectionString(const char16_t**) override { return E_NOTIMPL; }
  HRESULT SetUserData(std::uint64_t) override { return E_NOTIMPL; }
  HRESULT GetUserData(std::uint64_t*) override { return E_NOTIMPL; }
  HRESULT CheckIntegrity(int*) override { return E_NOTIMPL; }
  HRESULT GetConnectionState(int* state) override {
    *state = LIBRARY_CONNECTED;
    return S_OK;
  }
  // S_FALSE is a success code, so SUCCEEDED holds for it although nothing was reconnected.
  HRESULT Reconnect() override { return S_FALSE; }
};

}  // namespace dltest
