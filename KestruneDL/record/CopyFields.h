#pragma once
// The fields that IKestruneRecord::CopyFrom carries for each record type.
#include <span>

#include "KestruneFields.h"
#include "KestruneRecordType.h"

namespace kestrunedl {

// The fields a record of that type copies, in ascending id order (the item's
// attachments excepted: they follow their own rule); empty for a type without
// a field list.
std::span<const KestruneFieldInfo* const> CopiedFields(RecordType type);

}  // namespace kestrunedl
