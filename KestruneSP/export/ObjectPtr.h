#pragma once
// Owning references to objects of other components.
#include "QuorPtr.h"

namespace kestrunesp {
template <class T>
using ObjectPtr = quor::RootPtr<T>;
using quor::CreateObject;
}  // namespace kestrunesp
