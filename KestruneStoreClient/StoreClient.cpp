/*
 * Gives callers scoped access to a data layer: leases acquire a worker or record set and hand it
 * back in their destructors, and helpers build the VARIANT arrays that queries take. A read runs
 * from a WorkerLease through AcquireSet into a RecordSetLease, whose records are borrowed.
 * VisitItem lends one such record to a callback, and ReadItem and ModifyItems copy it there to
 * keep it longer. A set is released through its worker, so a RecordSetLease must end before the
 * WorkerLease it came from.
 */
#include "KestruneStoreClient.h"

#include "platform/bstr.h"
#include "platform/text.h"

namespace kestrune {

WorkerLease::WorkerLease(IKestruneDataLayer* layer) : m_layer(layer) {
  // The destructor decides by this pointer whether to release, so a failed acquire must leave it
  // null.
  if (m_layer && FAILED(m_layer->AcquireDataWorker(&m_worker))) m_worker = nullptr;
}

WorkerLease::~WorkerLease() {
  if (m_worker) m_layer->ReleaseDataWorker(&m_worker);
}

bool ConnectionLost(IKestruneDataLayer* layer) {
  // Only a successful call that reports the loss counts. A null layer or a failed call gives
  // false.
  int state = LIBRARY_CONNECTED;
  return layer && SUCCEEDED(layer->GetConnectionState(&state)) && state == LIBRARY_CONNECTION_LOST;
}

namespace {

// A VARIANT array of `count` elements, each set by fill(index, element).
template <typename Fill>
SAFEARRAY* VariantArray(std::size_t count, const Fill& fill) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(count));
  VARIANT* elements = nullptr;
  // Returns null if creation failed, or an array whose elements are still VT_EMPTY if its data
  // could not be reached.
  if (!array || FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&elements)))) return array;
  for (std::size_t i = 0; i < count; ++i) fill(i, elements[i]);
  SafeArrayUnaccessData(array);
  return array;
}

}  // namespace

SAFEARRAY* IdParameters(std::span<const std::int64_t> ids, VARTYPE type) {
  return VariantArray(ids.size(), [&](std::size_t i, VARIANT& element) {
    element.vt = type;
    // Types other than VT_I8 keep the low 32 bits: 0x100000009 becomes 9.
    if (type == VT_I8) element.llVal = ids[i];
    else element.lVal = static_cast<std::int32_t>(ids[i] & 0xFFFFFFFF);
  });
}

SAFEARRAY* IdParameter(std::int64_t id) { return IdParameters({&id, 1}); }

SAFEARRAY* IntParameters(const std::vector<int>& values) {
  return VariantArray(values.size(), [&](std::size_t i, VARIANT& element) {
    element.vt = VT_INT;
    element.intVal = values[i];
  });
}

SAFEARRAY* TextParameters(const std::vector<std::u16string>& texts) {
  return VariantArray(texts.size(), [&](std::size_t i, VARIANT& element) {
    element.vt = VT_BSTR;
    // The string is stored without another copy, so the array owns it and SafeArrayDestroy frees
    // it.
    element.bstrVal = plat::AllocBstr(texts[i]);
  });
}

SAFEARRAY* TextParameter(std::u16string_view text) { return TextParameters({std::u16string(text)}); }

std::vector<std::u16string> DescribeParameters(SAFEARRAY* parameters) {
  std::vector<std::u16string> out;
  if (!parameters) return out;
  // An empty vector has these same bounds, 0 and -1, so the loop does not run for it.
  LONG low = 0, high = -1;
  SafeArrayGetLBound(parameters, 1, &low);
  SafeArrayGetUBound(parameters, 1, &high);
  for (LONG i = low; i <= high; ++i) {
    plat::VariantHolder value;
    // Unreadable elements are left out, so the result can be shorter than the array.
    if (FAILED(SafeArrayGetElement(parameters, &i, static_cast<VARIANT*>(&value)))) continue;
    switch (value.vt) {
      case VT_INT: out.push_back(u"int:" + plat::Utf8ToUtf16(std::to_string(value.intVal))); break;
      case VT_I8: out.push_back(u"i8:" + plat::Utf8ToUtf16(std::to_string(value.llVal))); break;
      case VT_BSTR: out.push_back(u"text:" + std::u16string(plat::BstrView(value.bstrVal))); break;
      default: out.push_back(u"other"); break;
    }
  }
  return out;
}

