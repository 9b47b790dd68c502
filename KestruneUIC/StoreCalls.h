#pragma once
// Small helpers around the store's calls that every controller makes: record
// sets acquired with their parameter arrays, task-memory texts and typed
// reads of record fields. The worker lease and the parameter arrays are the
// store client's.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneRecordSet.h"
#include "KestruneStoreClient.h"
#include "platform/taskmem.h"
#include "platform/variant.h"

namespace kestruneuic {

using kestrune::DescribeParameters;
using kestrune::IdParameter;
using kestrune::IntParameters;
using kestrune::ReadItem;
using kestrune::TextParameters;
using kestrune::WorkerLease;

// A record set of a data worker, given back at scope end.
class SetLease {
public:
  // The parameters always pass on: destroyed here when the worker refuses them.
  SetLease(IKestruneDataWorker* worker, int queryId, const char* where, SAFEARRAY* parameters);
  SetLease(const SetLease&) = delete;
  SetLease& operator=(const SetLease&) = delete;
  ~SetLease();
  IKestruneRecordSet* get() const { return m_set; }
  explicit operator bool() const { return m_set != nullptr; }
  int Count() const;
  IKestruneRecord* At(int index) const;

private:
  IKestruneDataWorker* m_worker;
  IKestruneRecordSet* m_set = nullptr;
};

// Acquires a set into *set; the parameters are handled as by SetLease.
HRESULT AcquireSet(IKestruneDataWorker* worker, IKestruneRecordSet** set, int queryId, const char* where,
                   SAFEARRAY* parameters);

struct TaskMemFree {
  void operator()(void* block) const { CoTaskMemFree(block); }
};
using TaskText = std::unique_ptr<char, TaskMemFree>;

std::optional<std::int32_t> IntField(IKestruneRecord* record, FieldId id);
std::optional<std::int64_t> Int64Field(IKestruneRecord* record, FieldId id);
std::optional<double> DoubleField(IKestruneRecord* record, FieldId id);
// Null when absent.
const char16_t* TextField(IKestruneRecord* record, FieldId id);
std::vector<int> IntBlobField(IKestruneRecord* record, FieldId id);

}  // namespace kestruneuic
