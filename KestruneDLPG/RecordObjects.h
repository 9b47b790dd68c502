#pragma once
// Records and record sets come from the record model's component.
#include "IKestruneRecordSet.h"

namespace kestrunedlpg {

// A new object with one reference for the caller; null when it cannot be made.
IKestruneRecord* NewRecord();
IKestruneRecordSet* NewRecordSet();

}  // namespace kestrunedlpg
