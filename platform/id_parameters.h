#pragma once
// Record ids as a query's parameter array: what the stores' id conditions bind.
#include <cstdint>
#include <span>

#include "platform/variant.h"

// One VT_I8 variant per id; null when the array cannot be made.
SAFEARRAY* IdParameters(std::span<const std::int64_t> ids);
