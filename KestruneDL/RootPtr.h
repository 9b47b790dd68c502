#pragma once
// Owning references to objects, and creation of this component's own objects.
#include "QuorPtr.h"

namespace kestrunedl {

using quor::RootPtr;
using quor::RootReleaser;

// Creates an object of this component by interface name; null on failure.
template <class T>
RootPtr<T> CreateOwn(const char16_t* interfaceName) {
  return quor::CreateObject<T>(u"KestruneDL", interfaceName);
}

}  // namespace kestrunedl
