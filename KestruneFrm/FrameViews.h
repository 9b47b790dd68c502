#pragma once
// What the frame's commands read from the views and send to them: the
// selected items and category node, messages to a control of the pool or
// to the client window, and the note that items changed.
#include <cstdint>
#include <vector>

#include "FrameParts.h"
#include "IKestruneTreeController.h"
#include "KestruneStoreClient.h"

namespace kestrunefrm {

// The ids of the list's selected items; empty without a list.
std::vector<std::int64_t> Selection(const FrameParts& parts);
// The tree's selected node; 0 (the root) without a tree.
int SelectedNode(const FrameParts& parts);
// Special nodes are negative as signed numbers.
inline bool IsCategoryNode(int node) { return node > 0; }
// Where New item files the new item: a category, Unfiled, or the root
// (filed nowhere, shown under Unfiled). Other nodes show items by what they
// are, which a new item is not yet.
inline bool TakesNewItems(int node) { return node == 0 || node == NODE_UNFILED || IsCategoryNode(node); }

void SendView(const FrameParts& parts, CtlKind kind, UINT id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// To the client window, when there is one.
void SendClient(const FrameParts& parts, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// The open library's connection is lost (the layer is trying again).
inline bool ConnectionLost(const FrameParts& parts) { return kestrune::ConnectionLost(parts.layer.get()); }
// Tells the list that items changed; it reloads and keeps these ones selected.
void ItemsChanged(const FrameParts& parts, const std::vector<std::int64_t>& ids);

}  // namespace kestrunefrm
