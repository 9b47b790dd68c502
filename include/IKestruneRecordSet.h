#pragma once
// An ordered list of records of one record type. The set holds one reference
// to each record; records it hands out carry no extra reference.
#include "IKestruneRecord.h"

class IKestruneRecordSet : public IRoot {
public:
  virtual HRESULT SetType(int type) = 0;
  virtual HRESULT GetType(int* type) = 0;
  // E_FAIL when the record's type differs from the set's. With copy non-zero
  // the set keeps its own copy, else a reference to the record itself.
  virtual HRESULT AppendRecord(IKestruneRecord* record, int copy) = 0;
  // Type back to -1, every record released.
  virtual HRESULT Clear() = 0;
  virtual HRESULT GetCount(int* count) = 0;
  // E_FAIL outside 0 to count-1 (out untouched); no extra reference.
  virtual HRESULT GetRecord(int index, IKestruneRecord** record) = 0;
  // Becomes a copy of the source: its type and a copy of each record.
  virtual HRESULT CopyFrom(IKestruneRecordSet* source) = 0;
  // E_FAIL outside 0 to count-1; later records move down by one.
  virtual HRESULT RemoveRecord(int index) = 0;

protected:
  ~IKestruneRecordSet() = default;
};
