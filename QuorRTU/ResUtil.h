#pragma once
// Copies resources out of loaded modules into CoTaskMemAlloc blocks the
// caller frees. Holds no state; made by the factory, the caller holds the one
// reference. Any thread.
#include "IResUtil.h"

namespace quorrtu {

class CResUtil : public IResUtil, public CQuorObjectRoot {
public:
  HRESULT LoadResourceData(HMODULE module, const char16_t* name, const char16_t* type, BYTE** data,
                           UINT* size) override;
};

}  // namespace quorrtu
