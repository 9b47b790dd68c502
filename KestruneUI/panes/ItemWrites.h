#pragma once
// What the item-extras pane and the flag dialog share: the item list's
// selection, the library's read-only flag, loading one item through the SQL
// filter builder and writing a change into every selected item. The store
// rewrites an item's attachments from the record it is given, so a write
// loads each item complete with its attachments and writes back a changed
// copy.
#include <cstdint>
#include <functional>
#include <span>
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

// For each id in order: loads the complete item, applies `change` to a copy
// and writes all copies in one call. Vanished items are skipped. False when
// no data worker could be had or the write failed.
bool ModifyItems(IKestruneDataLayer* layer, std::span<const std::int64_t> ids,
                 const std::function<void(IKestruneRecord*)>& change);

}  // namespace kestruneui::panes
