#pragma once
// The library's move dialogs run by the real dialog pool over a tree rig:
// helpers to drive them, and the scenarios both stores run.
#include <QDialog>
#include <QTreeWidget>

#include <functional>
#include <vector>

#include "IKestruneDlgPool.h"
#include "QuorPtr.h"
#include "tree_support.h"

class QPushButton;

namespace treetest {

// The program's dialog pool, published in place of the rig's stand-in for
// its lifetime, so the tree's delete runs the real dialog too.
class RealDialogs {
public:
  RealDialogs();
  ~RealDialogs();
  // Runs the dialog over the rig's tree; `drive` works the shown dialog, and
  // the dialog's own end code is the answer (-7 when it is still open).
  int Run(TreeRig& rig, UINT id, const std::function<void(QDialog&)>& drive);

private:
  quor::RootPtr<IKestruneDlgPool> m_pool;
};

QTreeWidget* DialogTree(QDialog& dialog);
QPushButton* DialogButton(QDialog& dialog, int id);
QTreeWidgetItem* ItemIn(QTreeWidget* tree, int id);
// Clicks the node's row in the tree.
void ClickNode(QTreeWidget* tree, int id);
// Makes the category under the parent through the library tree.
int MakeCategory(TreeRig& rig, int parent, const char* name);
// Selects the category in the tree controller, as the library tree does.
void SelectCategory(TreeRig& rig, int id);
int StoredParent(TreeRig& rig, int id);
// The item-list messages UWM_LIST_ITEMSCHANGED recorded so far.
std::vector<Delivery> ListChanges();

// Moves a category under another and then under the root through 140: only
// a new parent may be chosen, the library tree moves it, the store holds it.
void CheckMoveCategoryDialog(TreeRig& rig);
// Moves two of three selected items (one is not stored) through 139 with
// their attachments; an unselected item stays.
void CheckMoveItemDialog(TreeRig& rig, IKestruneDataWorker* writer);

}  // namespace treetest
