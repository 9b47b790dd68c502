#pragma once
// Objects of this component made through its own factory, as other
// components make them, so each one is set up exactly as they see it.
#include "QuorPtr.h"

namespace kestrunedl {

// An object of this component by interface name; null on failure.
template <class T>
quor::RootPtr<T> CreateOwn(const char16_t* interfaceName) {
  return quor::CreateObject<T>(u"KestruneDL", interfaceName);
}

}  // namespace kestrunedl
