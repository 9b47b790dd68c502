#pragma once
// The dialogs that move items or a category into a node chosen in a
// category tree of the control pool, and the double confirmation before a
// category is deleted.
#include "PaneDialog.h"

class IKestruneCtlPool;
class IKestruneItemListController;
class IKestruneTreeController;
class QTreeWidget;

namespace kestruneui::panes {

enum : int {
  IDC_MOVE_TREE = 1001,
  IDC_MOVE_TEXT = 1002,
  IDC_DELETECATEGORY_WARNING = 1104,
  IDC_DELETECATEGORY_CONFIRM1 = 1105,
  IDC_DELETECATEGORY_CONFIRM2 = 1106,
  IDC_DELETECATEGORY_LOANS = 1107,
};

// A resizable dialog around a category tree the control pool takes over
// (kind CTLKIND_TREE, id 1001, the tree's role as the attach value). OK
// starts disabled and follows the node the user selects.
class CDlgMoveBase : public CPaneDialog {
public:
  // False when the tree cannot be attached (no control pool).
  bool OnInitDialog();
  // The node id of the tree's selection; 0 until the user selects one.
  int ChosenNode() const { return m_chosen; }

protected:
  CDlgMoveBase(QWidget* parent, int role, const QString& title, const QString& text);
  // Enables OK for the chosen node.
  virtual void UpdateOk() = 0;
  // OK while OK is enabled: the move itself.
  virtual void Move() = 0;
  void OnCommand(int id) override;

  QTreeWidget* m_tree;
  IKestruneCtlPool* m_pool = nullptr;

private:
  int m_role;
  int m_chosen = 0;
};

// IDD_MOVEITEM: moves the items selected in the item list into a category.
class CDlgMoveItem final : public CDlgMoveBase {
public:
  explicit CDlgMoveItem(QWidget* parent);

protected:
  void UpdateOk() override;
  void Move() override;

private:
  IKestruneItemListController* m_items = nullptr;
};

// IDD_MOVECATEGORY: moves the category selected in the library tree under
// another node, as a drop on the library tree would.
class CDlgMoveCategory final : public CDlgMoveBase {
public:
  explicit CDlgMoveCategory(QWidget* parent);

protected:
  void UpdateOk() override;
  void Move() override;

private:
  IKestruneTreeController* m_controller = nullptr;
};

// IDD_DELETECATEGORY: OK only while both confirmations are checked; ends with
// 1 after OK and 2 after Cancel.
class CDlgDeleteCategory final : public CPaneDialog {
public:
  explicit CDlgDeleteCategory(QWidget* parent);
  void OnInitDialog();

protected:
  void OnCommand(int id) override;
};

}  // namespace kestruneui::panes
