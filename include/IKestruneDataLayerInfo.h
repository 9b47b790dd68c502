#pragma once
// The field catalogue: display names of the item fields and the 31 sort
// fields with their sort-menu commands.
#include "KestruneFields.h"
#include "QuorCom.h"

class IKestruneDataLayerInfo : public IRoot {
public:
  // E_FAIL when flag is not 0 or the field has no name; the text belongs to
  // the catalogue and lives as long as it does.
  virtual HRESULT GetFieldName(FieldId id, int flag, const char16_t** name) = 0;
  // The remaining operations answer E_FAIL for a sort index outside 0 to 30
  // or a command or field that is not in the sort table.
  virtual HRESULT GetFieldNameByIndex(int sortIndex, const char16_t** name) = 0;
  virtual HRESULT GetFieldIdByIndex(int sortIndex, FieldId* id) = 0;
  virtual HRESULT GetSortCommandByIndex(int sortIndex, int* command) = 0;
  virtual HRESULT GetIndexOfSortCommand(int command, int* sortIndex) = 0;
  virtual HRESULT GetIndexOfFieldId(FieldId id, int* sortIndex) = 0;

protected:
  ~IKestruneDataLayerInfo() = default;
};
