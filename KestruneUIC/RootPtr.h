#pragma once
// Owns one reference to a component object and releases it at scope end.
#include <memory>

#include "QuorCom.h"

namespace kestruneuic {

struct RootReleaser {
  void operator()(IRoot* object) const {
    if (object) object->Release();
  }
};
template <class T>
using RootPtr = std::unique_ptr<T, RootReleaser>;

// A new object of `module` by interface name; null on failure.
template <class T>
RootPtr<T> CreateObject(const char16_t* module, const char16_t* interfaceName) {
  T* object = nullptr;
  QuorCreate(module, interfaceName, &object);
  return RootPtr<T>(object);
}

// The object published under `name` (no reference is taken); null when none.
template <class T>
T* FindReference(const char16_t* name) {
  T* object = nullptr;
  QuorFind(name, &object);
  return object;
}

}  // namespace kestruneuic
