#pragma once
// The category tree: the library window's left-hand tree (role 0, made by
// the pool) or the category picker of a move dialog (roles 1 and 2, the
// dialog's QTreeWidget handed to AttachControl). It mirrors the tree
// controller's nodes into the widget, node ids in an item role, and writes
// category changes back through the controller; only role 0 writes.
#include <QTreeWidget>

#include <map>
#include <optional>

#include "PoolControl.h"

class IKestruneTreeController;

namespace kestruneui {

// Item roles of the tree's items.
constexpr int kNodeIdRole = TREEITEM_NODEID_ROLE;
static_assert(kNodeIdRole == Qt::UserRole);
constexpr int kImageRole = Qt::UserRole + 1;         // index into the tree pictures
constexpr int kStoredParentRole = Qt::UserRole + 2;  // categories: the parent id written back

// Node ids the selection never lands on.
bool IsUnselectableNode(int id);
// Categories are ids 0 and up; the special nodes are the ids from 0xA0000001.
constexpr bool IsCategoryNode(int id) { return id >= 0; }

class CCtlTree final : public CPoolControl {
public:
  CCtlTree();
  ~CCtlTree() override;

  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  // The node the drop highlight is on.
  std::optional<int> DropNode() const { return m_dropNode; }
  // The item of a node; null for a node the tree does not show.
  QTreeWidgetItem* ItemOf(int id) const;

protected:
  QWidget* CreateControlWindow(HWND parent, UINT id, const ControlClass& row) override;

private:
  class Filter;
  class Delegate;
  friend class Filter;
  friend class Delegate;

  QTreeWidget* Tree() const;
  int Role() const { return m_shared.m_value; }
  int Option(int* const& cell) const { return cell ? *cell : 0; }
  bool IsLibraryTree() const { return Role() == 0; }
  bool MayEditCategories() const;
  std::optional<int> SelectedNode() const;

  void Init();
  void Reload();
  void AddFixedNodes();
  void AddCategoryNodes();
  void AddStatusNodes();
  // A status-mode node's label: its name, marked when it holds an overdue loan.
  void SetStatusLabel(QTreeWidgetItem* item, int id, const char16_t* name) const;
  void RefreshStatusNodes();
  QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, int id, const QString& text, int image);
  void SelectNode(int id);
  void OnCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
  // Shows the selected node's view again, ending a search.
  void ShowNodeAgain(QTreeWidgetItem* item);
  void RefreshCounts();
  void NewCategory();
  void Rename(QTreeWidgetItem* item, const QString& text);
  void CategoryRenamed(int id);
  void UpdateSelectedIcon();
  bool WriteCategories(int type);
  void DeleteCategory();
  void MoveDropped(const CtlDragData& data);
  void SetDropNode(std::optional<int> id);
  void ShowCategoryMenu();
  void StartCategoryDrag(QTreeWidgetItem* item);
  int CountOf(int id) const;

  void SendToPool(CtlKind kind, UINT id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  void SendToLocationBand();

  IKestruneTreeController* m_controller = nullptr;
  int* m_organizeMode = nullptr;
  int* m_lastCategory = nullptr;
  int* m_readOnly = nullptr;
  HWND m_locationBand = nullptr;
  std::map<int, QTreeWidgetItem*> m_nodes;
  std::optional<int> m_dropNode;
  bool m_building = false;
  bool m_hooked = false;
  Filter* m_filter = nullptr;
  Delegate* m_delegate = nullptr;
};

}  // namespace kestruneui
