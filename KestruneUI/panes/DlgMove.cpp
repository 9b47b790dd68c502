/*
 * Lets the user pick a target node in a category tree and moves the selected items or the selected
 * category there, and asks for a double confirmation before a category is deleted. The base dialog
 * hands its tree to the control pool, keeps the last selected node id and lets the derived class
 * decide through UpdateOk() whether that node is a valid target; OK then runs Move() and closes.
 * Items are moved by writing changed records, a category by replaying a drop on the library tree.
 * OnInitDialog() must succeed before a move, since it finds the pool that both Move() methods send
 * messages through.
 */
#include "DlgMove.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <set>
#include <vector>

#include "IKestruneCtlPool.h"
#include "IKestruneItemListController.h"
#include "IKestruneTreeController.h"
#include "KestruneQueryIds.h"
#include "LendingStore.h"
#include "QuorPtr.h"
#include "QuorPublished.h"

namespace kestruneui::panes {
namespace {

// The pool control id of a move dialog's tree.
constexpr UINT kDialogTreeId = IDC_MOVE_TREE;

// The selected category and every category below it, from the controller's
// category nodes.
std::set<std::int64_t> SelectedBranch(IKestruneTreeController* controller) {
  int* selection = nullptr;
  int count = 0;
  if (!controller || FAILED(controller->GetSelection(1, &selection)) || !selection ||
      FAILED(controller->GetNodeCount(TREEKIND_CATEGORY, &count)))
    return {};
  // The nodes may come in an order where a child stands before its parent, so the passes repeat
  // until one adds nothing. With 3 selected and the nodes 7 (parent 5) and 5 (parent 3) in that
  // order, the first pass adds 5, the second adds 7 and the third ends the loop. A node already in
  // the set does not count as growth, so the loop ends even if parents form a circle.
  std::set<std::int64_t> branch{*selection};
  for (bool grown = true; grown;) {
    grown = false;
    for (int index = 0; index < count; ++index) {
      int id = 0;
      const char16_t* name = nullptr;
      TREENODEINFO* info = nullptr;
      if (SUCCEEDED(controller->GetNodeIdAt(TREEKIND_CATEGORY, index, &id)) &&
          SUCCEEDED(controller->GetNode(TREEKIND_CATEGORY, id, &name, &info)) && info && branch.count(info->parent) &&
          branch.insert(id).second)
        grown = true;
    }
  }
  return branch;
}

// How many of the items that go with the selected category have a copy on
// loan.
int LentItemsOfSelectedCategory() {
  const std::set<std::int64_t> branch =
      SelectedBranch(quor::Find<IKestruneTreeController>());
  WorkerLease worker(quor::Find<IKestruneDataLayer>());
  // Zero also stands for a selection or data layer that cannot be reached; the delete dialog then
  // shows no loan line.
  if (branch.empty() || !worker) return 0;
  std::vector<std::int64_t> items;
  for (const std::int64_t category : branch) {
    RecordSetLease set(worker.get(), QUERY_CATEGORY_ITEM_IDS, {&category, 1});
    for (int row = 0; row < set.Count(); ++row) {
      std::int64_t id = 0;
      if (ReadInt64(set.At(row), KFIELD_ID, id)) items.push_back(id);
    }
  }
  return CountItemsOnLoan(worker.get(), items);
}

}  // namespace

CDlgMoveBase::CDlgMoveBase(QWidget* parent, int role, const QString& title, const QString& text)
    : CPaneDialog(parent), m_tree(Name(new QTreeWidget(this), IDC_MOVE_TREE)), m_role(role) {
  setWindowTitle(title);
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  auto* label = Name(new QLabel(text, this), IDC_MOVE_TEXT);
  label->setWordWrap(true);
  layout->addWidget(label);
  layout->addWidget(m_tree, 1);
  AddOkCancel(layout);
  resize(360, 420);
}

bool CDlgMoveBase::OnInitDialog() {
  // Disabled before the first way out of this method: only UpdateOk() enables OK again, and it is
  // called from the connection made after the tree is attached. Move() can therefore rely on
  // m_pool.
  Button(IDOK)->setEnabled(false);
  m_pool = quor::Find<IKestruneCtlPool>();
  if (!m_pool || FAILED(m_pool->AttachControl(m_tree, CTLKIND_TREE, kDialogTreeId, m_role))) return false;
  // Both messages go out before the connection below, since a connection to a selection model that
  // the fill replaces would no longer report what the user selects.
  SendMessageW(m_tree, UWM_TREE_INIT, 0, 0);
  SendMessageW(m_tree, UWM_TREE_RELOAD, 0, 0);
  // The tree sets its own selection model on its first fill; follow that
  // one's selection (focus alone moves the caret, not the selection).
  QObject::connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   [this](const QItemSelection& selected) {
                     // A change that only deselects brings no new index; the chosen node and the
                     // state of OK then stay as they were.
                     if (selected.indexes().isEmpty()) return;
                     m_chosen = selected.indexes().first().data(TREEITEM_NODEID_ROLE).toInt();
                     UpdateOk();
                   });
  return true;
}

