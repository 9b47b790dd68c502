/*
 * Fills the popup list's entries from the tree and tag controllers. Each Fill clears the entries
 * first, so it can run again whenever a popup opens, and a missing controller or a failed read
 * gives a shorter or empty list, not an error. An entry consists of a picture number, the id that
 * TrackPopup answers, an indent level and its text.
 */
#include "Pickers.h"

#include <QStringList>

#include <map>
#include <set>

#include "CategoryForest.h"
#include "ComponentState.h"
#include "IKestruneInfo.h"
#include "IKestruneTagController.h"
#include "IKestruneTreeController.h"
#include "KestruneRes/ResourceIds.h"
#include "QuorPublished.h"
#include "ToolbarKit.h"
#include "TreeIconSet.h"
#include "platform/resource.h"

namespace kestruneui {
namespace {

constexpr int kTagImage = 2;            // the tag picture of the tag toolbar's strip

}  // namespace

CCtlCategoryPicker::CCtlCategoryPicker(int shortList)
    : m_controller(quor::Find<IKestruneTreeController>()), m_shortList(shortList != 0) {
  Fill();
}

void CCtlCategoryPicker::Fill() {
  m_entries.clear();
  const QStringList names =
      QString::fromStdU16String(plat::LoadResString(ResourceInstance(), IDS_TREE_FIXED_NODES)).split(u'|');
  // The first number is both the position of the node's name in the split text and its picture
  // number. Position 0 is not used, which is why the text needs at least 7 parts; with fewer, the
  // fixed nodes are left out.
  const std::pair<int, int> fixed[] = {{1, NODE_UNFILED}, {2, NODE_WITHSTATUS}, {3, NODE_FAVORITES},
                                       {4, NODE_PAGE_A},  {5, NODE_PAGE_B},     {6, NODE_HOLDING}};
  if (names.size() > 6) {
    for (const auto& [part, id] : fixed)
      if (!m_shortList || id == NODE_UNFILED || id == NODE_HOLDING) m_entries.push_back({part, id, 0, names[part]});
  }
  const std::vector<CategoryRow> rows = ReadNodeRows(m_controller, TREEKIND_CATEGORY);
  if (const std::optional<CategoryTreeNode> forest = BuildCategoryForest(rows)) {
    VisitDepthFirst(*forest, [this](const CategoryTreeNode& node, int depth) {
      m_entries.push_back(
          {CategoryImageIndex(node.row.icon), node.row.id, depth, QString::fromStdU16String(node.row.name)});
    });
  }
}

// Keeps the pointer to the option, not its value, so each Fill sees the mode of that moment. If
// the option cannot be had, the pointer stays null and the list stays empty.
CCtlFlagPicker::CCtlFlagPicker() : m_controller(quor::Find<IKestruneTreeController>()) {
  if (auto* info = quor::Find<IKestruneInfo>()) info->GetIntPtr(InfoIntOption::OrganizeMode, &m_organizeMode);
}

void CCtlFlagPicker::Fill() {
  m_entries.clear();
  if (!m_organizeMode || *m_organizeMode != 1) return;
  // The status tree's order: a node goes under its parent when the parent
  // came before it, else it starts a group; children keep the controller's order.
  const std::vector<CategoryRow> rows = ReadNodeRows(m_controller, TREEKIND_STATUS);
  std::map<int, std::vector<const CategoryRow*>> children;
  std::vector<const CategoryRow*> groups;
  std::set<int> seen;
  // Rows (id 1, parent 0), (id 2, parent 1) and (id 3, parent 9) give the groups 1 and 3, with 2
  // one level below 1. The id is marked as seen only after the parent test, so a row that names
  // itself as parent becomes a group; with unique ids the recursion below therefore ends.
  for (const CategoryRow& row : rows) {
    if (row.id == NODE_PLACEHOLDER) continue;
    (seen.count(row.parent) ? children[row.parent] : groups).push_back(&row);
    seen.insert(row.id);
  }
  // The lambda is passed to itself because it has no name to call itself by.
  const auto add = [&](const auto& self, const CategoryRow& row, int depth) -> void {
    m_entries.push_back({row.icon, row.id, depth, QString::fromStdU16String(row.name)});
    for (const CategoryRow* child : children[row.id]) self(self, *child, depth + 1);
  };
  for (const CategoryRow* group : groups) add(add, *group, 0);
}

CCtlTagPicker::CCtlTagPicker() : m_controller(quor::Find<IKestruneTagController>()) {
  for (const QImage& image : LoadImageStrip(ResourceInstance(), u"TOOLBARSUB1"))
    m_icons.emplace_back(QPixmap::fromImage(image));
}

void CCtlTagPicker::Fill() {
  m_entries.clear();
  const char16_t* const* names = nullptr;
  const int* counts = nullptr;
  int count = 0;
  if (!m_controller || FAILED(m_controller->GetTags(1, &names, &counts, &count)) || !names || !counts) return;
  for (int i = 0; i < count; ++i)
    m_entries.push_back({kTagImage, i, 0, QStringLiteral("%1 (%2)").arg(QString::fromUtf16(names[i]), QString::number(counts[i]))});
}

// Looks in the toolbar strip instead of the tree icons the base class uses; a number outside the
// strip gives an empty icon.
QIcon CCtlTagPicker::EntryIcon(int image) const {
  return image >= 0 && image < static_cast<int>(m_icons.size()) ? m_icons[static_cast<std::size_t>(image)] : QIcon();
}

}  // namespace kestruneui
