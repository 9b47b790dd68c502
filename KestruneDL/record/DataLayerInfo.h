#pragma once
// The field catalogue object: display names of the item fields and the sort
// fields' table. Filled once at construction and only read afterwards, so
// any thread may use it; lives while references remain.
#include <map>
#include <string>

#include "IKestruneDataLayerInfo.h"
#include "IStringUtil.h"
#include "QuorPtr.h"

namespace kestrunedl {

// The item fields' display names from resource string IDS_FIELD_NAMES and the fixed
// table of the 31 sort fields.
class CKestruneDataLayerInfo : public IKestruneDataLayerInfo, public CQuorObjectRoot {
public:
  CKestruneDataLayerInfo();

  HRESULT GetFieldName(FieldId id, int flag, const char16_t** name) override;
  HRESULT GetFieldNameByIndex(int sortIndex, const char16_t** name) override;
  HRESULT GetFieldIdByIndex(int sortIndex, FieldId* id) override;
  HRESULT GetSortCommandByIndex(int sortIndex, int* command) override;
  HRESULT GetIndexOfSortCommand(int command, int* sortIndex) override;
  HRESULT GetIndexOfFieldId(FieldId id, int* sortIndex) override;

private:
  quor::RootPtr<IStringUtil> m_stringUtil;
  std::map<FieldId, std::u16string> m_names;
};

}  // namespace kestrunedl