void CDlgMoveBase::OnCommand(int id) {
  if (id == IDOK && Button(IDOK)->isEnabled()) {
    Move();
    done(IDOK);
  } else if (id == IDCANCEL) {
    done(IDCANCEL);
  }
}

CDlgMoveItem::CDlgMoveItem(QWidget* parent)
    : CDlgMoveBase(parent, 1, tr("Move items"), tr("Choose the category the selected items move into.")),
      m_items(quor::Find<IKestruneItemListController>()) {}

// Items need a node id above 0, while a category may also move to node 0.
void CDlgMoveItem::UpdateOk() { Button(IDOK)->setEnabled(ChosenNode() > 0); }

void CDlgMoveItem::Move() {
  std::vector<std::int64_t> ids;
  const std::int64_t* selection = nullptr;
  // The ids are copied so that the message at the end names the same items even if the
  // controller's own selection array changes during the write.
  int count = 0;
  if (m_items && SUCCEEDED(m_items->GetSelection(1, &selection, &count)) && selection && count > 0)
    ids.assign(selection, selection + count);
  if (WorkerLease worker(quor::Find<IKestruneDataLayer>()); worker) {
    std::vector<quor::RootPtr<IKestruneRecord>> moved;
    for (const std::int64_t& id : ids) {
      auto record = kestrune::ReadItem(worker.get(), id);
      // An item that cannot be read is left out and the others still move.
      if (!record) continue;
      record->SetInt(KFIELD_SUBID, ChosenNode());
      moved.push_back(std::move(record));
    }
    if (!moved.empty()) {
      // These are borrowed pointers: the records stay owned by the vector moved, which has to live
      // until ModifyRecords() returns. All changes go out in one call.
      std::vector<IKestruneRecord*> records;
      for (const auto& record : moved) records.push_back(record.get());
      worker->ModifyRecords(records.data(), static_cast<int>(records.size()));
    }
  }
  // The message carries the number of ids and a pointer into the local vector, so the receiver may
  // use the pointer only during the call.
  m_pool->SendControlMessage(CTLKIND_LIST, IDC_LIST, UWM_LIST_ITEMSCHANGED, ids.size(),
                             reinterpret_cast<LPARAM>(ids.data()));
}

CDlgMoveCategory::CDlgMoveCategory(QWidget* parent)
    : CDlgMoveBase(parent, 2, tr("Move category"), tr("Choose where the selected category moves to.")),
      m_controller(quor::Find<IKestruneTreeController>()) {}

void CDlgMoveCategory::UpdateOk() {
  if (ChosenNode() < 0) {
    Button(IDOK)->setEnabled(false);
    return;
  }
  int* selection = nullptr;
  const char16_t* name = nullptr;
  TREENODEINFO* info = nullptr;
  if (!m_controller || FAILED(m_controller->GetSelection(1, &selection)) || !selection ||
      FAILED(m_controller->GetNode(TREEKIND_CATEGORY, *selection, &name, &info)) || !info)
    return;  // the moved category cannot be read: OK keeps its state
  // Choosing the present parent would change nothing, so OK is off for it: for a category under
  // node 3, choosing 3 disables OK and choosing 5 enables it.
  Button(IDOK)->setEnabled(ChosenNode() != info->parent);
}