// Takes over `parameters` whatever the outcome, so callers must not destroy the array afterwards.
// It is freed here without a worker or on E_INVALIDARG; in other cases it is left to the store.
HRESULT AcquireSet(IKestruneDataWorker* worker, IKestruneRecordSet** set, int query, const char* where,
                   SAFEARRAY* parameters) {
  *set = nullptr;
  if (!worker) {
    if (parameters) SafeArrayDestroy(parameters);
    return E_POINTER;
  }
  const HRESULT hr = worker->AcquireRecordSet(set, query, where, parameters);
  if (hr == E_INVALIDARG && parameters) SafeArrayDestroy(parameters);  // a refused array stays the caller's
  if (FAILED(hr)) *set = nullptr;
  if (FAILED(hr)) return hr;  // the store's reason, such as a lost connection
  // Success without a set becomes E_FAIL, so a succeeding result guarantees a non-null set.
  return *set ? hr : E_FAIL;
}

RecordSetLease::RecordSetLease(IKestruneDataWorker* worker, int query, const char* where, SAFEARRAY* parameters)
    : m_worker(worker) {
  // The HRESULT is dropped. A failed query shows as an empty lease, with Count 0 and At null.
  AcquireSet(worker, &m_set, query, where, parameters);
}

RecordSetLease::RecordSetLease(IKestruneDataWorker* worker, int query, std::span<const std::int64_t> ids)
    : m_worker(worker) {
  // Leaves before the array is built, so there is nothing to free.
  if (!worker) return;
  if (SAFEARRAY* parameters = IdParameters(ids)) AcquireSet(worker, &m_set, query, nullptr, parameters);
}

RecordSetLease::~RecordSetLease() {
  // A set is only ever obtained through a worker, so m_worker is not null here.
  if (m_set) m_worker->ReleaseRecordSet(&m_set);
}

int RecordSetLease::Count() const {
  int count = 0;
  if (!m_set || FAILED(m_set->GetCount(&count))) return 0;
  return count;
}

IKestruneRecord* RecordSetLease::At(int index) const {
  IKestruneRecord* record = nullptr;
  if (!m_set || FAILED(m_set->GetRecord(index, &record))) return nullptr;
  return record;
}

bool VisitItem(IKestruneDataWorker* worker, std::int64_t id, const std::function<void(IKestruneRecord*)>& visit,
               int query) {
  const RecordSetLease set(worker, query, std::span(&id, 1));
  // Exactly one row counts as found; none or several give false without a visit. The record is
  // lent only until this function returns, when the lease releases the set.
  IKestruneRecord* stored = set.Count() == 1 ? set.At(0) : nullptr;
  if (stored) visit(stored);
  return stored != nullptr;
}

quor::RootPtr<IKestruneRecord> ReadItem(IKestruneDataWorker* worker, std::int64_t id, int query) {
  quor::RootPtr<IKestruneRecord> copy;
  // Copying happens inside the visit, while the set is still held. Without a visit the result
  // stays null.
  VisitItem(worker, id, [&](IKestruneRecord* stored) {
    copy = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
    if (copy) copy->CopyFrom(stored, 1);
  }, query);
  return copy;
}

bool ModifyItems(IKestruneDataLayer* layer, std::span<const std::int64_t> ids,
                 const std::function<void(IKestruneRecord*)>& change) {
  // Tested before the worker is leased, so an empty list succeeds even without a layer.
  if (ids.empty()) return true;
  const WorkerLease worker(layer);
  if (!worker) return false;
  std::vector<quor::RootPtr<IKestruneRecord>> copies;
  for (const std::int64_t id : ids) {
    // Starts true so that an id with no stored record is skipped, and only a failed copy ends the
    // call.
    bool copied = true;
    VisitItem(worker.get(), id, [&](IKestruneRecord* stored) {
      auto copy = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
      copied = copy && SUCCEEDED(copy->CopyFrom(stored, 1));
      if (!copied) return;
      change(copy.get());
      copies.push_back(std::move(copy));
    });
    if (!copied) return false;
  }
  if (copies.empty()) return true;
  std::vector<IKestruneRecord*> records;
  for (const auto& copy : copies) records.push_back(copy.get());
  // Everything is written in one call after all copies are changed, so a failed copy of the third
  // id leaves the first two unwritten. `copies` keeps the records alive behind these raw pointers.
  return SUCCEEDED(worker->ModifyRecords(records.data(), static_cast<int>(records.size())));
}

}  // namespace kestrune
