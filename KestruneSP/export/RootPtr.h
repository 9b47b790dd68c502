#pragma once
// Owning references to objects of other components.
#include "QuorPtr.h"

namespace kestrunesp {
using quor::CreateObject;
using quor::RootPtr;
}  // namespace kestrunesp
