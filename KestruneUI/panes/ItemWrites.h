#pragma once
// What the item-extras pane and the flag dialog share: the item list's
// selection, the library's read-only flag and loading one item through the
// SQL filter builder. Changes are written with the store client's
// ModifyItems.
#include <cstdint>
#include <vector>

#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneRecord.h"
#include "KestruneRes/ResourceIds.h"

namespace kestruneui::panes {

// A copy of the item list's selection (kind 1); empty without a list.
std::vector<std::int64_t> ListSelection();

// True when the library is open read-only (the option ReadOnly is set).
bool LibraryIsReadOnly();

// Runs the item query `query` (one that takes a WHERE text) for the item
// `id` through the published SQL filter builder; a negative id matches no
// item. When exactly one record comes back it is copied into `into`
// (cleared first) and the answer is true.
bool LoadItemWhere(IKestruneDataWorker* worker, int query, std::int64_t id, IKestruneRecord* into);

}  // namespace kestruneui::panes
