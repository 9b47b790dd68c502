#pragma once
// Small helpers around the store's calls that every controller makes:
// task-memory texts and typed reads of record fields. The worker lease, the
// record sets and the parameter arrays are the store client's.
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

using kestrune::AcquireSet;
using kestrune::DescribeParameters;
using kestrune::IdParameter;
using kestrune::IntParameters;
using kestrune::ReadItem;
using kestrune::RecordSetLease;
using kestrune::TextParameters;
using kestrune::WorkerLease;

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
