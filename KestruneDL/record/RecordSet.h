#pragma once
// An ordered list of records of one type, holding one reference to each and
// releasing them when cleared or destroyed. Appending, counting, reading and
// removing take the set's lock; the records themselves are not guarded.
#include <mutex>
#include <vector>

#include "IKestruneRecordSet.h"

namespace kestrunedl {

class CKestruneRecordSet : public IKestruneRecordSet, public CQuorObjectRoot {
public:
  ~CKestruneRecordSet();

  HRESULT SetType(int type) override;
  HRESULT GetType(int* type) override;
  HRESULT AppendRecord(IKestruneRecord* record, int copy) override;
  HRESULT Clear() override;
  HRESULT GetCount(int* count) override;
  HRESULT GetRecord(int index, IKestruneRecord** record) override;
  HRESULT CopyFrom(IKestruneRecordSet* source) override;
  HRESULT RemoveRecord(int index) override;

private:
  int m_type = RECORD_TYPE_NONE;
  std::recursive_mutex m_lock;  // guards m_records
  std::vector<IKestruneRecord*> m_records;  // one reference each
};

// A new record set with one reference for the caller.
IKestruneRecordSet* NewRecordSet();

}  // namespace kestrunedl
