// The category tree's create-move-delete round and the move dialogs against
// the PostgreSQL store on the throwaway server (skipped without one).
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <optional>

#include "pg_support.h"
#include "StoreCalls.h"
#include "support.h"
#include "move_support.h"
#include "tree_support.h"

namespace treetest {
namespace {

class TreeOnPostgres : public pgtest::PgLibraryTest {
protected:
  void SetUp() override {
    pgtest::PgLibraryTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    uictest::ResetOptions();
    builder = quor::CreateObject<IKestruneSQL>(u"KestruneDLPG", u"IKestruneSQL");
    ASSERT_NE(builder, nullptr);
    rig.emplace(layer_, builder.get());
  }
  void TearDown() override {
    rig.reset();
    if (worker_) layer_->ReleaseDataWorker(&worker_);
    pgtest::PgLibraryTest::TearDown();
  }

  uictest::RootPtr<IKestruneSQL> builder;
  std::optional<TreeRig> rig;
};

TEST_F(TreeOnPostgres, CreateMoveReloadDelete) { CheckCategoriesThroughTheTree(*rig, worker); }

TEST_F(TreeOnPostgres, MoveCategoryDialog) { CheckMoveCategoryDialog(*rig); }

TEST_F(TreeOnPostgres, MoveItemDialog) { CheckMoveItemDialog(*rig, worker); }

// A loan past its due date marks its contact and due-date nodes; once it is
// returned the marks and the emptied date node go at the next count refresh,
// and the contact's node keeps the selection.
TEST_F(TreeOnPostgres, OverdueMarksFollowTheLoans) {
  pgtest::Db db(Conninfo8());
  db.Exec("INSERT INTO KESTRUNE_CONTACTS (NAME) VALUES ('Ann');");
  db.Exec("INSERT INTO KESTRUNE_RECORDS (SUBID, TITLE) VALUES (0, 'a');");
  db.Exec("INSERT INTO KESTRUNE_COPYINFO (RECORDID, COPYINDEX, STATUS) SELECT ID, 1, 'Available' FROM "
          "KESTRUNE_RECORDS;");
  // Lent and due before last week's Sunday: the range before last week.
  const std::string lent = db.Scalar(
      "INSERT INTO KESTRUNE_COPYCHECK (RECORDID, COPYINDEX, CHECKOP, CHECKTIME, CHECKDUE, CONTACTID) SELECT r.ID, 1, "
      "'CheckOut', current_date - extract(dow from current_date)::int - 30 - date '1899-12-30', current_date - "
      "extract(dow from current_date)::int - 20 - date '1899-12-30', c.ID FROM KESTRUNE_RECORDS r, KESTRUNE_CONTACTS "
      "c RETURNING ID;");
  db.Exec("UPDATE KESTRUNE_COPYINFO SET CHECKID = " + lent + ";");
  uictest::IntOption(InfoIntOption::OrganizeMode) = 1;
  rig->Send(UWM_TREE_RELOAD);
  const auto texts = [&](int parent) {
    QStringList shown;
    if (QTreeWidgetItem* group = rig->Item(parent))
      for (int i = 0; i < group->childCount(); ++i) shown << group->child(i)->text(0);
    return shown;
  };
  EXPECT_EQ(texts(NODE_TARGET_ROOT), QStringList{"Ann - overdue"});
  ASSERT_NE(rig->Item(NODE_TARGET_BASE), nullptr);
  EXPECT_EQ(rig->Item(NODE_TARGET_BASE)->foreground(0).color(), QColor(0xC00000)) << "red where a cut label hides the text";
  ASSERT_EQ(texts(NODE_DATE_ROOT).size(), 1);
  EXPECT_TRUE(texts(NODE_DATE_ROOT)[0].endsWith(" - overdue")) << texts(NODE_DATE_ROOT)[0].toStdString();
  rig->Click(NODE_TARGET_BASE);

  const std::string back = db.Scalar(
      "INSERT INTO KESTRUNE_COPYCHECK (RECORDID, COPYINDEX, CHECKOP, CHECKTIME, CONTACTID) SELECT RECORDID, 1, "
      "'Return', current_date - date '1899-12-30', CONTACTID FROM KESTRUNE_COPYCHECK RETURNING ID;");
  db.Exec("UPDATE KESTRUNE_COPYINFO SET CHECKID = " + back + ";");
  rig->Send(UWM_TREE_REFRESHCOUNTS);
  EXPECT_EQ(texts(NODE_TARGET_ROOT), QStringList{"Ann"});
  EXPECT_EQ(rig->Item(NODE_TARGET_BASE)->foreground(0).style(), Qt::NoBrush);
  EXPECT_EQ(texts(NODE_DATE_ROOT), QStringList{});
  ASSERT_NE(rig->view()->currentItem(), nullptr);
  EXPECT_EQ(rig->view()->currentItem(), rig->Item(NODE_TARGET_BASE));
}

// The question before a category goes counts the items with a copy on loan
// in it and in the categories below it; without one it says nothing of loans.
TEST_F(TreeOnPostgres, DeleteQuestionCountsTheLentItemsOfTheBranch) {
  RealDialogs dialogs;
  const int parent = MakeCategory(*rig, 0, "Parent");
  const int child = MakeCategory(*rig, parent, "Child");
  const int other = MakeCategory(*rig, 0, "Other");
  pgtest::Db db(Conninfo8());
  db.Exec("INSERT INTO KESTRUNE_RECORDS (SUBID, TITLE) VALUES (" + std::to_string(parent) + ", 'a'), (" +
          std::to_string(child) + ", 'b'), (" + std::to_string(child) + ", 'c'), (" + std::to_string(other) +
          ", 'd');");
  db.Exec("INSERT INTO KESTRUNE_COPYINFO (RECORDID, COPYINDEX, STATUS) SELECT ID, n, 'Available' FROM "
          "KESTRUNE_RECORDS, generate_series(1, 2) n;");
  // a: both copies out; b: out and back; c: never lent; d: out.
  const auto lend = [&](const char* title, int copy, const char* op) {
    const std::string check = db.Scalar(
        std::string("INSERT INTO KESTRUNE_COPYCHECK (RECORDID, COPYINDEX, CHECKOP, CONTACTID) SELECT ID, ") +
        std::to_string(copy) + ", '" + op + "', 1 FROM KESTRUNE_RECORDS WHERE TITLE = '" + title + "' RETURNING ID;");
    db.Exec("UPDATE KESTRUNE_COPYINFO SET CHECKID = " + check + " WHERE COPYINDEX = " + std::to_string(copy) +
            " AND RECORDID = (SELECT ID FROM KESTRUNE_RECORDS WHERE TITLE = '" + title + "');");
  };
  lend("a", 1, "CheckOut");
  lend("a", 2, "CheckOut");
  lend("b", 1, "CheckOut");
  lend("b", 1, "Return");
  lend("d", 1, "CheckOut");
  const auto question = [&](int category) {
    SelectCategory(*rig, category);
    QString loans = QStringLiteral("none");
    dialogs.Run(*rig, IDD_DELETECATEGORY, [&](QDialog& dialog) {
      if (auto* label = dialog.findChild<QLabel*>("1107")) loans = label->text();
      QTest::mouseClick(DialogButton(dialog, IDCANCEL), Qt::LeftButton);
    });
    return loans;
  };
  EXPECT_EQ(question(parent),
            "1 of these items have a copy on loan. Their copies go with them, and their loans are no longer shown.");
  EXPECT_EQ(question(child), "none");
  EXPECT_TRUE(question(other).startsWith("1 of these items"));
}

}  // namespace
}  // namespace treetest
