/*
 * Turns the controller's flat list of categories into one sorted tree and walks it.
 * ReadCategoryRows copies the nodes out; ForestBuilder indexes them by id, files each row other
 * than the root under a display parent, then builds nodes recursively from the root. The recursion
 * ends because DisplayParent breaks loops first.
 */
#include "CategoryForest.h"

#include <QString>

#include <algorithm>
#include <map>
#include <set>

#include "IKestruneTreeController.h"

namespace kestruneui {
namespace {

constexpr int kRootId = 0;

QString Text(const std::u16string& text) { return QString::fromStdU16String(text); }

// Names that differ only in case compare equal, so the id decides and the order stays the same
// from build to build.
bool ByName(const CategoryTreeNode& a, const CategoryTreeNode& b) {
  const int order = Text(a.row.name).compare(Text(b.row.name), Qt::CaseInsensitive);
  return order != 0 ? order < 0 : a.row.id < b.row.id;
}

class ForestBuilder {
public:
  ForestBuilder(std::span<const CategoryRow> rows, std::optional<int> excluded) : m_excluded(excluded) {
    for (const CategoryRow& row : rows) m_rows.emplace(row.id, &row);  // the first row of an id counts
  }

  std::optional<CategoryTreeNode> Build() {
    const auto root = m_rows.find(kRootId);
    if (root == m_rows.end()) return std::nullopt;
    std::map<int, std::vector<const CategoryRow*>> children;
    // Starts at -1, so the root is not bold unless the excluded category turns out to sit under
    // it.
    int boldId = kRootId - 1;
    for (const auto& [id, row] : m_rows) {
      // The root must not be filed under itself, or Node would recurse without end.
      if (id == kRootId) continue;
      const int parent = DisplayParent(*row);
      // Children of the excluded category are still filed under its id, but no node is made for
      // it, so they drop out. With 5 excluded, its parent 2 and its child 7, 2 turns bold and 7 is
      // not reached.
      if (m_excluded && id == *m_excluded) {
        boldId = parent;
        continue;
      }
      children[parent].push_back(row);
    }
    return Node(*root->second, children, boldId);
  }

private:
  // The stored parent when it is there and its chain ends without a loop
  // (at the root, or at an ancestor that is missing and so shows under the
  // root itself); else the root.
  int DisplayParent(const CategoryRow& row) const {
    if (m_rows.find(row.parent) == m_rows.end()) return kRootId;
    // If 1 and 2 are each other's parent, the walk from 1 passes 2 and meets 1 again, so 1 goes
    // under the root, and likewise 2. A row hanging on such a loop goes there too.
    std::set<int> seen{row.id};
    for (int id = row.parent;;) {
      const auto found = m_rows.find(id);
      if (id == kRootId || found == m_rows.end()) return row.parent;
      if (!seen.insert(id).second) return kRootId;
      id = found->second->parent;
    }
  }

  CategoryTreeNode Node(const CategoryRow& row, const std::map<int, std::vector<const CategoryRow*>>& children,
                        int boldId) const {
    CategoryTreeNode node{row, row.id == boldId, {}};
    if (const auto found = children.find(row.id); found != children.end()) {
      for (const CategoryRow* child : found->second) node.children.push_back(Node(*child, children, boldId));
      std::sort(node.children.begin(), node.children.end(), ByName);
    }
    return node;
  }

  std::map<int, const CategoryRow*> m_rows;
  std::optional<int> m_excluded;
};

}  // namespace

std::vector<CategoryRow> ReadCategoryRows(IKestruneTreeController* controller) {
  std::vector<CategoryRow> rows;
  int count = 0;
  if (!controller || FAILED(controller->GetNodeCount(TREEKIND_CATEGORY, &count))) return rows;
  for (int index = 0; index < count; ++index) {
    int id = 0;
    const char16_t* name = nullptr;
    TREENODEINFO* info = nullptr;
    if (FAILED(controller->GetNodeIdAt(TREEKIND_CATEGORY, index, &id)) ||
        FAILED(controller->GetNode(TREEKIND_CATEGORY, id, &name, &info)) || !info)
      continue;
    // The name is copied into the row; a null name becomes an empty one.
    rows.push_back({id, info->parent, name ? name : u"", info->icon});
  }
  return rows;
}

std::optional<CategoryTreeNode> BuildCategoryForest(std::span<const CategoryRow> rows, std::optional<int> excluded) {
  return ForestBuilder(rows, excluded).Build();
}

void VisitDepthFirst(const CategoryTreeNode& node,
                     const std::function<void(const CategoryTreeNode& node, int depth)>& visit, int depth) {
  visit(node, depth);
  for (const CategoryTreeNode& child : node.children) VisitDepthFirst(child, visit, depth + 1);
}

}  // namespace kestruneui