void CDlgMoveCategory::Move() {
  int* selection = nullptr;
  if (ChosenNode() < 0 || !m_controller || FAILED(m_controller->GetSelection(1, &selection)) || !selection) return;
  // The library tree finds both nodes itself: the drop highlight lands only on
  // a node it shows, and the drop moves only a category it shows.
  m_pool->SendControlMessage(CTLKIND_TREE, IDC_TREE, UWM_TREE_SETDROPNODE, static_cast<WPARAM>(ChosenNode()), 1);
  int highlighted = -1;  // no chosen node: those are 0 and above
  m_pool->SendControlMessage(CTLKIND_TREE, IDC_TREE, UWM_TREE_GETDROPNODE, 0, reinterpret_cast<LPARAM>(&highlighted));
  // Reading the highlight back tells whether the library tree accepted the node. If it shows
  // another node or none, no drop is sent and the category stays where it is.
  if (highlighted == ChosenNode()) {
    CtlDragData block{CTLDRAG_FROM_TREE, 0, *selection, IDC_TREE};
    m_pool->SendControlMessage(CTLKIND_TREE, IDC_TREE, UWM_DROPPEDONTREE, 0, reinterpret_cast<LPARAM>(&block));
  }
  // Sent whether or not the drop took place, so that no highlight from this dialog is left in the
  // library tree.
  m_pool->SendControlMessage(CTLKIND_TREE, IDC_TREE, UWM_TREE_SETDROPNODE, 0, 0);
}

CDlgDeleteCategory::CDlgDeleteCategory(QWidget* parent) : CPaneDialog(parent) {
  setWindowTitle(tr("Delete category"));
  auto* layout = new QVBoxLayout(this);
  auto* warning = Name(new QLabel(tr("The category, its sub-categories and every item filed only under them will "
                                     "be deleted. This cannot be undone."),
                                  this),
                       IDC_DELETECATEGORY_WARNING);
  warning->setWordWrap(true);
  QPalette palette = warning->palette();
  palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
  warning->setPalette(palette);
  warning->setAutoFillBackground(false);
  layout->addWidget(warning);
  // Items on loan go too, with their copies: the question says how many.
  if (const int lent = LentItemsOfSelectedCategory(); lent > 0) {
    auto* loans = Name(new QLabel(tr("%1 of these items have a copy on loan. Their copies go with them, and their "
                                     "loans are no longer shown.")
                                      .arg(lent),
                                  this),
                       IDC_DELETECATEGORY_LOANS);
    loans->setWordWrap(true);
    loans->setPalette(palette);
    layout->addWidget(loans);
  }
  for (const auto& [id, text] : {std::pair{IDC_DELETECATEGORY_CONFIRM1, tr("I want to delete this category.")},
                                 std::pair{IDC_DELETECATEGORY_CONFIRM2, tr("I know the items in it are deleted too.")}}) {
    auto* box = Name(new QCheckBox(text, this), id);
    // OnInitDialog() only derives the state of OK from the two boxes, so it serves as the refresh
    // after a click as well.
    QObject::connect(box, &QCheckBox::clicked, this, [this] { OnInitDialog(); });
    layout->addWidget(box);
  }
  AddOkCancel(layout);
}

void CDlgDeleteCategory::OnInitDialog() {
  Button(IDOK)->setEnabled(Item<QCheckBox>(IDC_DELETECATEGORY_CONFIRM1)->isChecked() &&
                           Item<QCheckBox>(IDC_DELETECATEGORY_CONFIRM2)->isChecked());
}

// The dialog deletes nothing itself: the result 1 tells the caller that both boxes were checked,
// and 2 that the user cancelled.
void CDlgDeleteCategory::OnCommand(int id) {
  if (id == IDOK && Button(IDOK)->isEnabled())
    done(1);
  else if (id == IDCANCEL)
    done(2);
}

}  // namespace kestruneui::panes
