// The set-up dialog of a new library and its progress window.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>

#include "panes/DlgLibInit.h"
#include "panes/RunDialog.h"
#include "pane_support.h"
#include "platform/ui/modal.h"

namespace kestruneui::panes::test {
namespace {

// The dialog writes its answer into buffer_, which belongs to the fixture, so a test can still
// read it after the dialog has closed.
class LibInitTest : public PaneTest {
protected:
  std::unique_ptr<CDlgLibInit> Open() {
    // Cleared before the dialog sees it, so Buffer(), which reads up to the first zero, can't
    // return characters left from before.
    std::fill(std::begin(buffer_), std::end(buffer_), u'\0');
    auto dialog = std::make_unique<CDlgLibInit>(nullptr, buffer_);
    dialog->OnInitDialog();
    Show(*dialog);
    return dialog;
  }
  QLineEdit* Edit(CDlgLibInit& dialog, int id) { return dialog.Item<QLineEdit>(id); }
  std::u16string Buffer() const { return buffer_; }
  char16_t buffer_[kLibInitBufferSize];
};

// Follows the OK button through the states of the form: passwords that differ in case, equal ones,
// import ticked without a path, with one, and unticked again. The path stays in its field at the
// end, so the buffer check proves that the tick decides whether it is written.
TEST_F(LibInitTest, OkNeedsEqualPasswordsAndAPathWhenImporting) {
  const auto dialog = Open();
  EXPECT_EQ(Edit(*dialog, IDC_LIBINIT_ADMIN)->text(), "admin");
  EXPECT_FALSE(dialog->Button(IDC_LIBINIT_BROWSE)->isEnabled());
  Type(Edit(*dialog, IDC_LIBINIT_PASSWORD), "Secret");
  Type(Edit(*dialog, IDC_LIBINIT_REPEAT), "secret");
  EXPECT_FALSE(dialog->Button(IDOK)->isEnabled()) << "letter case counts";
  Type(Edit(*dialog, IDC_LIBINIT_REPEAT), "Secret");
  EXPECT_TRUE(dialog->Button(IDOK)->isEnabled());
  Click(dialog->Item(IDC_LIBINIT_IMPORT));
  EXPECT_TRUE(dialog->Button(IDC_LIBINIT_BROWSE)->isEnabled());
  EXPECT_FALSE(dialog->Button(IDOK)->isEnabled());
  Edit(*dialog, IDC_LIBINIT_PATH)->setText("/data/old library.db");
  EXPECT_TRUE(dialog->Button(IDOK)->isEnabled());
  Click(dialog->Item(IDC_LIBINIT_IMPORT));
  EXPECT_TRUE(dialog->Button(IDOK)->isEnabled());
  Click(dialog->Button(IDOK));
  EXPECT_EQ(dialog->result(), IDOK);
  EXPECT_EQ(Buffer(), u"Secret") << "an unchecked import leaves the path out";
}

TEST_F(LibInitTest, BrowsingFillsThePathAndOkWritesIt) {
  QString filter;
  plat::ModalHooks hooks;
  // Stands in for the file dialog and keeps the filter it was given, which must parse into at
  // least one entry. The lambda refers to a local of this test, so the previous hooks are put back
  // right after the click.
  hooks.openFile = [&](QWidget*, const QString&, const QString& shownFilter, const QString&) {
    filter = shownFilter;
    return QStringLiteral("/data/Books.db");
  };
  const plat::ModalHooks previous = plat::SetModalHooks(hooks);
  const auto dialog = Open();
  Type(Edit(*dialog, IDC_LIBINIT_PASSWORD), "pw");
  Type(Edit(*dialog, IDC_LIBINIT_REPEAT), "pw");
  Click(dialog->Item(IDC_LIBINIT_IMPORT));
  Click(dialog->Button(IDC_LIBINIT_BROWSE));
  plat::SetModalHooks(previous);
  EXPECT_EQ(Edit(*dialog, IDC_LIBINIT_PATH)->text(), "/data/Books.db");
  EXPECT_FALSE(plat::ParseFileFilter(filter).isEmpty());
  Click(dialog->Button(IDOK));
  EXPECT_EQ(Buffer(), u"pw\t/data/Books.db");
}

TEST_F(LibInitTest, APathThatCannotBeWrittenWholeDisablesOkWithAHint) {
  const auto dialog = Open();
  Type(Edit(*dialog, IDC_LIBINIT_PASSWORD), "pw");
  Type(Edit(*dialog, IDC_LIBINIT_REPEAT), "pw");
  Click(dialog->Item(IDC_LIBINIT_IMPORT));
  auto* hint = dialog->Item<QLabel>(IDC_LIBINIT_PATHHINT);
  struct Case {
    const char* name;
    QString path;
    bool ok;
  };
  // The limit covers the whole text written, not the path alone: "pw" is 2 characters, the TAB 1
  // and the path 776, together 779. One more letter is refused. A TAB is refused as well, being
  // the separator between password and path.
  const Case cases[] = {
      {"fits exactly: 779 characters", "/" + QString(775, 'a'), true},
      {"one more", "/" + QString(776, 'a'), false},
      {"a TAB", "/a\tb", false},
      {"a line feed", "/a\nb", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Edit(*dialog, IDC_LIBINIT_PATH)->setText(c.path);
    EXPECT_EQ(dialog->Button(IDOK)->isEnabled(), c.ok);
    EXPECT_EQ(hint->isVisible(), !c.ok);
  }
  // The loop ends on a refused path, so the longest accepted one is set again before OK.
  Edit(*dialog, IDC_LIBINIT_PATH)->setText("/" + QString(775, 'a'));
  Click(dialog->Button(IDOK));
  EXPECT_EQ(Buffer().size(), 779u);
}

// The repetition stays empty here, so the buffer can hold a password that was never confirmed. A
// caller has to look at the result before using it.
TEST_F(LibInitTest, CancelWritesTheBufferToo) {
  const auto dialog = Open();
  Type(Edit(*dialog, IDC_LIBINIT_PASSWORD), "typed");
  Click(dialog->Button(IDCANCEL));
  EXPECT_EQ(dialog->result(), IDCANCEL);
  EXPECT_EQ(Buffer(), u"typed");
}

TEST_F(LibInitTest, ThePoolEntriesRunTheDialogsByTheirIds) {
  plat::ModalHooks hooks;
  // Runs in place of the modal loop, which would wait for a user. The fields are found by object
  // name, which is the control id in decimal.
  hooks.runDialog = [](QDialog* dialog) {
    auto* password = dialog->findChild<QLineEdit*>(QString::number(IDC_LIBINIT_PASSWORD));
    auto* repeat = dialog->findChild<QLineEdit*>(QString::number(IDC_LIBINIT_REPEAT));
    password->setText("pw");
    repeat->setText("pw");
    dialog->findChild<QPushButton*>(QString::number(IDOK))->click();
    return dialog->result();
  };
  const plat::ModalHooks previous = plat::SetModalHooks(hooks);
  int result = 0;
  char16_t buffer[kLibInitBufferSize] = {};
  EXPECT_EQ(RunDialog(nullptr, IDD_LIBINIT, reinterpret_cast<INT_PTR>(buffer), &result), S_OK);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(std::u16string(buffer), u"pw");
  // Without a buffer the call itself still succeeds and the failure shows only in the result, as
  // -1. An unknown dialog id fails the call and leaves the result alone, which the 7 below proves.
  EXPECT_EQ(RunDialog(nullptr, IDD_LIBINIT, 0, &result), S_OK);
  EXPECT_EQ(result, -1);
  result = 7;
  EXPECT_EQ(RunDialog(nullptr, 4711, 0, &result), E_FAIL);
  EXPECT_EQ(result, 7);
  plat::SetModalHooks(previous);

  QWidget owner;
  QWidget* progress = CreateLibInitProcess(&owner);
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->parentWidget(), &owner);
  EXPECT_TRUE(progress->findChildren<QPushButton*>().isEmpty());
  // Deleted while the owner still lives, which also takes it off the owner's list of children, so
  // it isn't deleted twice.
  delete progress;
}

}  // namespace
}  // namespace kestruneui::panes::test
