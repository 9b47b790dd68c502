#pragma once
// How many items have a copy on loan now, for the questions before items are
// deleted (by themselves or with their category).
#include <cstdint>
#include <span>

#include "IKestruneDataWorker.h"

// The number of the items with a copy on loan (a server library's copies; 0
// where the store keeps none, or when the copies cannot be read).
int CountItemsOnLoan(IKestruneDataWorker* worker, std::span<const std::int64_t> ids);
