// The contacts manager on both stores: what it shows, what OK writes to the
// throwaway server, what it refuses, and that a file library (which keeps no
// borrowers) never reports a lost borrower as saved.
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "QuorPublished.h"
#include "panes/DlgContactMan.h"
#include "IKestruneDlgPool.h"
#include "panes/RunDialog.h"
#include "lending_support.h"
#include "platform/bstr.h"
#include "platform/text.h"
#include "platform/ui/modal.h"

namespace kestruneui::panes::test {
namespace {

std::unique_ptr<CDlgContactMan> OpenLoaded() {
  auto dialog = std::make_unique<CDlgContactMan>(nullptr);
  dialog->OnInitDialog();
  dialog->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  EXPECT_TRUE(WaitUntil([&] { return dialog->Button(IDOK)->isEnabled(); })) << "loaded";
  return dialog;
}

// The texts of one column, row by row ("" for an empty cell).
QStringList Column(CDlgContactMan& dialog, int column) {
  QStringList texts;
  for (int row = 0; row < static_cast<int>(dialog.Grid().Grid().m_rows.size()); ++row) {
    plat::VariantHolder value;
    dialog.Grid().GetItem(&value, row, column);
    texts << (value.vt == VT_BSTR ? QString::fromUtf16(value.bstrVal) : QString());
  }
  return texts;
}

QLineEdit* Editor(CDlgContactMan& dialog, int column) {
  return qobject_cast<QLineEdit*>(dialog.Grid().Grid().m_columns[static_cast<std::size_t>(column)]->cell->Editor());
}

// Types into the open row edit: each column's text replaces the cell's (an
// empty text clears it); Enter ends the edit.
void TypeCells(CDlgContactMan& dialog, const std::vector<std::pair<int, QString>>& cells) {
  for (const auto& [column, text] : cells) {
    QLineEdit* edit = Editor(dialog, column);
    ASSERT_TRUE(edit->isVisible()) << column;
    edit->selectAll();
    if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Delete);
    else QTest::keyClicks(edit, text);
  }
  QTest::keyClick(Editor(dialog, 0), Qt::Key_Return);
}

void EditRow(CDlgContactMan& dialog, int row, const std::vector<std::pair<int, QString>>& cells) {
  dialog.Grid().Grid().SelectRow(row);
  QTest::keyClick(&dialog.Grid().Grid(), Qt::Key_Return);  // opens the row's editors
  TypeCells(dialog, cells);
}

void NewRow(CDlgContactMan& dialog, const QString& name) {
  QTest::mouseClick(dialog.Button(IDC_CONTACTS_NEW), Qt::LeftButton);
  TypeCells(dialog, {{0, name}});
}

class ContactManTest : public LendingTest {
protected:
  void SetUp() override {
    LendingTest::SetUp();
    if (IsSkipped()) return;
    ann_ = AddContact(u"Ann Lee");
    bob_ = AddContact(u"Bob Ray");
    Exec("UPDATE KESTRUNE_CONTACTS SET EMAIL = 'ann@example.org', PHONENO = '555' WHERE ID = " +
         std::to_string(ann_) + ";");
  }
  // Every contact as "name:e-mail:phone:memo" by name (NULL as "null").
  std::string Contacts() {
    return Scalar("SELECT string_agg(NAME || ':' || COALESCE(EMAIL, 'null') || ':' || COALESCE(PHONENO, 'null') || "
                  "':' || COALESCE(MEMO, 'null'), ',' ORDER BY NAME) FROM KESTRUNE_CONTACTS;");
  }
  std::int64_t ann_ = 0, bob_ = 0;
};

TEST_F(ContactManTest, ShowsTheContactsInPersonSortOrderNumberAware) {
  for (const char16_t* name : {u"Reader 10", u"Zoe Adams", u"Reader 9"}) AddContact(name);
  auto dialog = OpenLoaded();
  // "Adams, Zoe", "Lee, Ann", "Ray, Bob", then the numbered names by value.
  EXPECT_EQ(Column(*dialog, 0), (QStringList{"Zoe Adams", "Ann Lee", "Bob Ray", "Reader 9", "Reader 10"}));
  EXPECT_EQ(Column(*dialog, 2)[1], QStringLiteral("ann@example.org"));
  EXPECT_EQ(Column(*dialog, 4)[1], QStringLiteral("555"));
  EXPECT_FALSE(dialog->Button(IDC_CONTACTS_DELETE)->isEnabled()) << "no row is current";
  dialog->Grid().Grid().SelectRow(0);
  EXPECT_TRUE(dialog->Button(IDC_CONTACTS_DELETE)->isEnabled());
  // The six texts the store keeps to 512 characters are limited in their editors.
  for (int column = 0; column < kContactColumns; ++column)
    EXPECT_EQ(Editor(*dialog, column)->maxLength(), column < 6 ? 512 : QLineEdit().maxLength()) << column;
}

TEST_F(ContactManTest, OkWritesEditsNewRowsAndDeletionsInOnePass) {
  const std::int64_t item = InsertItem(u"Alpha");
  Lend(item, 1, u"CheckOut", bob_, 46000);
  const std::int64_t back = Lend(item, 1, u"Return", -1, 0);
  // Run as the dialog pool runs dialog 219, answered by a script.
  int answer = -99;
  const plat::ModalHooks previous = plat::SetModalHooks({[&](QDialog* shown) {
    auto& dialog = *static_cast<CDlgContactMan*>(shown);
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(WaitUntil([&] { return dialog.Button(IDOK)->isEnabled(); })) << "loaded";
    EditRow(dialog, 0, {{2, QString()}, {7, QStringLiteral("pays late")}});  // Ann: e-mail cleared
    NewRow(dialog, QStringLiteral("Cleo Park"));
    EditRow(dialog, 1, {});  // Bob opened, then deleted: only the deletion counts
    dialog.Grid().Grid().SelectRow(1);
    QTest::mouseClick(dialog.Button(IDC_CONTACTS_DELETE), Qt::LeftButton);
    EXPECT_EQ(Column(dialog, 0), (QStringList{"Ann Lee", "Cleo Park"}));
    QTest::mouseClick(dialog.Button(IDOK), Qt::LeftButton);
    return dialog.result();
  }, {}, {}, {}, {}});
  EXPECT_EQ(RunDialog(nullptr, IDD_CONTACTMAN, 0, &answer), S_OK);
  plat::SetModalHooks(previous);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(Contacts(), "Ann Lee:null:555:pays late,Cleo Park:null:null:null");
  // Bob's loan goes with him; the return, which names no borrower, stays
  // the copy's latest loan operation.
  EXPECT_EQ(Scalar("SELECT string_agg(CHECKOP, ',') FROM KESTRUNE_COPYCHECK;"), "Return");
  EXPECT_EQ(Scalar("SELECT COALESCE(CHECKID, 0) FROM KESTRUNE_COPYINFO;"), std::to_string(back));
}

// A borrower with copies out is not deleted: Delete says which copies they
// have out, the row stays, and OK writes nothing for them.
TEST_F(ContactManTest, ABorrowerWithCopiesOutIsNotDeleted) {
  const std::int64_t alpha = InsertItem(u"Alpha");
  const std::int64_t beta = InsertItem(u"Beta");
  Lend(beta, 1, u"CheckOut", bob_, 46000);
  Lend(alpha, 1, u"CheckOut", bob_, 46000);
  int answer = -99;
  const plat::ModalHooks previous = plat::SetModalHooks({[&](QDialog* shown) {
    auto& dialog = *static_cast<CDlgContactMan*>(shown);
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(WaitUntil([&] { return dialog.Button(IDOK)->isEnabled(); })) << "loaded";
    dialog.Grid().Grid().SelectRow(1);
    QTest::mouseClick(dialog.Button(IDC_CONTACTS_DELETE), Qt::LeftButton);
    EXPECT_EQ(Column(dialog, 0), (QStringList{"Ann Lee", "Bob Ray"}));
    QTest::mouseClick(dialog.Button(IDOK), Qt::LeftButton);
    return dialog.result();
  }, {}, {}, {}, {}});
  EXPECT_EQ(RunDialog(nullptr, IDD_CONTACTMAN, 0, &answer), S_OK);
  plat::SetModalHooks(previous);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], u"Bob Ray cannot be deleted while these copies are out:\r\nAlpha, copy #1\r\nBeta, copy #1\r\n"
                       u"They must be returned first. Nothing was changed.");
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_CONTACTS;"), "2");
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_COPYCHECK WHERE CONTACTID = " + std::to_string(bob_) + ";"), "2");
}

