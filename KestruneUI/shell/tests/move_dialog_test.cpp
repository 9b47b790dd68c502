// The move and delete dialogs of the library, run by the real dialog pool
// over the pool's category trees, the real tree and item-list controllers and
// a SQLite library: what the person sees and may choose, and what the store
// holds afterwards.
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>

#include "DlgPool.h"
#include "KestruneAttachments.h"
#include "KestruneQueryIds.h"
#include "StoreCalls.h"
#include "controllers.h"
#include "platform/ui/modal.h"
#include "store_scenarios.h"
#include "tree_support.h"

namespace treetest {
namespace {

using kestruneui::kNodeIdRole;
using uictest::I;
using uictest::T;

class MoveDialogs : public TreeOnSQLiteLibrary {
protected:
  void SetUp() override {
    TreeOnSQLiteLibrary::SetUp();
    dialogs = quor::RootPtr<IKestruneDlgPool>(static_cast<IKestruneDlgPool*>(
        QuorNewObject<kestruneui::CKestruneDlgPool, IKestruneDlgPool>()));
    // The real pool in place of the rig's stand-in, so the tree's delete runs the dialog too.
    QuorRemoveReference(u"IKestruneDlgPool");
    QuorRegisterReference(u"IKestruneDlgPool", dialogs.get());
  }

  // Runs the dialog through the pool; `drive` works the shown dialog and the
  // dialog's own end code is the answer.
  int Run(UINT id, const std::function<void(QDialog&)>& drive) {
    plat::ModalHooks hooks;
    hooks.runDialog = [&](QDialog* dialog) {
      dialog->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
      drive(*dialog);
      return dialog->isVisible() ? -7 : dialog->result();
    };
    plat::SetModalHooks(hooks);
    int result = -99;
    EXPECT_EQ(dialogs->DoModal(rig->view(), id, 0, &result), S_OK);
    plat::SetModalHooks({});
    return result;
  }

  static QTreeWidget* TreeOf(QDialog& dialog) { return dialog.findChild<QTreeWidget*>("1001"); }
  static QPushButton* Ok(QDialog& dialog) { return dialog.findChild<QPushButton*>("1"); }
  static QTreeWidgetItem* ItemIn(QTreeWidget* tree, int id) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      if ((*it)->data(0, kNodeIdRole).toInt() == id) return *it;
    return nullptr;
  }
  static void ClickNode(QTreeWidget* tree, int id) {
    QTreeWidgetItem* item = ItemIn(tree, id);
    ASSERT_NE(item, nullptr) << id;
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
  }
  void SelectCategory(int id) {
    int* selection = nullptr;
    ASSERT_EQ(rig->controller()->GetSelection(1, &selection), S_OK);
    *selection = id;
  }
  int StoredParent(int id) {
    int parent = -99;
    rig->HasCategory(id, nullptr, &parent);
    return parent;
  }

