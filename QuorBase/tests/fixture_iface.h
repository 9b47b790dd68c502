#pragma once
// The interface of the small fixture modules the object-model tests load.
#include "QuorCom.h"

class ITestThing : public IRoot {
public:
  virtual HRESULT GetValue(int* value) = 0;
  virtual HRESULT GetRefCount(int* count) = 0;
};
