#pragma once
// Owns one reference to a component object and releases it at scope end.
#include <memory>

#include "QuorCom.h"

namespace kestrunedl {

struct RootReleaser {
  void operator()(IRoot* object) const {
    if (object) object->Release();
  }
};
template <class T>
using RootPtr = std::unique_ptr<T, RootReleaser>;

// Creates an object of this component by interface name; null on failure.
template <class T>
RootPtr<T> CreateOwn(const char16_t* interfaceName) {
  T* object = nullptr;
  QuorCreate(u"KestruneDL", interfaceName, &object);
  return RootPtr<T>(object);
}

}  // namespace kestrunedl