  quor::RootPtr<IKestruneDlgPool> dialogs;
};

TEST_F(MoveDialogs, MoveCategoryOffersOnlyANewParentAndMovesThroughTheLibraryTree) {
  const int a = Make(0, "A");
  const int b = Make(0, "B");
  const int c = Make(a, "C");
  Make(c, "Under C");
  SelectCategory(c);
  const int result = Run(IDD_MOVECATEGORY, [&](QDialog& dialog) {
    QTreeWidget* tree = TreeOf(dialog);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(ItemIn(tree, c), nullptr) << "the moved branch is not offered";
    EXPECT_NE(ItemIn(tree, b), nullptr);
    EXPECT_FALSE(Ok(dialog)->isEnabled()) << "nothing chosen yet";
    ClickNode(tree, a);
    EXPECT_FALSE(Ok(dialog)->isEnabled()) << "the current parent";
    ClickNode(tree, b);
    EXPECT_TRUE(Ok(dialog)->isEnabled());
    ClickNode(tree, a);
    EXPECT_FALSE(Ok(dialog)->isEnabled()) << "back to the current parent";
    ClickNode(tree, b);
    QTest::mouseClick(Ok(dialog), Qt::LeftButton);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(StoredParent(c), b);
  EXPECT_EQ(rig->Item(c)->parent(), rig->Item(b)) << "the library tree moved it";
  int highlighted = -5;
  rig->Send(UWM_TREE_GETDROPNODE, 0, reinterpret_cast<LPARAM>(&highlighted));
  EXPECT_EQ(highlighted, -5) << "the drop highlight is cleared";

  // Under the root, then a Cancel that changes nothing.
  EXPECT_EQ(Run(IDD_MOVECATEGORY, [&](QDialog& dialog) {
              ClickNode(TreeOf(dialog), 0);
              QTest::mouseClick(Ok(dialog), Qt::LeftButton);
            }),
            IDOK);
  EXPECT_EQ(StoredParent(c), 0);
  EXPECT_EQ(Run(IDD_MOVECATEGORY, [&](QDialog& dialog) {
              ClickNode(TreeOf(dialog), a);
              QTest::mouseClick(dialog.findChild<QPushButton*>("2"), Qt::LeftButton);
            }),
            IDCANCEL);
  EXPECT_EQ(StoredParent(c), 0);
}

TEST_F(MoveDialogs, MoveCategoryDoesNothingWhenTheLibraryTreeLacksTheCategory) {
  const int a = Make(0, "A");
  const int b = Make(0, "B");
  const int c = Make(a, "C");
  // The library tree shows the status groups, not the categories.
  uictest::IntOption(InfoIntOption::OrganizeMode) = 1;
  rig->Send(UWM_TREE_RELOAD);
  SelectCategory(c);
  const int result = Run(IDD_MOVECATEGORY, [&](QDialog& dialog) {
    ClickNode(TreeOf(dialog), b);
    QTest::mouseClick(Ok(dialog), Qt::LeftButton);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(StoredParent(c), a);
}

TEST_F(MoveDialogs, DeleteFromTheTreeNeedsBothConfirmations) {
  const int a = Make(0, "A");
  const int doomed = Make(0, "Doomed");
  rig->Send(UWM_TREE_SELECTNODE, static_cast<WPARAM>(doomed));
  plat::ModalHooks hooks;
  std::vector<int> answers;
  int clicks = 0;  // how many boxes the person ticks before OK, per run
  hooks.runDialog = [&](QDialog* dialog) {
    dialog->show();
    auto* first = dialog->findChild<QCheckBox*>("1105");
    auto* second = dialog->findChild<QCheckBox*>("1106");
    QPushButton* ok = Ok(*dialog);
    EXPECT_FALSE(ok->isEnabled());
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_FALSE(ok->isEnabled()) << "one box";
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_TRUE(ok->isEnabled());
    if (clicks == 0) {
      QTest::mouseClick(first, Qt::LeftButton);
      EXPECT_FALSE(ok->isEnabled()) << "unchecked again";
      QTest::mouseClick(ok, Qt::LeftButton);
      EXPECT_TRUE(dialog->isVisible()) << "a disabled OK does not end it";
      QTest::mouseClick(dialog->findChild<QPushButton*>("2"), Qt::LeftButton);
    } else {
      QTest::mouseClick(ok, Qt::LeftButton);
    }
    ++clicks;
    answers.push_back(dialog->result());
    return dialog->result();
  };
  plat::SetModalHooks(hooks);
  rig->Send(UWM_TREE_DELETECATEGORY);
  EXPECT_TRUE(rig->HasCategory(doomed)) << "Cancel keeps it";
  rig->Send(UWM_TREE_DELETECATEGORY);
  EXPECT_EQ(answers, (std::vector<int>{2, 1}));
  EXPECT_FALSE(rig->HasCategory(doomed));
  EXPECT_TRUE(rig->HasCategory(a));
}

class MoveItems : public MoveDialogs {
protected:
  void SetUp() override {
    MoveDialogs::SetUp();
    items = uictest::MakeObject<kestruneuic::CKestruneItemListController>();
    QuorRegisterReference(u"IKestruneItemListController", static_cast<IKestruneItemListController*>(items.get()));
  }
  void TearDown() override {
    QuorRemoveReference(u"IKestruneItemListController");
    items.reset();
    MoveDialogs::TearDown();
  }
  std::int64_t AddItemWithPicture(const char16_t* title, int category, std::vector<BYTE> picture) {
    auto item = uictest::MakeRecord({T(KFIELD_TITLE, title), I(KFIELD_SUBID, category)});
    kestrune::AttachmentLists lists;
    lists.count = 1;
    lists.ids = {1};
    lists.types = {kestrune::kAttachmentTypePicture};
    lists.sizes = {static_cast<std::int32_t>(picture.size())};
    lists.checksums.assign(kestrune::kAttachmentChecksumSize, 7);
    kestrune::WriteAttachmentLists(item.get(), lists);
    item->SetInt(KFIELD_ATTACHMENTCOUNT, 1);
    item->SetBlob(kestrune::AttachmentContentField(0), picture.data(), static_cast<int>(picture.size()));
    IKestruneRecord* records[] = {item.get()};
    EXPECT_EQ(writer->InsertRecords(records, 1), S_OK);
    std::int64_t id = -1;
    item->GetInt64(KFIELD_ID, &id);
    return id;
  }
  // The stored category and first attachment's bytes of an item.
  std::pair<int, std::vector<BYTE>> Stored(std::int64_t id) {
    kestruneuic::SetLease set(writer, QUERY_ITEM_ATTACHMENTS, nullptr, kestruneuic::Int64Parameter(id));
    std::pair<int, std::vector<BYTE>> stored{-1, {}};
    if (set.Count() != 1) return stored;
    set.At(0)->GetInt(KFIELD_SUBID, &stored.first);
    const void* bytes = nullptr;
    int size = 0;
    if (SUCCEEDED(set.At(0)->GetBlob(kestrune::AttachmentContentField(0), &bytes, &size)) && size > 0)
      stored.second.assign(static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + size);
    return stored;
  }
  std::vector<Delivery> ListChanges() const {
    std::vector<Delivery> changes;
    for (const Delivery& d : deliveries)
      if (d.kind == CTLKIND_LIST && d.message == UWM_LIST_ITEMSCHANGED) changes.push_back(d);
    return changes;
  }

  uictest::RootPtr<kestruneuic::CKestruneItemListController> items;
};

TEST_F(MoveItems, SelectedItemsMoveWithTheirAttachmentsAndMissingOnesAreSkipped) {
  const int from = Make(0, "From");
  const int to = Make(0, "To");
  const std::int64_t first = AddItemWithPicture(u"first", from, {1, 2, 3});
  const std::int64_t second = AddItemWithPicture(u"second", from, {9, 8});
  const std::int64_t kept = AddItemWithPicture(u"kept", from, {5});
  const std::int64_t selection[] = {first, 999999, second};
  ASSERT_EQ(items->SetSelection(1, selection, 3), S_OK);
  deliveries.clear();
  const int result = Run(IDD_MOVEITEM, [&](QDialog& dialog) {
    QTreeWidget* tree = TreeOf(dialog);
    EXPECT_EQ(ItemIn(tree, NODE_UNFILED), nullptr) << "categories only";
    ClickNode(tree, 0);
    EXPECT_FALSE(Ok(dialog)->isEnabled()) << "the category root is no category";
    ClickNode(tree, to);
    EXPECT_TRUE(Ok(dialog)->isEnabled());
    QTest::mouseClick(Ok(dialog), Qt::LeftButton);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Stored(first), (std::pair<int, std::vector<BYTE>>{to, {1, 2, 3}}));
  EXPECT_EQ(Stored(second), (std::pair<int, std::vector<BYTE>>{to, {9, 8}}));
  EXPECT_EQ(Stored(kept), (std::pair<int, std::vector<BYTE>>{from, {5}}));
  EXPECT_EQ(ListChanges(), (std::vector<Delivery>{{CTLKIND_LIST, UWM_LIST_ITEMSCHANGED, 3}}));
}

TEST_F(MoveItems, NothingSelectedWritesNothingAndStillTellsTheList) {
  const int from = Make(0, "From");
  const int to = Make(0, "To");
  const std::int64_t item = AddItemWithPicture(u"item", from, {4});
  deliveries.clear();
  EXPECT_EQ(Run(IDD_MOVEITEM, [&](QDialog& dialog) {
              ClickNode(TreeOf(dialog), to);
              QTest::mouseClick(Ok(dialog), Qt::LeftButton);
            }),
            IDOK);
  EXPECT_EQ(Stored(item).first, from);
  EXPECT_EQ(ListChanges(), (std::vector<Delivery>{{CTLKIND_LIST, UWM_LIST_ITEMSCHANGED, 0}}));
}

}  // namespace
}  // namespace treetest
