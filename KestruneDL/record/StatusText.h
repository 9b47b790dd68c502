#pragma once
// The display text of an item's status, from the status formats (resource
// string 514) and the status names (string 507).
#include <string>

#include "platform/variant.h"

namespace kestrunedl {

// Empty when the status gives no text. Without `detailed` the text carries no
// target or dates and is in upper case.
std::u16string StatusText(int status, const char16_t* customStatus, const char16_t* statusTarget, DATE beginDate,
                          DATE endDate, bool detailed);

}  // namespace kestrunedl
