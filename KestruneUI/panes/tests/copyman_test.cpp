// The copy manager pane on the throwaway server: grouping, enabled commands,
// check-out and return as the store holds them afterwards.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "CtlCopyMan.h"
#include "IKestruneItemListController.h"
#include "OptionalDateEdit.h"
#include "fakes.h"
#include "lending_support.h"
#include "platform/taskmem.h"

namespace kestruneui::panes::test {
namespace {

class CopyManTest : public LendingTest {
protected:
  void SetUp() override {
    LendingTest::SetUp();
    if (IsSkipped()) return;
    alpha_ = InsertItem(u"Alpha");  // copy 1 comes with the item
    beta_ = InsertItem(u"Beta");
    for (int number : {2, 3, 4}) AddCopy(alpha_, number);
    ann_ = AddContact(u"Ann Lee");
    bob_ = AddContact(u"Bob Ray");
    QuorRegisterReference(u"IKestruneItemListController", &list_);
    pane_ = std::make_unique<CCtlCopyMan>(nullptr, nullptr);
    pane_->resize(600, 500);
    pane_->show();
  }
  void TearDown() override {
    pane_.reset();
    QuorRemoveReference(u"IKestruneItemListController");
    LendingTest::TearDown();
  }
  // Selects the items in the item list and waits for the pane's load.
  void Select(std::vector<std::int64_t> ids, std::size_t rows) {
    list_.selection = std::move(ids);
    SendMessageW(pane_.get(), UWM_SHEET_REFRESH, 0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(pane_->Rows().size(), rows, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(List()->topLevelItemCount() > 0, rows > 0, 10000);
  }
  QTreeWidget* List() const { return pane_->findChild<QTreeWidget*>(QString::number(IDC_COPYMAN_LIST)); }
  QPushButton* Button(int id) const { return pane_->findChild<QPushButton*>(QString::number(id)); }
  template <class T>
  T* At(int id) const {
    return pane_->findChild<T*>(QString::number(id));
  }
  // The groups as "header: title #n, ..." in list order.
  QStringList Groups() const {
    QStringList groups;
    for (int g = 0; g < List()->topLevelItemCount(); ++g) {
      QTreeWidgetItem* group = List()->topLevelItem(g);
      QStringList rows;
      for (int r = 0; r < group->childCount(); ++r)
        rows << group->child(r)->text(0) + u' ' + group->child(r)->text(1);
      groups << group->text(0) + QStringLiteral(": ") + rows.join(QStringLiteral(", "));
    }
    return groups;
  }
  // Selects the rows of the copies "Title #n".
  void SelectCopies(const QStringList& copies) {
    List()->clearSelection();
    for (int g = 0; g < List()->topLevelItemCount(); ++g)
      for (int r = 0; r < List()->topLevelItem(g)->childCount(); ++r) {
        QTreeWidgetItem* row = List()->topLevelItem(g)->child(r);
        if (copies.contains(row->text(0) + u' ' + row->text(1))) row->setSelected(true);
      }
  }

  FakeItemList list_;
  std::unique_ptr<CCtlCopyMan> pane_;
  std::int64_t alpha_ = 0, beta_ = 0, ann_ = 0, bob_ = 0;
};

TEST_F(CopyManTest, GroupsByLendingStateAndEnablesCommands) {
  Lend(alpha_, 1, u"CheckOut", bob_, 46000);
  Lend(alpha_, 2, u"CheckOut", ann_, 46000);
  Lend(alpha_, 3, u"CheckOut", ann_, 46000);
  Lend(alpha_, 4, u"CheckOut", bob_, 46000);
  Lend(alpha_, 4, u"Return", -1, 0);
  Exec("UPDATE KESTRUNE_COPYINFO SET STATUS = 'reserved' WHERE RECORDID = " + std::to_string(beta_) + ";");
  Lend(beta_, 1, u"CheckOut", bob_, 46000);
  Select({alpha_, beta_}, 5);
  EXPECT_EQ(Groups(), (QStringList{"Lent to Ann Lee: Alpha #2, Alpha #3", "Lent to Bob Ray: Alpha #1",
                                   "Available: Alpha #4", "Reserved or withdrawn: Beta #1"}));
  EXPECT_FALSE(Button(IDC_COPYMAN_ADD)->isEnabled());  // two items
  struct Case {
    QStringList copies;
    bool checkOut, giveBack, change;
  } cases[] = {{{"Alpha #2", "Alpha #1"}, false, true, false},
               {{"Alpha #4"}, true, false, true},
               {{"Alpha #4", "Alpha #1"}, false, false, false},
               {{"Beta #1"}, false, false, true},
               {{"Beta #1", "Alpha #1"}, false, false, false}};
  for (const Case& c : cases) {
    SelectCopies(c.copies);
    EXPECT_EQ(Button(IDC_COPYMAN_CHECKOUT)->isEnabled(), c.checkOut) << c.copies.join(u',').toStdString();
    EXPECT_EQ(Button(IDC_COPYMAN_RETURN)->isEnabled(), c.giveBack) << c.copies.join(u',').toStdString();
    EXPECT_EQ(Button(IDC_COPYMAN_CHANGE)->isEnabled(), c.change) << c.copies.join(u',').toStdString();
  }
  // A reserved copy that is lent shows no loan in its tip.
  SelectCopies({"Beta #1"});
  EXPECT_EQ(List()->selectedItems().front()->toolTip(0), QStringLiteral("Beta - #1"));
  // Read-only: every writer off, the tips stay.
  Int(InfoIntOption::ReadOnly) = 1;
  SelectCopies({"Alpha #4"});
  for (int id : {IDC_COPYMAN_ADD, IDC_COPYMAN_CHANGE, IDC_COPYMAN_DELETE, IDC_COPYMAN_RETURN, IDC_COPYMAN_CHECKOUT})
    EXPECT_FALSE(Button(id)->isEnabled()) << id;
  EXPECT_EQ(List()->selectedItems().front()->toolTip(0), QStringLiteral("Alpha - #4"));
}

TEST_F(CopyManTest, CheckOutToATypedNameMakesOneContactAndReturnEndsTheLoans) {
  Select({alpha_}, 4);
  SelectCopies({"Alpha #2", "Alpha #3"});
  Click(Button(IDC_COPYMAN_CHECKOUT));
  ASSERT_TRUE(At<QWidget>(IDC_COPYMAN_CHECKOUTAREA)->isVisible());
  At<OptionalDateEdit>(IDC_COPYMAN_CHECKDATE)->SetValue(QDateTime(QDate(2027, 1, 31), QTime(0, 0)));
  EXPECT_FALSE(Button(IDOK)->isEnabled());  // no borrower yet
  At<QRadioButton>(IDC_COPYMAN_DUEBYPERIOD)->setChecked(true);
  At<QSpinBox>(IDC_COPYMAN_PERIOD)->setValue(1);
  At<QComboBox>(IDC_COPYMAN_UNIT)->setCurrentIndex(2);
  QTest::keyClicks(At<QComboBox>(IDC_COPYMAN_BORROWER)->lineEdit(), QStringLiteral("Ann Lee"));
  Click(Button(IDOK));
  // 31 January 2027 is OLE date 46418; one month on is 28 February, 46446.
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_CONTACTS;"), "3");
  const std::string carl = Scalar("SELECT max(ID) FROM KESTRUNE_CONTACTS;");
  EXPECT_EQ(Scalar("SELECT string_agg(COPYINDEX || ':' || CHECKTIME || ':' || CHECKDUE || ':' || CONTACTID, ',' "
                   "ORDER BY COPYINDEX) FROM KESTRUNE_COPYCHECK;"),
            "2:46418:46446:" + carl + ",3:46418:46446:" + carl);
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_COPYINFO c JOIN KESTRUNE_COPYCHECK k ON c.CHECKID = k.ID;"), "2");
  QTRY_COMPARE_WITH_TIMEOUT(Groups().size(), 2, 10000);
  EXPECT_EQ(Groups().front(), QStringLiteral("Lent to Ann Lee: Alpha #2, Alpha #3"));
  // Picking the existing contact makes none.
  SelectCopies({"Alpha #1"});
  Click(Button(IDC_COPYMAN_CHECKOUT));
  auto* borrower = At<QComboBox>(IDC_COPYMAN_BORROWER);
  QTest::keyClick(borrower, Qt::Key_Down);
  const int bob = borrower->findText(QStringLiteral("Bob Ray"));
  borrower->setCurrentIndex(bob);
  emit borrower->activated(bob);
  Click(Button(IDOK));
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_CONTACTS;"), "3");
  EXPECT_EQ(Scalar("SELECT CONTACTID FROM KESTRUNE_COPYCHECK WHERE COPYINDEX = 1;"), std::to_string(bob_));
  QTRY_COMPARE_WITH_TIMEOUT(Groups().size(), 3, 10000);
  SelectCopies({"Alpha #2", "Alpha #3"});
  Click(Button(IDC_COPYMAN_RETURN));
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_COPYCHECK WHERE CHECKOP = 'Return';"), "2");
  QTRY_COMPARE_WITH_TIMEOUT(Groups().size(), 2, 10000);
}

}  // namespace
}  // namespace kestruneui::panes::test
