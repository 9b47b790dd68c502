#pragma once
// Owns one reference to a component object and releases it at scope end.
#include <memory>

#include "QuorCom.h"

namespace kestrunesp {

struct ObjectReleaser {
  void operator()(IRoot* object) const {
    if (object) object->Release();
  }
};
template <class T>
using ObjectPtr = std::unique_ptr<T, ObjectReleaser>;

template <class T>
ObjectPtr<T> CreateObject(const char16_t* module, const char16_t* interfaceName) {
  T* object = nullptr;
  QuorCreate(module, interfaceName, &object);
  return ObjectPtr<T>(object);
}

}  // namespace kestrunesp
