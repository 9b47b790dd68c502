// The category tree against the real tree controller on a SQLite library:
// building in every mode and role, the selection guard and what a selection
// change sends, moves, the menu and keys, and the whole create-move-delete
// round through the store.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidgetItemIterator>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

#include "shell/ComponentState.h"
#include "shell/CtlDrag.h"
#include "StoreCalls.h"
#include "platform/text.h"
#include "platform/ui/commands.h"
#include "platform/ui/modal.h"
#include "support.h"
#include "tree_support.h"

namespace treetest {
namespace {

using kestruneui::kNodeIdRole;

// Compares rows by the node id in their item data, not by their text. A missing item gives -99,
// which keeps it apart from the category root, whose id is 0.
class TreeOnSQLite : public TreeOnSQLiteLibrary {
protected:
  int NodeOf(QTreeWidgetItem* item) { return item ? item->data(0, kNodeIdRole).toInt() : -99; }
  int Current() { return NodeOf(rig->view()->currentItem()); }
  // Node ids of the top-level rows.
  std::vector<int> TopLevel() {
    std::vector<int> ids;
    for (int i = 0; i < rig->view()->topLevelItemCount(); ++i) ids.push_back(NodeOf(rig->view()->topLevelItem(i)));
    return ids;
  }
};

// Runs the scenario shared with the other store; writer belongs to the same library as the rig, so
// records it inserts appear after a reload.
TEST_F(TreeOnSQLite, CreateMoveReloadDelete) { CheckCategoriesThroughTheTree(*rig, writer); }

TEST_F(TreeOnSQLite, CategoryModeShowsFixedNodesSpacerAndCategories) {
  const std::vector<int> top = TopLevel();
  // Fatal on a mismatch, because the rows at index 0 and 2 are used below without another check.
  ASSERT_EQ(top, (std::vector<int>{NODE_LIBRARY, NODE_PLACEHOLDER, 0}));
  QTreeWidgetItem* library = rig->view()->topLevelItem(0);
  EXPECT_TRUE(library->isExpanded());
  EXPECT_EQ(NodeOf(library->child(0)), NODE_UNFILED);
  // Each fixed node says in its tooltip what it shows.
  std::map<int, QString> tips;
  // Keyed by node id, so the size of 6 also proves that the children have six different ids.
  for (int i = 0; i < library->childCount(); ++i) tips[NodeOf(library->child(i))] = library->child(i)->toolTip(0);
  EXPECT_EQ(tips.size(), 6u);
  EXPECT_EQ(tips[NODE_FAVORITES], QStringLiteral("Items rated five stars"));
  EXPECT_TRUE(tips[NODE_PAGE_A].contains(QStringLiteral("tracks and files"))) << tips[NODE_PAGE_A].toStdString();
  EXPECT_TRUE(tips[NODE_HOLDING].contains(QStringLiteral("Buy items"))) << tips[NODE_HOLDING].toStdString();
  for (const auto& [node, tip] : tips) EXPECT_FALSE(tip.isEmpty()) << node;
  QTreeWidgetItem* root = rig->view()->topLevelItem(2);
  EXPECT_TRUE(root->isExpanded());
  ASSERT_GT(root->childCount(), 1) << "the default categories";
  // Strictly less for each neighbouring pair: two default categories whose names differ only in
  // case would fail here.
  for (int i = 1; i < root->childCount(); ++i)
    EXPECT_LT(root->child(i - 1)->text(0).compare(root->child(i)->text(0), Qt::CaseInsensitive), 0);
  EXPECT_EQ(Current(), 0) << "LastCollectionCategory 0 selects the category root";
}

TEST_F(TreeOnSQLite, StatusModeBuildsGroupsBetweenSpacers) {
  uictest::IntOption(InfoIntOption::OrganizeMode) = 1;
  rig->Send(UWM_TREE_RELOAD);
  EXPECT_EQ(TopLevel(), (std::vector<int>{NODE_STATUS_ROOT, NODE_PLACEHOLDER, NODE_TARGET_ROOT, NODE_PLACEHOLDER,
                                         NODE_DATE_ROOT}));
  // Rows 0, 2 and 4 are the groups; 1 and 3 are the spacers.
  for (int i : {0, 2, 4}) EXPECT_TRUE(rig->view()->topLevelItem(i)->isExpanded());
  // The selection lands on the first status node when the library has one, otherwise on the node
  // that stands for none.
  EXPECT_EQ(Current(), rig->Item(NODE_STATUS_BASE) ? NODE_STATUS_BASE : NODE_STATUS_NONE);

  uictest::IntOption(InfoIntOption::OrganizeMode) = 2;
  rig->Send(UWM_TREE_RELOAD);
  // Five rows are those left from status mode. A rebuild in category mode would give three, as the
  // test above shows.
  EXPECT_EQ(TopLevel().size(), 5u) << "tag mode leaves the hidden tree alone";
}

TEST_F(TreeOnSQLite, MoveDialogTreeLeavesTheMovedBranchOutAndBoldsItsParent) {
  const int a = Make(0, "A");
  const int b = Make(a, "B");
  Make(b, "Under B");
  const int sibling = Make(a, "C");
  int* selection = nullptr;
  // The controller hands out a pointer to its own selection value. Writing b through it names B as
  // the category being moved, without touching the main tree's current row.
  ASSERT_EQ(rig->controller()->GetSelection(1, &selection), S_OK);
  *selection = b;

  // A plain tree widget is attached to the pool under its own control id, so it shares the
  // controller with the main tree but has separate rows.
  QTreeWidget dialogTree;
  ASSERT_EQ(rig->pool()->AttachControl(&dialogTree, CTLKIND_TREE, 0x9200, 2), S_OK);
  SendMessageW(&dialogTree, UWM_TREE_INIT, 0, 0);
  SendMessageW(&dialogTree, UWM_TREE_RELOAD, 0, 0);
  ASSERT_EQ(dialogTree.topLevelItemCount(), 1) << "categories only";
  QTreeWidgetItem* aItem = nullptr;
  // Walks every row, since B must be missing at any depth. A had the children B and C, so one
  // remaining child means that B's whole branch was left out and C was kept.
  for (QTreeWidgetItemIterator it(&dialogTree); *it; ++it) {
    const int id = NodeOf(*it);
    EXPECT_NE(id, b);
    if (id == a) aItem = *it;
  }
  ASSERT_NE(aItem, nullptr);
  EXPECT_TRUE(aItem->font(0).bold());
  ASSERT_EQ(aItem->childCount(), 1);
  EXPECT_EQ(NodeOf(aItem->child(0)), sibling);
  EXPECT_TRUE(aItem->parent()->isExpanded());

  // The dialog's tree writes nothing: a drop reported to it moves nothing.
  SendMessageW(&dialogTree, UWM_TREE_SETDROPNODE, 0, 1);
  // The block carries the id given to AttachControl, so the drop counts as coming from this very
  // tree. The drop node is the root, and a move would have taken C out of A.
  const kestruneui::CtlDragData block{kestruneui::CTLDRAG_FROM_TREE, 0, sibling, 0x9200};
  SendMessageW(&dialogTree, UWM_DROPPEDONTREE, 0, reinterpret_cast<LPARAM>(&block));
  EXPECT_EQ(aItem->child(0)->parent(), aItem);
  int parent = -5;
  ASSERT_TRUE(rig->HasCategory(sibling, nullptr, &parent));
  EXPECT_EQ(parent, a);
}

TEST_F(TreeOnSQLite, GuardedNodesNeverTakeTheSelection) {
  // Starts from a selectable fixed node, so that a refused click is seen as no change.
  rig->Send(UWM_TREE_SELECTNODE, NODE_UNFILED);
  ASSERT_EQ(Current(), NODE_UNFILED);
  for (int guarded : {NODE_LIBRARY, NODE_PLACEHOLDER}) {
    rig->Click(guarded);
    EXPECT_EQ(Current(), NODE_UNFILED) << guarded;
  }
  // The last fixed node, then Down onto the spacer.
  QTreeWidgetItem* library = rig->Item(NODE_LIBRARY);
  // The row directly above the spacer, which makes a single Down key meet the spacer next.
  const int last = NodeOf(library->child(library->childCount() - 1));
  rig->Click(last);
  ASSERT_EQ(Current(), last);
  QTest::keyClick(rig->view(), Qt::Key_Down);
  EXPECT_EQ(Current(), 0) << "Down passes over the spacer";
  // Qt keeps the current item and the selected items apart, so both are checked.
  EXPECT_EQ(rig->view()->selectedItems().value(0), rig->Item(0));
  QTest::keyClick(rig->view(), Qt::Key_Up);
  EXPECT_EQ(Current(), last);
  // Selecting by message is refused as well, and the current node stays. This differs from an
  // unknown id, which falls back to the root.
  rig->Send(UWM_TREE_SELECTNODE, NODE_LIBRARY);
  EXPECT_EQ(Current(), last);
}

TEST_F(TreeOnSQLite, SelectionChangesTellTheViews) {
  // The first child in sort order, whatever its name is; the variable's name does not matter.
  const int books = NodeOf(rig->Item(0)->child(0));
  rig->Click(books);
  const std::vector<Delivery> toCategory = {{-1, UWM_CLIENT_SETSEARCHMODE, 0},
                                            {CTLKIND_TOOLBAR, UWM_TOOLBAR_UPDATEBUTTONS, 0},
                                            {CTLKIND_LIST, UWM_LIST_RELOAD, 0}};
  // The order among the different windows is not fixed for this case, so a copy is sorted by kind
  // and message. The expected list is written in that sorted order, with the client's -1 first.
  std::vector<Delivery> sorted = deliveries;
  auto byKind = [](const Delivery& x, const Delivery& y) { return std::tie(x.kind, x.message) < std::tie(y.kind, y.message); };
  std::sort(sorted.begin(), sorted.end(), byKind);
  EXPECT_EQ(sorted, toCategory);
  EXPECT_EQ(uictest::IntOption(InfoIntOption::LastCollectionCategory), books);
  int* selection = nullptr;
  ASSERT_EQ(rig->controller()->GetSelection(1, &selection), S_OK);
  EXPECT_EQ(*selection, books);

  deliveries.clear();
  rig->Click(0);
  // Here the order counts: the list is cleared and the start page shown before the client and the
  // toolbar are told.
  EXPECT_EQ(deliveries, (std::vector<Delivery>{{-1, WM_COMMAND, 40084},
                                               {CTLKIND_LIST, UWM_LIST_CLEAR, 0},
                                               {CTLKIND_HTML, UWM_HTML_SHOWSTARTPAGE, 0},
                                               {-1, UWM_CLIENT_SETSEARCHMODE, 0},
                                               {CTLKIND_TOOLBAR, UWM_TOOLBAR_UPDATEBUTTONS, 0}}));
  deliveries.clear();
  rig->Click(NODE_PAGE_A);
  // Only the third delivery is checked; at() throws when fewer arrived, instead of reading past
  // the end.
  EXPECT_EQ(deliveries.at(2), (Delivery{CTLKIND_HTML, UWM_HTML_PLAYMUSIC, 0}));
  deliveries.clear();
  rig->Click(NODE_UNFILED);
  EXPECT_EQ(deliveries.at(0), (Delivery{CTLKIND_LIST, UWM_LIST_RELOAD, 0}));
  EXPECT_EQ(deliveries.at(1), (Delivery{-1, UWM_CLIENT_SETSEARCHMODE, 0})) << "leaving a page ends search mode";

  // A click on the selected category shows its view again (leaving a
  // search) and starts no rename.
  rig->Click(books);
  // Lets the double-click time run out, so that the next click counts as a single one: with an
  // interval of 400 ms it waits 450. The deferred deletion then removes any old editor.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  deliveries.clear();
  rig->Click(books);
  // A rename by a second click would open its editor only after the double-click time, so the
  // check has to wait longer than that.
  QTest::qWait(QApplication::doubleClickInterval() + 200);
  EXPECT_EQ(rig->view()->findChild<QLineEdit*>(), nullptr) << "no label editor";
  std::vector<Delivery> again = deliveries;
  std::sort(again.begin(), again.end(), byKind);
  EXPECT_EQ(again, toCategory);

  deliveries.clear();
  rig->Send(UWM_TREE_SELECTNODE, 123456);
  EXPECT_EQ(Current(), 0) << "an unknown node falls back to the category root";
}

TEST_F(TreeOnSQLite, MovesOntoOwnBranchOrParent) {
  const int x = Make(0, "X");
  const int y = Make(x, "Y");
  // Y lies under X, so this move would cut the branch off from the root. Both the shown parent and
  // the stored one must stay 0.
  rig->DragOnto(x, y);
  EXPECT_EQ(rig->Item(x)->parent(), rig->Item(0)) << "not onto its own descendant";
  int parent = -5;
  ASSERT_TRUE(rig->HasCategory(x, nullptr, &parent));
  EXPECT_EQ(parent, 0);

  // Takes the selection away from Y first, so that finding it on Y afterwards is the work of the
  // drag.
  rig->Send(UWM_TREE_SELECTNODE, 0);
  rig->DragOnto(y, x);
  EXPECT_EQ(rig->Item(y)->parent(), rig->Item(x)) << "onto its own parent it stays";
  EXPECT_EQ(Current(), y);

  // A block naming a node the tree does not show moves nothing.
  rig->Send(UWM_TREE_SETDROPNODE, static_cast<WPARAM>(x), 1);
  const kestruneui::CtlDragData unknown{kestruneui::CTLDRAG_FROM_TREE, 0, 424242, IDC_TREE};
  rig->Send(UWM_DROPPEDONTREE, 0, reinterpret_cast<LPARAM>(&unknown));
  EXPECT_EQ(Current(), y);
  // Special nodes are no targets.
  rig->Send(UWM_TREE_SETDROPNODE, static_cast<WPARAM>(NODE_UNFILED), 1);
  const kestruneui::CtlDragData moveY{kestruneui::CTLDRAG_FROM_TREE, 0, y, IDC_TREE};
  rig->Send(UWM_DROPPEDONTREE, 0, reinterpret_cast<LPARAM>(&moveY));
  EXPECT_EQ(rig->Item(y)->parent(), rig->Item(x));
  // The root is a target.
  rig->Send(UWM_TREE_SETDROPNODE, 0, 1);
  rig->Send(UWM_DROPPEDONTREE, 0, reinterpret_cast<LPARAM>(&moveY));
  EXPECT_EQ(rig->Item(y)->parent(), rig->Item(0));
  ASSERT_TRUE(rig->HasCategory(y, nullptr, &parent));
  EXPECT_EQ(parent, 0);
}

TEST_F(TreeOnSQLite, ContextMenuAndKeysGoToTheFrame) {
  std::vector<bool> deleteEnabled;
  plat::ModalHooks hooks;
  // Takes the place of the open menu: it notes whether command 40024 is enabled and answers 40022
  // as if the user had picked it.
  hooks.trackMenu = [&](QMenu* menu, const QPoint&) -> UINT {
    for (QAction* action : menu->actions())
      if (plat::CommandId(action) == 40024) deleteEnabled.push_back(action->isEnabled());
    return 40022;
  };
  plat::SetModalHooks(hooks);
  rig->Click(0);
  deliveries.clear();
  // One event with one position serves all three requests, so the different outcomes come from the
  // selected node and not from the place of the click.
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
  QApplication::sendEvent(rig->view()->viewport(), &menu);
  rig->Click(NODE_UNFILED);
  QApplication::sendEvent(rig->view()->viewport(), &menu);  // not on a special node
  const int books = NodeOf(rig->Item(0)->child(0));
  rig->Click(books);
  QApplication::sendEvent(rig->view()->viewport(), &menu);
  // Two entries for three requests: on the special node the hook was never called. The first is
  // the root's, the second the category's.
  EXPECT_EQ(deleteEnabled, (std::vector<bool>{false, true})) << "delete is greyed for the root";
  // Counted instead of compared as a list, because the clicks in between add deliveries of their
  // own.
  const auto commands = std::count(deliveries.begin(), deliveries.end(), Delivery{-2, WM_COMMAND, 40022});
  EXPECT_EQ(commands, 2);

  deliveries.clear();
  QTest::keyClick(rig->view(), Qt::Key_Insert);
  QTest::keyClick(rig->view(), Qt::Key_Delete);
  // The keys just send commands to the frame. The frame records them and does nothing more, so no
  // category is created or deleted here.
  EXPECT_EQ(deliveries, (std::vector<Delivery>{{-2, WM_COMMAND, 40020}, {-2, WM_COMMAND, 40024}}));

  // New category on a special node creates nothing.
  rig->Click(NODE_UNFILED);
  const int rows = rig->Item(0)->childCount();
  rig->Send(UWM_TREE_NEWCATEGORY);
  EXPECT_EQ(rig->Item(0)->childCount(), rows);
}

TEST_F(TreeOnSQLite, ReadOnlyWritesNothing) {
  const int books = NodeOf(rig->Item(0)->child(0));
  const int rows = rig->Item(0)->childCount();
  // Set after the tree was built, so the commands must look at the option when they run.
  uictest::IntOption(InfoIntOption::ReadOnly) = 1;
  // An ordinary category is selected, one that could otherwise be deleted or renamed, so the
  // refusals below come from the read-only option.
  rig->Click(books);
  rig->Send(UWM_TREE_NEWCATEGORY);
  rig->Send(UWM_TREE_DELETECATEGORY);
  // The delete question must not even be asked; kind -3 is how the rig records a dialog.
  EXPECT_EQ(std::count(deliveries.begin(), deliveries.end(), Delivery{-3, IDD_DELETECATEGORY, 0}), 0);
  EXPECT_EQ(rig->Item(0)->childCount(), rows);
  rig->Send(UWM_TREE_EDITCARETLABEL);
  EXPECT_EQ(rig->view()->findChild<QLineEdit*>(), nullptr);
}

// A rename re-sorts the renamed category among its siblings (by name without
// regard to case), even when the caret has moved on by the time the re-sort
// runs: the next category is made, or a click elsewhere commits the edit.
TEST_F(TreeOnSQLite, RenameKeepsSiblingsSortedWhereverTheCaretIs) {
  // Answers an empty list when the parent is not shown, which then fails the comparisons on
  // front() or on the order.
  const auto names = [this](int parent) {
    std::vector<QString> texts;
    QTreeWidgetItem* item = rig->Item(parent);
    for (int i = 0; item && i < item->childCount(); ++i) texts.push_back(item->child(i)->text(0));
    return texts;
  };
  const auto sorted = [](std::vector<QString> texts) {
    // A stable sort keeps names that are equal apart from case in their shown order, so such pairs
    // do not fail the comparison.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return texts;
  };
  // Created out of order on purpose. Each call selects the root first, so the caret has left the
  // previous category when the next one is made.
  Make(0, "zulu");
  const int mid = Make(0, "mid");
  Make(0, "Alpha");
  rig->ProcessPosted();
  EXPECT_EQ(names(0), sorted(names(0)));
  EXPECT_EQ(names(0).front(), QStringLiteral("Alpha"));

  const int inner = Make(mid, "inner");
  rig->Send(UWM_TREE_SELECTNODE, static_cast<WPARAM>(mid));
  // Without this, findChild below could return the editor left over from creating "inner".
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the last label editor
  rig->Send(UWM_TREE_EDITCARETLABEL);
  auto* editor = rig->view()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("Aardvark"));
  rig->Click(inner);  // moving the caret commits the edit
  rig->ProcessPosted();
  // The second round handles work that was queued while the first one ran.
  rig->ProcessPosted();
  // The re-sort moves the renamed row but must not pull the caret back to it. "Aardvark" comes
  // before "Alpha" and so takes the first place.
  EXPECT_EQ(Current(), inner);
  EXPECT_EQ(names(0).front(), QStringLiteral("Aardvark"));
  EXPECT_EQ(names(0), sorted(names(0)));
  std::u16string stored;
  ASSERT_TRUE(rig->HasCategory(mid, &stored));
  EXPECT_EQ(stored, u"Aardvark");

  // Blanks only are no name: the category keeps its own.
  rig->Send(UWM_TREE_SELECTNODE, static_cast<WPARAM>(mid));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  rig->Send(UWM_TREE_EDITCARETLABEL);
  editor = rig->view()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("   "));
  QTest::keyClick(editor, Qt::Key_Return);
  rig->ProcessPosted();
  // The stored name and the shown label are checked separately, since either could keep the blanks
  // without the other.
  ASSERT_TRUE(rig->HasCategory(mid, &stored));
  EXPECT_EQ(stored, u"Aardvark");
  EXPECT_EQ(rig->Item(mid)->text(0), QStringLiteral("Aardvark"));
}

}  // namespace
}  // namespace treetest
