#pragma once
#include "QuorCom.h"

// The interface offered by the fixture modules.
class ITestThing : public IRoot {
public:
  virtual HRESULT GetValue(int* value) = 0;
  virtual HRESULT GetRefCount(int* count) = 0;
};
