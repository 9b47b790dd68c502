/*
 * Works the move dialogs with real mouse clicks and compares what the store holds afterwards.
 * RealDialogs puts its own dialog pool in the published place, and its Run installs a modal hook
 * that shows the dialog, lets the caller's function click in it and passes the result back. Tree
 * rows are found by the node id kept in each item's data. The two Check functions build their data
 * first, set the controller's selection next, and then run the dialog. Messages are recorded in a
 * shared list, which must be cleared right before a run whose messages are counted.
 */
#include "move_support.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "QuorPublished.h"
#include "component/ProgramTables.h"
#include "KestruneAttachments.h"
#include "KestruneQueryIds.h"
#include "StoreCalls.h"
#include "controllers.h"
#include "platform/ui/modal.h"

namespace treetest {
namespace {

using kestruneui::kNodeIdRole;
using uictest::I;
using uictest::T;

// Describes the single attachment in the record's lists and puts its bytes in content field 0. The
// id is read from the same record after the insert, and -1 comes back if the record has none.
std::int64_t AddItemWithPicture(IKestruneDataWorker* writer, const char16_t* title, int category,
                                std::vector<BYTE> picture) {
  auto item = uictest::MakeRecord({T(KFIELD_TITLE, title), I(KFIELD_SUBID, category)});
  kestrune::AttachmentLists lists;
  lists.count = 1;
  lists.ids = {1};
  lists.types = {kestrune::kAttachmentTypePicture};
  lists.sizes = {static_cast<std::int32_t>(picture.size())};
  // One checksum's worth of a fixed filler value, not computed from the picture.
  lists.checksums.assign(kestrune::kAttachmentChecksumSize, 7);
  kestrune::WriteAttachmentLists(item.get(), lists);
  // Has to agree with the count in the lists above.
  item->SetInt(KFIELD_ATTACHMENTCOUNT, 1);
  item->SetBlob(kestrune::AttachmentContentField(0), picture.data(), static_cast<int>(picture.size()));
  IKestruneRecord* records[] = {item.get()};
  EXPECT_EQ(writer->InsertRecords(records, 1), S_OK);
  std::int64_t id = -1;
  item->GetInt64(KFIELD_ID, &id);
  return id;
}

// The stored category and first attachment's bytes of an item.
std::pair<int, std::vector<BYTE>> Stored(IKestruneDataWorker* writer, std::int64_t id) {
  // Unless exactly one record matches the id, the caller gets category -1 and no bytes, which no
  // expected item equals.
  kestruneuic::RecordSetLease set(writer, QUERY_ITEM_ATTACHMENTS, nullptr, kestruneuic::IdParameter(id));
  std::pair<int, std::vector<BYTE>> stored{-1, {}};
  if (set.Count() != 1) return stored;
  set.At(0)->GetInt(KFIELD_SUBID, &stored.first);
  const void* bytes = nullptr;
  int size = 0;
  // The bytes are copied out because the result outlives the record set.
  if (SUCCEEDED(set.At(0)->GetBlob(kestrune::AttachmentContentField(0), &bytes, &size)) && size > 0)
    stored.second.assign(static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + size);
  return stored;
}

}  // namespace

RealDialogs::RealDialogs()
    : m_pool(static_cast<IKestruneDlgPool*>(QuorNewObject<kestruneui::CProgramDlgPool, IKestruneDlgPool>())) {
  // The pool already published is withdrawn first, so that lookups find this one.
  quor::Unpublish<IKestruneDlgPool>();
  quor::Publish<IKestruneDlgPool>(m_pool.get());
}

// This body runs before m_pool is released, so the pool is withdrawn while it still exists.
RealDialogs::~RealDialogs() {
  plat::SetModalHooks({});
  quor::Unpublish<IKestruneDlgPool>();
}

// Three kinds of answer can be told apart: the dialog's own code, -7 when the driving function
// left it open, and -99 when the pool never filled in a result.
int RealDialogs::Run(TreeRig& rig, UINT id, const std::function<void(QDialog&)>& drive) {
  plat::ModalHooks hooks;
  hooks.runDialog = [&](QDialog* dialog) {
    dialog->show();
    // Clicks are aimed by widget geometry, so the window must be on screen before the driving
    // function starts.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    drive(*dialog);
    return dialog->isVisible() ? -7 : dialog->result();
  };
  plat::SetModalHooks(hooks);
  int result = -99;
  EXPECT_EQ(m_pool->DoModal(rig.view(), id, 0, &result), S_OK);
  // The hook refers to the caller's function, which may be gone once this returns.
  plat::SetModalHooks({});
  return result;
}

QTreeWidget* DialogTree(QDialog& dialog) { return dialog.findChild<QTreeWidget*>("1001"); }

// Controls carry their decimal id as object name, so IDOK is looked up as "1"; the result is null
// if the dialog has no such button.
QPushButton* DialogButton(QDialog& dialog, int id) { return dialog.findChild<QPushButton*>(QString::number(id)); }

QTreeWidgetItem* ItemIn(QTreeWidget* tree, int id) {
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->data(0, kNodeIdRole).toInt() == id) return *it;
  return nullptr;
}

