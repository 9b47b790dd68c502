#pragma once
// Owning and finding component objects: a smart pointer that releases its one
// reference at scope end, creation by module and interface name, and lookup
// of published references.
#include <memory>

#include "QuorCom.h"

namespace quor {

struct RootReleaser {
  void operator()(IRoot* object) const {
    if (object) object->Release();
  }
};
template <class T>
using RootPtr = std::unique_ptr<T, RootReleaser>;

// A new object of `module` by interface name; null when the module or its
// factory refused.
template <class T>
RootPtr<T> CreateObject(const char16_t* module, const char16_t* interfaceName) {
  T* object = nullptr;
  if (FAILED(QuorCreate(module, interfaceName, &object))) object = nullptr;
  return RootPtr<T>(object);
}

// The object published under `name` (no reference is taken); null when none.
template <class T>
T* FindReference(const char16_t* name) {
  T* object = nullptr;
  QuorFind(name, &object);
  return object;
}

}  // namespace quor