TEST_F(ContactManTest, CancelAndRefusedSavesWriteNothing) {
  const std::string before = Contacts();
  {
    auto dialog = OpenLoaded();
    EditRow(*dialog, 0, {{0, QStringLiteral("Anna Lee")}});
    NewRow(*dialog, QStringLiteral("Cleo Park"));
    QTest::mouseClick(dialog->Button(IDCANCEL), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_FALSE(dialog->isVisible());
  }
  EXPECT_EQ(Contacts(), before);

  auto dialog = OpenLoaded();
  EditRow(*dialog, 0, {{0, QStringLiteral("Anna Lee")}});
  // A row without a name is marked and OK is refused.
  NewRow(*dialog, QString());
  QTest::mouseClick(dialog->Button(IDOK), Qt::LeftButton);
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], ResString(IDS_CONTACTNAMEMISSING).toStdU16String());
  const std::u16string nameColumn = dialog->Grid().Grid().m_columns[0]->name;
  EXPECT_NE(dialog->GetCellBackColor(0, 2, nameColumn.c_str()), GRID_NOCOLOR);
  EXPECT_EQ(dialog->GetCellBackColor(0, 1, nameColumn.c_str()), GRID_NOCOLOR);
  EXPECT_EQ(Contacts(), before);
  // A store failure: nothing of the pass is kept, the rows stay for another try.
  Exec("ALTER TABLE KESTRUNE_CONTACTS ADD CONSTRAINT refused CHECK (NAME <> 'Refused');");
  EditRow(*dialog, 2, {{0, QStringLiteral("Refused")}});
  QTest::mouseClick(dialog->Button(IDOK), Qt::LeftButton);
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1], ResString(IDS_CONTACTSAVEFAILED).toStdU16String());
  EXPECT_EQ(Contacts(), before);
  EXPECT_EQ(Column(*dialog, 0), (QStringList{"Anna Lee", "Bob Ray", "Refused"}));
  EditRow(*dialog, 2, {{0, QStringLiteral("Cleo Park")}});
  QTest::mouseClick(dialog->Button(IDOK), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(Contacts(), "Anna Lee:ann@example.org:555:null,Bob Ray:null:null:null,Cleo Park:null:null:null");
}

