#include "StoreCalls.h"

#include <cstring>

#include "platform/bstr.h"
#include "platform/text.h"

namespace kestruneuic {

WorkerLease::WorkerLease(IKestruneDataLayer* layer) : m_layer(layer) {
  if (m_layer && FAILED(m_layer->AcquireDataWorker(&m_worker))) m_worker = nullptr;
}

WorkerLease::~WorkerLease() {
  if (m_worker) m_layer->ReleaseDataWorker(&m_worker);
}

HRESULT AcquireSet(IKestruneDataWorker* worker, IKestruneRecordSet** set, int queryId, const char* where,
                   SAFEARRAY* parameters) {
  *set = nullptr;
  const HRESULT hr = worker->AcquireRecordSet(set, queryId, where, parameters);
  if (hr == E_INVALIDARG && parameters) SafeArrayDestroy(parameters);
  if (FAILED(hr)) *set = nullptr;
  return *set ? hr : E_FAIL;
}

SetLease::SetLease(IKestruneDataWorker* worker, int queryId, const char* where, SAFEARRAY* parameters)
    : m_worker(worker) {
  AcquireSet(worker, &m_set, queryId, where, parameters);
}

SetLease::~SetLease() {
  if (m_set) m_worker->ReleaseRecordSet(&m_set);
}

int SetLease::Count() const {
  int count = 0;
  if (!m_set || FAILED(m_set->GetCount(&count))) return 0;
  return count;
}

IKestruneRecord* SetLease::At(int index) const {
  IKestruneRecord* record = nullptr;
  if (!m_set || FAILED(m_set->GetRecord(index, &record))) return nullptr;
  return record;
}

namespace {
SAFEARRAY* VariantArray(std::size_t count, const auto& fill) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(count));
  if (!array) return nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    plat::VariantHolder value;
    fill(i, value);
    const LONG index = static_cast<LONG>(i);
    SafeArrayPutElement(array, &index, static_cast<VARIANT*>(&value));
  }
  return array;
}
}  // namespace

SAFEARRAY* IntParameters(const std::vector<int>& values) {
  return VariantArray(values.size(), [&](std::size_t i, VARIANT& v) {
    v.vt = VT_INT;
    v.intVal = values[i];
  });
}

SAFEARRAY* Int64Parameter(std::int64_t value) {
  return VariantArray(1, [&](std::size_t, VARIANT& v) {
    v.vt = VT_I8;
    v.llVal = value;
  });
}

SAFEARRAY* TextParameters(const std::vector<std::u16string>& values) {
  return VariantArray(values.size(), [&](std::size_t i, VARIANT& v) {
    v.vt = VT_BSTR;
    v.bstrVal = plat::AllocBstr(values[i]);
  });
}

std::vector<std::u16string> DescribeParameters(SAFEARRAY* parameters) {
  std::vector<std::u16string> out;
  if (!parameters) return out;
  LONG low = 0, high = -1;
  SafeArrayGetLBound(parameters, 1, &low);
  SafeArrayGetUBound(parameters, 1, &high);
  for (LONG i = low; i <= high; ++i) {
    plat::VariantHolder value;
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

std::optional<std::int32_t> IntField(IKestruneRecord* record, FieldId id) {
  std::int32_t value = 0;
  if (!record || FAILED(record->GetInt(id, &value))) return std::nullopt;
  return value;
}

std::optional<std::int64_t> Int64Field(IKestruneRecord* record, FieldId id) {
  std::int64_t value = 0;
  if (!record || FAILED(record->GetInt64(id, &value))) return std::nullopt;
  return value;
}

std::optional<double> DoubleField(IKestruneRecord* record, FieldId id) {
  double value = 0;
  if (!record || FAILED(record->GetDouble(id, &value))) return std::nullopt;
  return value;
}

const char16_t* TextField(IKestruneRecord* record, FieldId id) {
  const char16_t* text = nullptr;
  if (!record || FAILED(record->GetString(id, &text))) return nullptr;
  return text;
}

std::vector<int> IntBlobField(IKestruneRecord* record, FieldId id) {
  const void* bytes = nullptr;
  int size = 0;
  if (!record || FAILED(record->GetBlob(id, &bytes, &size)) || size <= 0 || size % 4 != 0 || !bytes) return {};
  std::vector<int> values(static_cast<std::size_t>(size / 4));
  std::memcpy(values.data(), bytes, static_cast<std::size_t>(size));
  return values;
}

}  // namespace kestruneuic
