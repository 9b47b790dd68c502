#pragma once
// Copies a resource out of a loaded module. Created with
// QuorCreateInstance("QuorRTU", "IResUtil").
#include "QuorCom.h"

class IResUtil : public IRoot {
public:
  // `name` and `type` are texts ("tag.html", "#2110", "PNG") or numeric ids
  // (MAKEINTRESOURCEW). S_OK with a CoTaskMemAlloc copy; E_FAIL, outputs
  // untouched, for a null argument or a missing or empty resource.
  virtual HRESULT LoadResourceData(HMODULE module, const char16_t* name, const char16_t* type,
                                   BYTE** data, UINT* size) = 0;
};
