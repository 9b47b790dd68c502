#pragma once
// The bookkeeping both stores' data workers share: the record sets and helper
// results a worker has handed out and keeps until they are given back, and
// the refresh of a set. A store supplies only how a query runs.
//
// Locking: every operation here takes the worker's lock and holds it while
// the store's query runs. A worker's sets may be refreshed or given back on
// another thread than the one that acquired them; one lock over the lists and
// the queries keeps each operation whole and the connection used by one of
// these operations at a time.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "IKestruneRecordSet.h"
#include "platform/critsec.h"
#include "platform/variant.h"

namespace kstorecore {

// How a store makes the record model's objects (one reference each).
struct RecordFactory {
  IKestruneRecord* (*newRecord)();
  IKestruneRecordSet* (*newRecordSet)();
};

class WorkerCore {
public:
  // Runs query `queryId` (with the caller's WHERE text, may be null, and
  // parameters, may be null; both stay the caller's) and appends every row to
  // `set`, which takes the query's record type. S_OK also when the query
  // failed; a failure (the connection lost) means the rows are not to be
  // trusted and the operation fails with it.
  using RunInto =
      std::function<HRESULT(IKestruneRecordSet* set, int queryId, const char* where, SAFEARRAY* parameters)>;
  // Runs the query and puts its first row (one reference), or null, into
  // `first`; fails as RunInto does.
  using RunFirst =
      std::function<HRESULT(int queryId, const char* where, SAFEARRAY* parameters, IKestruneRecord** first)>;

  explicit WorkerCore(RecordFactory factory) : factory_(factory) {}
  ~WorkerCore();
  WorkerCore(const WorkerCore&) = delete;
  WorkerCore& operator=(const WorkerCore&) = delete;

  // The operations of IKestruneDataWorker of the same names. The acquiring
  // ones take ownership of `parameters`; a failed run hands nothing out.
  HRESULT AcquireRecordSet(IKestruneRecordSet** set, int queryId, const char* where, SAFEARRAY* parameters,
                           const RunInto& run);
  HRESULT ReleaseRecordSet(IKestruneRecordSet** set);
  HRESULT RefreshRecordSet(IKestruneRecordSet* set, const std::int64_t* ids, int count, const RunInto& run);
  HRESULT AcquireHelperResult(IKestruneRecord** record, int queryId, const char* where, SAFEARRAY* parameters,
                              const RunFirst& run);
  HRESULT ReleaseHelperResult(IKestruneRecord** record);

private:
  // What a refresh needs to run a set's query again.
  struct SetEntry {
    IKestruneRecordSet* set;
    int queryId;
    std::string where;
    SAFEARRAY* parameters;  // the worker's own copy, or null
  };
  SetEntry* FindSet(IKestruneRecordSet* set);

  RecordFactory factory_;
  CRITICAL_SECTION lock_;
  std::vector<SetEntry> sets_;
  std::vector<IKestruneRecord*> helperResults_;
};

}  // namespace kstorecore
