#pragma once
// One node set of the library tree: nodes by id, their creation order, and
// the name paths, ancestors and descendants computed on first request. The
// caches are filled from several threads (the user interface and the list
// worker), so every read of the set goes through the set's lock.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "IKestruneTreeController.h"

namespace kestruneuic {

// The detail-view columns a category gets when its stored ones are unusable:
// title, media, rating and release date, shown in the order 0, 1, 3, 2.
std::vector<int> DefaultColumnFields();
std::vector<int> DefaultColumnOrder();

struct TreeNode {
  std::u16string name;
  TREENODEINFO info{};
  std::vector<int> fieldIds;
  std::vector<int> fieldOrder;
};

class NodeSet {
public:
  void Clear();
  // Adds the node or, for an id already present, replaces it in place.
  TreeNode& Add(TreeNode node);
  TreeNode* Find(int id);
  const std::vector<int>& Order() const { return m_order; }
  std::map<int, TreeNode>& Nodes() { return m_nodes; }
  // Marks every node that another node of the set names as its parent.
  void SetHasChildren();
  // Drops the cached arrays: after a node's name or parent changed, other
  // nodes' name paths point at the old name and their descendants may differ.
  void ForgetCaches();

  // Cached arrays; empty for an unknown node.
  const std::vector<const char16_t*>& NamePath(int id);
  const std::vector<int>& Ancestors(int id);
  const std::vector<int>& Descendants(int id);

  std::recursive_mutex& Lock() { return m_lock; }

private:
  std::vector<int> Chain(int id);

  std::recursive_mutex m_lock;
  std::map<int, TreeNode> m_nodes;
  std::vector<int> m_order;
  std::map<int, std::vector<const char16_t*>> m_namePaths;
  std::map<int, std::vector<int>> m_ancestors;
  std::map<int, std::vector<int>> m_descendants;
};

}  // namespace kestruneuic
