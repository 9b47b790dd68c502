#pragma once
// Owning references to objects and finding published ones.
#include "QuorPtr.h"

namespace kestruneuic {
using quor::CreateObject;
using quor::FindReference;
using quor::RootPtr;
using quor::RootReleaser;
}  // namespace kestruneuic
