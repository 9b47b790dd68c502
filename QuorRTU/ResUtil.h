#pragma once
#include "IResUtil.h"

namespace quorrtu {

class CResUtil : public IResUtil, public CQuorObjectRoot {
public:
  HRESULT LoadResourceData(HMODULE module, const char16_t* name, const char16_t* type, BYTE** data,
                           UINT* size) override;
};

}  // namespace quorrtu
