#pragma once
// Records and record sets of the record model. The records are made by the
// record model's own code, linked in, so that a row's values go straight
// into them.
#include "IKestruneRecordSet.h"
#include "Record.h"

namespace kestrunedlpg {

// A new object with one reference for the caller; null when it cannot be made.
IKestruneRecord* NewRecord();
IKestruneRecordSet* NewRecordSet();

}  // namespace kestrunedlpg
