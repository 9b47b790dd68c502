#pragma once
// Owning references to objects and finding published ones.
#include "QuorPtr.h"

namespace kestruneui {
using quor::CreateObject;
using quor::FindReference;
using quor::RootPtr;
using quor::RootReleaser;
}  // namespace kestruneui
