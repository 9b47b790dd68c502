#pragma once
// Owns one reference to a component object and releases it at scope end.
#include <memory>

#include "QuorCom.h"

namespace kestruneui {

struct RootReleaser {
  void operator()(IRoot* object) const {
    if (object) object->Release();
  }
};
template <class T>
using RootPtr = std::unique_ptr<T, RootReleaser>;

// Creates an object of another component; null on failure.
template <class T>
RootPtr<T> CreateObject(const char16_t* moduleName, const char16_t* interfaceName) {
  T* object = nullptr;
  if (FAILED(QuorCreate(moduleName, interfaceName, &object))) object = nullptr;
  return RootPtr<T>(object);
}

}  // namespace kestruneui
