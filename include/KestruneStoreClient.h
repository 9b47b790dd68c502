#pragma once
// What every client of the published store does around its calls: a data
// worker held for one scope, the parameter arrays the queries bind (ids and
// texts), record sets held for one scope, reading one item by its id,
// writing a change into items and counting items on loan. The window
// layer, the controllers, the frame, the exporter and the undo history all
// use these.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneRecord.h"
#include "IKestruneRecordSet.h"
#include "KestruneQueryIds.h"
#include "QuorPtr.h"
#include "platform/variant.h"

namespace kestrune {

// A data worker of the layer for the life of the object, given back when it
// ends; empty when there is no layer or the layer gives no worker.
class WorkerLease {
public:
  explicit WorkerLease(IKestruneDataLayer* layer);
  ~WorkerLease();
  WorkerLease(const WorkerLease&) = delete;
  WorkerLease& operator=(const WorkerLease&) = delete;
  IKestruneDataWorker* get() const { return m_worker; }
  explicit operator bool() const { return m_worker != nullptr; }
  IKestruneDataWorker* operator->() const { return m_worker; }

private:
  IKestruneDataLayer* m_layer;
  IKestruneDataWorker* m_worker = nullptr;
};

// The layer's library has lost its connection (the layer is trying again).
bool ConnectionLost(IKestruneDataLayer* layer);

// Parameter arrays: one-dimensional SAFEARRAYs of VARIANT, owned by the
// caller until a query takes them over; null when one cannot be made.
// Record ids, one per element: VT_I8, or VT_I4 holding the low 32 bits (as
// category ids are bound by the exporter).
SAFEARRAY* IdParameters(std::span<const std::int64_t> ids, VARTYPE type = VT_I8);
// One VT_I8 id.
SAFEARRAY* IdParameter(std::int64_t id);
// Numbers as VT_INT, as category ids are bound by the controllers.
SAFEARRAY* IntParameters(const std::vector<int>& values);
// Texts as VT_BSTR.
SAFEARRAY* TextParameters(const std::vector<std::u16string>& texts);
SAFEARRAY* TextParameter(std::u16string_view text);
// The elements of a parameter array ("int:5", "i8:7", "text:abc", "other"),
// as tests and logs read them back.
std::vector<std::u16string> DescribeParameters(SAFEARRAY* parameters);

// Runs `query` into *set. The parameters always pass on: the store takes
// them over, and an array it refuses (E_INVALIDARG), or one given without a
// worker, is destroyed here. Answers a failure whenever no set came back: the
// store's own (KESTRUNE_E_CONNECTION_LOST, say), else E_FAIL.
HRESULT AcquireSet(IKestruneDataWorker* worker, IKestruneRecordSet** set, int query, const char* where,
                   SAFEARRAY* parameters);

// A record set of a data worker, given back when the object ends; empty when
// there is no worker or the query fails.
class RecordSetLease {
public:
  // The parameters pass on as by AcquireSet.
  RecordSetLease(IKestruneDataWorker* worker, int query, const char* where, SAFEARRAY* parameters);
  // Runs `query` with one VT_I8 parameter per id; empty when the array
  // cannot be made.
  RecordSetLease(IKestruneDataWorker* worker, int query, std::span<const std::int64_t> ids);
  ~RecordSetLease();
  RecordSetLease(const RecordSetLease&) = delete;
  RecordSetLease& operator=(const RecordSetLease&) = delete;
  IKestruneRecordSet* get() const { return m_set; }
  explicit operator bool() const { return m_set != nullptr; }
  // 0 for an empty lease.
  int Count() const;
  // The record at index, owned by the set; null outside the set.
  IKestruneRecord* At(int index) const;

private:
  IKestruneDataWorker* m_worker;
  IKestruneRecordSet* m_set = nullptr;
};

// Runs `query` with the item's id as its one parameter and, when it gives
// exactly one record, calls `visit` with that record (owned by the set,
// valid during the call). Answers whether `visit` was called.
bool VisitItem(IKestruneDataWorker* worker, std::int64_t id, const std::function<void(IKestruneRecord*)>& visit,
               int query = QUERY_ITEM_ATTACHMENTS);
// The one record of VisitItem as a new record of the caller's (all its
// fields copied); null when there is none.
quor::RootPtr<IKestruneRecord> ReadItem(IKestruneDataWorker* worker, std::int64_t id,
                                        int query = QUERY_ITEM_ATTACHMENTS);

// For each id in order: copies the stored item (attachments included, as
// the store rewrites them from the record it is given), applies `change` to
// the copy and writes all copies with one ModifyRecords. Vanished items are
// skipped; nothing is written when a copy cannot be made. False when there
// is no worker or a copy or the write failed; true for no ids.
bool ModifyItems(IKestruneDataLayer* layer, std::span<const std::int64_t> ids,
                 const std::function<void(IKestruneRecord*)>& change);

// How many of the items have a copy on loan now, for the questions before
// items are deleted (by themselves or with their category): a server
// library's copies; 0 where the store keeps none, or when the copies cannot
// be read.
int CountItemsOnLoan(IKestruneDataWorker* worker, std::span<const std::int64_t> ids);

}  // namespace kestrune