// The ASSERTs leave this helper only: the caller carries on after a failed click, with the failure
// recorded.
void ClickNode(QTreeWidget* tree, int id) {
  ASSERT_NE(tree, nullptr);
  QTreeWidgetItem* item = ItemIn(tree, id);
  ASSERT_NE(item, nullptr) << id;
  // A row outside the visible part has a rectangle outside the viewport, and a click there would
  // miss it.
  tree->scrollToItem(item);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// The new category goes under the selected node, so the parent is selected first; this changes the
// tree's selection as a side effect.
int MakeCategory(TreeRig& rig, int parent, const char* name) {
  rig.Send(UWM_TREE_SELECTNODE, static_cast<WPARAM>(parent));
  return rig.NewCategory(QString::fromLatin1(name));
}

// GetSelection hands out a pointer to the controller's own array, so writing through it changes
// the selection without telling the tree.
void SelectCategory(TreeRig& rig, int id) {
  int* selection = nullptr;
  ASSERT_EQ(rig.controller()->GetSelection(1, &selection), S_OK);
  *selection = id;
}

int StoredParent(TreeRig& rig, int id) {
  // No test uses this as a parent, so a value that was never filled in fails the comparison.
  int parent = -99;
  rig.HasCategory(id, nullptr, &parent);
  return parent;
}

std::vector<Delivery> ListChanges() {
  std::vector<Delivery> changes;
  for (const Delivery& d : deliveries)
    if (d.kind == CTLKIND_LIST && d.message == UWM_LIST_ITEMSCHANGED) changes.push_back(d);
  return changes;
}

void CheckMoveCategoryDialog(TreeRig& rig) {
  RealDialogs dialogs;
  const int a = MakeCategory(rig, 0, "A");
  const int b = MakeCategory(rig, 0, "B");
  const int c = MakeCategory(rig, a, "C");
  MakeCategory(rig, c, "Under C");
  // Comes after the last MakeCategory, since each of those calls moves the selection.
  SelectCategory(rig, c);
  const int result = dialogs.Run(rig, IDD_MOVECATEGORY, [&](QDialog& dialog) {
    QTreeWidget* tree = DialogTree(dialog);
    ASSERT_NE(tree, nullptr);
    QPushButton* ok = DialogButton(dialog, IDOK);
    EXPECT_EQ(ItemIn(tree, c), nullptr) << "the moved branch is not offered";
    EXPECT_NE(ItemIn(tree, b), nullptr);
    EXPECT_FALSE(ok->isEnabled()) << "nothing chosen yet";
    ClickNode(tree, a);
    EXPECT_FALSE(ok->isEnabled()) << "the current parent";
    ClickNode(tree, b);
    EXPECT_TRUE(ok->isEnabled());
    // Going from B back to A shows that OK is worked out anew for each choice and does not stay
    // enabled after one valid pick.
    ClickNode(tree, a);
    EXPECT_FALSE(ok->isEnabled()) << "back to the current parent";
    ClickNode(tree, b);
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(StoredParent(rig, c), b);
  ASSERT_NE(rig.Item(c), nullptr);
  EXPECT_EQ(rig.Item(c)->parent(), rig.Item(b)) << "the library tree moved it";
  // The message writes nothing when no node is highlighted, so the starting value must survive.
  int highlighted = -5;
  rig.Send(UWM_TREE_GETDROPNODE, 0, reinterpret_cast<LPARAM>(&highlighted));
  EXPECT_EQ(highlighted, -5) << "the drop highlight is cleared";

  // C is still the selected category, so this run moves it from B to the root, whose id is 0.
  EXPECT_EQ(dialogs.Run(rig, IDD_MOVECATEGORY,
                        [&](QDialog& dialog) {
                          ClickNode(DialogTree(dialog), 0);
                          QTest::mouseClick(DialogButton(dialog, IDOK), Qt::LeftButton);
                        }),
            IDOK);
  EXPECT_EQ(StoredParent(rig, c), 0) << "the category root is a parent too";
}

void CheckMoveItemDialog(TreeRig& rig, IKestruneDataWorker* writer) {
  RealDialogs dialogs;
  auto items = uictest::MakeObject<kestruneuic::CKestruneItemListController>();
  quor::Publish<IKestruneItemListController>(items.get());
  const int from = MakeCategory(rig, 0, "From");
  const int to = MakeCategory(rig, 0, "To");
  const std::int64_t first = AddItemWithPicture(writer, u"first", from, {1, 2, 3});
  const std::int64_t second = AddItemWithPicture(writer, u"second", from, {9, 8});
  const std::int64_t kept = AddItemWithPicture(writer, u"kept", from, {5});
  // The id without a stored item stands between two real ones, so the second move shows that a gap
  // does not end the work early.
  const std::int64_t selection[] = {first, 999999, second};
  ASSERT_EQ(items->SetSelection(1, selection, 3), S_OK);
  deliveries.clear();
  const int result = dialogs.Run(rig, IDD_MOVEITEM, [&](QDialog& dialog) {
    QTreeWidget* tree = DialogTree(dialog);
    EXPECT_EQ(ItemIn(tree, NODE_UNFILED), nullptr) << "categories only";
    // Unlike in the category dialog, the root is no valid target here, so clicking it must leave
    // OK disabled.
    ClickNode(tree, 0);
    EXPECT_FALSE(DialogButton(dialog, IDOK)->isEnabled()) << "the category root is no category";
    ClickNode(tree, to);
    EXPECT_TRUE(DialogButton(dialog, IDOK)->isEnabled());
    QTest::mouseClick(DialogButton(dialog, IDOK), Qt::LeftButton);
  });
  quor::Unpublish<IKestruneItemListController>();
  EXPECT_EQ(result, IDOK);
  using StoredItem = std::pair<int, std::vector<BYTE>>;
  // Comparing the bytes as well as the category shows that rewriting the item kept its attachment.
  EXPECT_EQ(Stored(writer, first), (StoredItem{to, {1, 2, 3}}));
  EXPECT_EQ(Stored(writer, second), (StoredItem{to, {9, 8}}));
  EXPECT_EQ(Stored(writer, kept), (StoredItem{from, {5}}));
  // The count in the message is the length of the selection, 3, although just two items were
  // stored and moved.
  EXPECT_EQ(ListChanges(), (std::vector<Delivery>{{CTLKIND_LIST, UWM_LIST_ITEMSCHANGED, 3}}));
}

}  // namespace treetest
