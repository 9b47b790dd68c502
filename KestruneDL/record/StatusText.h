#pragma once
// The display text of an item's status, from the status formats (resource
// string IDS_STATUS_FORMATS) and the status names (IDS_STATUS_NAMES).
#include <string>

#include "platform/variant.h"

namespace kestrunedl {

// Empty when the status gives no text. Without `detailed` the text carries no
// target or dates and is in upper case.
std::u16string StatusText(int status, const char16_t* customStatus, const char16_t* statusTarget, DATE beginDate,
                          DATE endDate, bool detailed);

}  // namespace kestrunedl
