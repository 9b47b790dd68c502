#pragma once
// The category tree as the views show it, built from the tree controller's
// category nodes whatever their order: the category root (id 0) on top, each
// category under its parent, children by name. A category whose parent chain
// does not reach the root (missing parent, a loop) shows under the root; its
// stored parent stays as it is. The library tree, the move dialogs' trees and
// the category picker all build from here.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class IKestruneTreeController;

namespace kestruneui {

// One category node as the controller holds it.
struct CategoryRow {
  int id = 0;
  int parent = -1;
  std::u16string name;
  int icon = 0;
};

struct CategoryTreeNode {
  CategoryRow row;
  bool bold = false;  // the parent of the category a move dialog moves
  std::vector<CategoryTreeNode> children;
};

// The controller's category nodes in its order; nodes it cannot answer for
// are left out.
std::vector<CategoryRow> ReadCategoryRows(IKestruneTreeController* controller);

// The forest under the category root; nothing when no row is the root (id 0).
// `excluded`: a category left out with its whole branch, its display parent
// drawn bold (the move-category dialog's category being moved).
std::optional<CategoryTreeNode> BuildCategoryForest(std::span<const CategoryRow> rows,
                                                     std::optional<int> excluded = std::nullopt);

// Visits the node and its branch depth first, each node before its children.
void VisitDepthFirst(const CategoryTreeNode& node,
                     const std::function<void(const CategoryTreeNode& node, int depth)>& visit, int depth = 0);

}  // namespace kestruneui