TEST_F(ContactManTest, AnEmptyTableStillTakesNewBorrowers) {
  Exec("DELETE FROM KESTRUNE_CONTACTS;");
  auto dialog = OpenLoaded();
  EXPECT_TRUE(Column(*dialog, 0).isEmpty()) << "the placeholder row is gone";
  EXPECT_TRUE(dialog->Button(IDC_CONTACTS_NEW)->isEnabled());
  NewRow(*dialog, QStringLiteral("Cleo Park"));
  QTest::mouseClick(dialog->Button(IDOK), Qt::LeftButton);
  EXPECT_EQ(Contacts(), "Cleo Park:null:null:null");
}

// A file library keeps no borrowers: the table is empty and a new borrower
// is reported as not saved.
class ContactManFileTest : public PaneTest {
protected:
  void SetUp() override {
    PaneTest::SetUp();
    layer_ = quor::CreateObject<IKestruneDataLayer>(u"KestruneDL", u"IKestruneDataLayer");
    ASSERT_NE(layer_, nullptr);
    const std::u16string connection = u"N|" + plat::Utf8ToUtf16(root_.filePath("library.kdb").toStdString());
    int result = -1;
    ASSERT_EQ(layer_->Open(connection.c_str(), &result), S_OK);
    quor::Publish<IKestruneDataLayer>(layer_.get());
  }
  void TearDown() override {
    quor::Unpublish<IKestruneDataLayer>();
    if (layer_) layer_->Close();
    layer_ = {};
    PaneTest::TearDown();
  }
  quor::RootPtr<IKestruneDataLayer> layer_;
};

TEST_F(ContactManFileTest, ANewBorrowerIsReportedAsNotSaved) {
  auto dialog = OpenLoaded();
  EXPECT_TRUE(Column(*dialog, 0).isEmpty());
  NewRow(*dialog, QStringLiteral("Cleo Park"));
  QTest::mouseClick(dialog->Button(IDOK), Qt::LeftButton);
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], ResString(IDS_CONTACTSAVEFAILED).toStdU16String());
  EXPECT_EQ(Column(*dialog, 0), QStringList{"Cleo Park"});
}

}  // namespace
}  // namespace kestruneui::panes::test
