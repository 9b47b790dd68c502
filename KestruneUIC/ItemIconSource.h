#pragma once
// What the icon worker needs of the theme: the icon of a record, made or
// only looked up. The production source forwards to the published theme.
#include "IKestruneRecord.h"

namespace kestruneuic {

class ItemIconSource {
public:
  virtual ~ItemIconSource() = default;
  // lookupOnly 1: E_FAIL when no icon exists yet, nothing is made.
  virtual HRESULT GenerateItemIcon(IKestruneRecord* record, int reserved, int lookupOnly, int* index) = 0;
};

}  // namespace kestruneuic
