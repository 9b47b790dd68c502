// The move and delete dialogs of the library on a SQLite library, run by the
// real dialog pool over the pool's category trees and the real controllers:
// what the person sees and may choose, and what the store holds afterwards.
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "KestruneQueryIds.h"
#include "QuorPublished.h"
#include "StoreCalls.h"
#include "controllers.h"
#include "move_support.h"
#include "platform/ui/modal.h"
#include "store_scenarios.h"

namespace treetest {
namespace {

// Adds nothing to its base and serves to give these tests a suite name of their own.
class MoveDialogs : public TreeOnSQLiteLibrary {};

TEST_F(MoveDialogs, MoveCategoryOffersOnlyANewParent) { CheckMoveCategoryDialog(*rig); }

TEST_F(MoveDialogs, MoveItemsMovesTheStoredSelectionWithItsAttachments) { CheckMoveItemDialog(*rig, writer); }

// Both runs pick B as the new parent of C, which sits under A. The first ends with Cancel. The
// second ends with OK while the library tree has no node for C, and the store still shows A, so an
// answer of IDOK alone does not prove a move.
TEST_F(MoveDialogs, MoveCategoryCancelledOrMissingFromTheLibraryTreeMovesNothing) {
  RealDialogs dialogs;
  const int a = Make(0, "A");
  const int b = Make(0, "B");
  const int c = Make(a, "C");
  SelectCategory(*rig, c);
  EXPECT_EQ(dialogs.Run(*rig, IDD_MOVECATEGORY,
                        [&](QDialog& dialog) {
                          ClickNode(DialogTree(dialog), b);
                          QTest::mouseClick(DialogButton(dialog, IDCANCEL), Qt::LeftButton);
                        }),
            IDCANCEL);
  EXPECT_EQ(StoredParent(*rig, c), a);

  // The library tree shows the status groups, not the categories.
  uictest::IntOption(InfoIntOption::OrganizeMode) = 1;
  rig->Send(UWM_TREE_RELOAD);
  // The id is written straight into the controller's selection, which works although the tree now
  // has no such node. It follows the reload so that nothing the reload does to the selection
  // matters.
  SelectCategory(*rig, c);
  EXPECT_EQ(dialogs.Run(*rig, IDD_MOVECATEGORY,
                        [&](QDialog& dialog) {
                          ClickNode(DialogTree(dialog), b);
                          QTest::mouseClick(DialogButton(dialog, IDOK), Qt::LeftButton);
                        }),
            IDOK);
  EXPECT_EQ(StoredParent(*rig, c), a);
}

// The item controller is published but never given a selection. The dialog can still be accepted,
// the item keeps its category, and the list gets one message with a count of 0.
TEST_F(MoveDialogs, MoveItemsWithNothingSelectedWritesNothingAndStillTellsTheList) {
  RealDialogs dialogs;
  auto items = uictest::MakeObject<kestruneuic::CKestruneItemListController>();
  quor::Publish<IKestruneItemListController>(items.get());
  const int from = Make(0, "From");
  const int to = Make(0, "To");
  const std::int64_t item = uictest::AddItem(writer, {uictest::T(KFIELD_TITLE, u"item"), uictest::I(KFIELD_SUBID, from)});
  // Making the categories may have sent messages too, and the last check compares the complete
  // list.
  deliveries.clear();
  EXPECT_EQ(dialogs.Run(*rig, IDD_MOVEITEM,
                        [&](QDialog& dialog) {
                          ClickNode(DialogTree(dialog), to);
                          QTest::mouseClick(DialogButton(dialog, IDOK), Qt::LeftButton);
                        }),
            IDOK);
  // Withdrawn before the ASSERT below, which leaves the test at once on failure and would destroy
  // the controller while it was still published.
  quor::Unpublish<IKestruneItemListController>();
  kestruneuic::RecordSetLease set(writer, QUERY_ITEM_ATTACHMENTS, nullptr, kestruneuic::IdParameter(item));
  ASSERT_EQ(set.Count(), 1);
  // No category has this id, so a read that fills in nothing fails the comparison.
  int category = -1;
  set.At(0)->GetInt(KFIELD_SUBID, &category);
  EXPECT_EQ(category, from);
  EXPECT_EQ(ListChanges(), (std::vector<Delivery>{{CTLKIND_LIST, UWM_LIST_ITEMSCHANGED, 0}}));
}

// The tree opens this dialog itself on the delete message, so the test installs its own hook
// instead of calling Run; RealDialogs is still needed to publish the real pool.
TEST_F(MoveDialogs, DeleteFromTheTreeNeedsBothConfirmations) {
  RealDialogs dialogs;
  const int a = Make(0, "A");
  const int doomed = Make(0, "Doomed");
  rig->Send(UWM_TREE_SELECTNODE, static_cast<WPARAM>(doomed));
  std::vector<int> answers;
  // The hook holds this by reference, so one hook cancels the first run and confirms the second.
  bool confirm = false;
  plat::ModalHooks hooks;
  hooks.runDialog = [&](QDialog* dialog) {
    dialog->show();
    auto* first = dialog->findChild<QCheckBox*>("1105");
    auto* second = dialog->findChild<QCheckBox*>("1106");
    QPushButton* ok = DialogButton(*dialog, IDOK);
    EXPECT_FALSE(ok->isEnabled());
    // Aims at the left edge, where the check indicator is, because a check box ignores clicks on
    // the empty space beside its text.
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(8, first->height() / 2));
    EXPECT_FALSE(ok->isEnabled()) << "one box";
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(8, second->height() / 2));
    EXPECT_TRUE(ok->isEnabled());
    if (!confirm) {
      // Clearing one box must disable OK again, which shows that the button follows the present
      // state of both boxes.
      QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(8, first->height() / 2));
      EXPECT_FALSE(ok->isEnabled()) << "unchecked again";
      QTest::mouseClick(DialogButton(*dialog, IDCANCEL), Qt::LeftButton);
    } else {
      QTest::mouseClick(ok, Qt::LeftButton);
    }
    answers.push_back(dialog->result());
    return dialog->result();
  };
  plat::SetModalHooks(hooks);
  rig->Send(UWM_TREE_DELETECATEGORY);
  EXPECT_TRUE(rig->HasCategory(doomed)) << "Cancel keeps it";
  confirm = true;
  rig->Send(UWM_TREE_DELETECATEGORY);
  // One answer for each delete message, in order: 2 is Cancel and 1 is OK.
  EXPECT_EQ(answers, (std::vector<int>{2, 1}));
  EXPECT_FALSE(rig->HasCategory(doomed));
  EXPECT_TRUE(rig->HasCategory(a));
}

}  // namespace
}  // namespace treetest
