/*
 * Keeps the nodes of one tree by id and derives name paths, ancestors and descendants by following
 * the parent ids. A derived array is computed once and kept until ForgetCaches or Clear, so a
 * change of name or parent has to be followed by ForgetCaches. The lock is recursive because the
 * methods call one another while holding it, as NamePath does with Find.
 */
#include "TreeNodes.h"

#include <algorithm>
#include <set>

#include "KestruneFields.h"

namespace kestruneuic {

std::vector<int> DefaultColumnFields() {
  return {static_cast<int>(KFIELD_TITLE), static_cast<int>(KFIELD_MEDIA), static_cast<int>(KFIELD_RATING),
          static_cast<int>(KFIELD_RELEASEDATE)};
}

std::vector<int> DefaultColumnOrder() { return {0, 1, 3, 2}; }

void NodeSet::Clear() {
  std::lock_guard lock(m_lock);
  m_nodes.clear();
  m_order.clear();
  ForgetCaches();
}

TreeNode& NodeSet::Add(TreeNode node) {
  std::lock_guard lock(m_lock);
  const int id = node.info.id;
  // Replacing a node keeps its place in m_order. Map entries do not move, so pointers from Find
  // survive later additions.
  auto [it, inserted] = m_nodes.insert_or_assign(id, std::move(node));
  if (inserted) m_order.push_back(id);
  return it->second;
}

TreeNode* NodeSet::Find(int id) {
  std::lock_guard lock(m_lock);
  const auto found = m_nodes.find(id);
  return found == m_nodes.end() ? nullptr : &found->second;
}

void NodeSet::SetHasChildren() {
  std::lock_guard lock(m_lock);
  for (auto& [id, node] : m_nodes) node.info.hasChildren = 0;
  for (auto& [id, node] : m_nodes) {
    // A parent outside the set is ignored, and a node naming itself is not its own child.
    if (TreeNode* parent = Find(node.info.parent); parent && node.info.parent != id) parent->info.hasChildren = 1;
  }
}

void NodeSet::ForgetCaches() {
  std::lock_guard lock(m_lock);
  m_namePaths.clear();
  m_ancestors.clear();
  m_descendants.clear();
}

// The node and its parents up to the root, root first; a cycle ends the walk.
std::vector<int> NodeSet::Chain(int id) {
  std::vector<int> chain;
  std::set<int> seen;
  // The insert fails for a node already met: if 5 and 6 name each other as parent, Chain(5) ends
  // with 6, 5.
  for (TreeNode* node = Find(id); node && seen.insert(node->info.id).second;) {
    chain.push_back(node->info.id);
    if (node->info.parent == -1) break;
    node = Find(node->info.parent);
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

const std::vector<const char16_t*>& NodeSet::NamePath(int id) {
  std::lock_guard lock(m_lock);
  auto found = m_namePaths.find(id);
  if (found == m_namePaths.end()) {
    std::vector<const char16_t*> names;
    for (int link : Chain(id)) names.push_back(Find(link)->name.c_str());
    found = m_namePaths.emplace(id, std::move(names)).first;
  }
  return found->second;
}

const std::vector<int>& NodeSet::Ancestors(int id) {
  std::lock_guard lock(m_lock);
  auto found = m_ancestors.find(id);
  // The chain includes the node itself as its last entry.
  if (found == m_ancestors.end()) found = m_ancestors.emplace(id, Chain(id)).first;
  return found->second;
}

const std::vector<int>& NodeSet::Descendants(int id) {
  std::lock_guard lock(m_lock);
  auto found = m_descendants.find(id);
  if (found == m_descendants.end()) {
    std::set<int> below;
    std::vector<int> pending{id};
    // Takes one pending id at a time and scans all nodes for its children. Ids already in `below`
    // are not queued again, so a cycle ends; the result is in ascending id order, without the node
    // itself.
    while (!pending.empty()) {
      const int parent = pending.back();
      pending.pop_back();
      for (const auto& [childId, child] : m_nodes) {
        if (child.info.parent == parent && childId != id && below.insert(childId).second) pending.push_back(childId);
      }
    }
    found = m_descendants.emplace(id, std::vector<int>(below.begin(), below.end())).first;
  }
  return found->second;
}

}  // namespace kestruneuic
