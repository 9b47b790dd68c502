// Backups of an SQLite library file: rotation, a failure at each step, the
// server library's warning, the silent run and the settings.
#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <filesystem>
#include <fstream>
#include <map>

#include "QuorPublished.h"
#include "panes/DlgBackup.h"
#include "IKestruneDataLayer.h"
#include "QuorPtr.h"
#include "pane_support.h"
#include "platform/ui/modal.h"

namespace kestruneui::panes::test {
namespace {

namespace fs = std::filesystem;

// Fails the chosen call (counted over all operations but Exists) with EACCES.
class FailingFiles : public BackupFiles {
public:
  int failAt = 0;  // 1-based; 0: nothing fails
  // Every call that reaches Pass is counted, passed or failed, and the count belongs to the
  // object: a fresh FailingFiles starts again before call 1.
  int calls = 0;
  bool Remove(const fs::path& file, std::u16string& error) override {
    return Pass(error) && BackupFiles::Remove(file, error);
  }
  bool Rename(const fs::path& from, const fs::path& to, std::u16string& error) override {
    return Pass(error) && BackupFiles::Rename(from, to, error);
  }
  bool Copy(const fs::path& from, const fs::path& to, std::u16string& error) override {
    return Pass(error) && BackupFiles::Copy(from, to, error);
  }
  bool SameContent(const fs::path& a, const fs::path& b, std::u16string& error) override {
    return Pass(error) && BackupFiles::SameContent(a, b, error);
  }

private:
  // Counts before it compares, so the first call is number 1 and failAt 0 matches none. One single
  // call fails: with failAt 3, calls 1 and 2 do their work, 3 sets the error, and from 4 on the
  // work is done again, so cleaning up after the failure takes effect on disk. The failed call
  // stops at the && in its caller and leaves the files as they were.
  bool Pass(std::u16string& error) {
    if (++calls != failAt) return true;
    error = u"13: Permission denied";
    return false;
  }
};

// Gives lower-case hex, the same form as Md5() of a file, so an expected text and a file on disk
// can be compared directly.
QByteArray Md5Of(const std::string& text) {
  return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Md5).toHex();
}

class BackupTest : public PaneTest {
protected:
  // The base set-up comes first because the paths below are built on root_. The layer must be open
  // and published before a test starts a backup.
  void SetUp() override {
    PaneTest::SetUp();
    folder_ = fs::path(root_.path().toStdString()) / "backups";
    fs::create_directories(folder_);
    // The stem of this name, Books, comes back in the names of the copies, such as
    // Books_bak_2.ktc.
    library_ = fs::path(root_.path().toStdString()) / "Books.db";
    layer_ = quor::CreateObject<IKestruneDataLayer>(u"KestruneDL", u"IKestruneDataLayer");
    ASSERT_NE(layer_, nullptr);
    int result = -1;
    ASSERT_EQ(layer_->Open((u"N|" + library_.u16string()).c_str(), &result), S_OK) << result;
    // A raw pointer is published while layer_ holds the object, so TearDown unpublishes before it
    // resets layer_.
    quor::Publish<IKestruneDataLayer>(layer_.get());
    SetText(InfoBufferOption::BackupDirectory, folder_.u16string() + u"/");
    // -1 stands for no backup so far; the dialog then shows "Last backup: never".
    Int(InfoIntOption::LastBackupDate) = -1;
  }
  void TearDown() override {
    quor::Unpublish<IKestruneDataLayer>();
    layer_.reset();
    PaneTest::TearDown();
  }
  // A file that cannot be opened gives a text that no hex digest can equal, so the comparison
  // fails instead of passing by accident.
  static QByteArray Md5(const fs::path& file) {
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) return "<missing>";
    return QCryptographicHash::hash(in.readAll(), QCryptographicHash::Md5).toHex();
  }
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // next line runs. No newline is added, which keeps the file's MD5 equal to Md5Of(text).
  static void Write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }
  // The backup folder: file name -> MD5 of its content.
  std::map<std::string, QByteArray> Folder() const {
    std::map<std::string, QByteArray> files;
    // Takes in every entry, whatever its name. A temp file left behind would be an extra key and
    // break the comparison with the expected map.
    for (const auto& entry : fs::directory_iterator(folder_)) files[entry.path().filename().string()] = Md5(entry.path());
    return files;
  }
  // Calls DoBackup directly and so runs no dialog. Each call builds a new CDlgBackup on info_, so
  // settings must be changed before it.
  bool Backup(BackupFiles& files) {
    CDlgBackup dialog(nullptr, info_, files, u"");
    return dialog.DoBackup();
  }

  // The library lies beside the backup folder, not in it, so Folder() sees nothing but the copies.
  fs::path folder_, library_;
  quor::RootPtr<IKestruneDataLayer> layer_;
};

TEST_F(BackupTest, CopiesRotateUpAndTheNewestIsCopyOne) {
  EXPECT_EQ(CDlgBackup::FormatBackupFileName(u"Books", 1), u"Books_bak_latest.ktc");
  EXPECT_EQ(CDlgBackup::FormatBackupFileName(u"Books", 3), u"Books_bak_3.ktc");
  // The newest copy must match the library byte for byte, so one hash taken before the runs serves
  // all cases.
  const QByteArray library = Md5(library_);
  struct Case {
    const char* name;
    int copies;
    std::map<std::string, std::string> before;  // file -> content
    std::map<std::string, QByteArray> after;
  };
  // A higher number means an older copy. With three copies allowed, "two" moves from 2 to 3, "one"
  // from latest to 2, and the library becomes latest. With two allowed, "two" has no place left
  // and is gone afterwards.
  const Case cases[] = {
      {"one copy: the old copy 1 is replaced", 1, {{"Books_bak_latest.ktc", "one"}}, {{"Books_bak_latest.ktc", library}}},
      {"three copies, copies 1 and 2 there",
       3,
       {{"Books_bak_latest.ktc", "one"}, {"Books_bak_2.ktc", "two"}},
       {{"Books_bak_latest.ktc", library}, {"Books_bak_2.ktc", Md5Of("one")}, {"Books_bak_3.ktc", Md5Of("two")}}},
      {"two copies, the oldest goes",
       2,
       {{"Books_bak_latest.ktc", "one"}, {"Books_bak_2.ktc", "two"}},
       {{"Books_bak_latest.ktc", library}, {"Books_bak_2.ktc", Md5Of("one")}}},
      {"no copies yet", 2, {}, {{"Books_bak_latest.ktc", library}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    for (const auto& [name, text] : c.before) Write(folder_ / name, text);
    Int(InfoIntOption::BackupCopies) = c.copies;
    // Put back for each case, so that a date found after the run was written by that run and not
    // by the case before.
    Int(InfoIntOption::LastBackupDate) = -1;
    BackupFiles files;
    EXPECT_TRUE(Backup(files));
    EXPECT_EQ(Folder(), c.after);
    EXPECT_GT(Int(InfoIntOption::LastBackupDate), 40000);
    EXPECT_TRUE(boxes_.empty());
  }
}

TEST_F(BackupTest, AFailureAtAnyStepIsReportedAndLeavesNoHalfCopy) {
  // Calls: 1 clearing the temp file, 2 copy, 3 compare, 4 delete copy 3,
  // 5 rename 2 to 3, 6 rename 1 to 2, 7 rename the new copy to 1.
  struct Case {
    int failAt;
    // The number shown to the user, which is coarser than the call count: copying, comparing and
    // the last rename are all step 4, deleting is step 2 and moving old copies up is step 3.
    int step;
    std::map<std::string, QByteArray> after;
  };
  const QByteArray one = Md5Of("one"), two = Md5Of("two"), three = Md5Of("three");
  // The new copy is made and compared before an old one is touched, so failures 2 and 3 leave all
  // three. Later failures are not rolled back. For 6, "three" is deleted and "two" is already copy
  // 3 when moving "one" fails, which leaves slot 2 empty. For 7, both old copies have moved up and
  // there is no latest. No case leaves the temp file.
  const Case cases[] = {
      {2, 4, {{"Books_bak_latest.ktc", one}, {"Books_bak_2.ktc", two}, {"Books_bak_3.ktc", three}}},
      {3, 4, {{"Books_bak_latest.ktc", one}, {"Books_bak_2.ktc", two}, {"Books_bak_3.ktc", three}}},
      {4, 2, {{"Books_bak_latest.ktc", one}, {"Books_bak_2.ktc", two}, {"Books_bak_3.ktc", three}}},
      {5, 3, {{"Books_bak_latest.ktc", one}, {"Books_bak_2.ktc", two}}},
      {6, 3, {{"Books_bak_latest.ktc", one}, {"Books_bak_3.ktc", two}}},
      {7, 4, {{"Books_bak_2.ktc", one}, {"Books_bak_3.ktc", two}}},
  };
  // Together with the three files written below, this fills every slot, which gives the sequence
  // of calls numbered above.
  Int(InfoIntOption::BackupCopies) = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failAt);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    Write(folder_ / "Books_bak_latest.ktc", "one");
    Write(folder_ / "Books_bak_2.ktc", "two");
    Write(folder_ / "Books_bak_3.ktc", "three");
    // The boxes add up over the cases, and the check below expects exactly one.
    boxes_.clear();
    Int(InfoIntOption::LastBackupDate) = -1;
    FailingFiles files;
    files.failAt = c.failAt;
    EXPECT_FALSE(Backup(files));
    EXPECT_EQ(Folder(), c.after);
    // A failed run must not count as the last backup, even when the old copies have already moved.
    EXPECT_EQ(Int(InfoIntOption::LastBackupDate), -1);
    ASSERT_EQ(boxes_.size(), 1u);
    // Builds the digit from the number, 4 giving "step 4". This works for one-digit steps only.
    EXPECT_NE(boxes_[0].find(u"step " + std::u16string(1, char16_t(u'0' + c.step))), std::u16string::npos);
    EXPECT_NE(boxes_[0].find(u"13: Permission denied"), std::u16string::npos);
  }
}

TEST_F(BackupTest, AServerLibraryEndsInTheStepOneWarning) {
  // Takes the fixture's SQLite library out of use without closing it; layer_ still holds it until
  // TearDown.
  quor::Unpublish<IKestruneDataLayer>();
  auto server = quor::CreateObject<IKestruneDataLayer>(u"KestruneDLPG", u"IKestruneDataLayer");
  ASSERT_NE(server, nullptr);
  quor::Publish<IKestruneDataLayer>(server.get());
  // An old copy is put there to show that the refusal comes before any rotation: the folder must
  // be unchanged afterwards.
  Write(folder_ / "Books_bak_latest.ktc", "one");
  BackupFiles files;
  EXPECT_FALSE(Backup(files));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find(u"step 1"), std::u16string::npos);
  EXPECT_NE(boxes_[0].find(ResString(IDS_BACKUP_NOTCHECKED).toStdU16String()), std::u16string::npos);
  EXPECT_EQ(Folder(), (std::map<std::string, QByteArray>{{"Books_bak_latest.ktc", Md5Of("one")}}));

  // The backup command says at once how a server library is backed up, and
  // offers no schedule; the silent run does the same.
  int shown = 0;
  plat::ModalHooks hooks;
  // Stands in for running a dialog: the comma expression counts the call and then returns 0 as the
  // dialog's result.
  hooks.runDialog = [&](QDialog*) { return ++shown, 0; };
  plat::SetModalHooks(hooks);
  // Asking first and running silently must end alike: result 0, no dialog run and the same single
  // message.
  for (const int ask : {1, 0}) {
    Int(InfoIntOption::CreateBackup) = 1;
    Int(InfoIntOption::AskBeforeBackup) = ask;
    boxes_.clear();
    CDlgBackup dialog(nullptr, info_, files, u"");
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(boxes_, std::vector<std::u16string>{ResString(IDS_BACKUP_SERVER).toStdU16String()});
  }
  // The hook refers to the local counter, so it has to be removed before the test returns.
  plat::SetModalHooks({});
  // The server object is a local, so it is unpublished here, while it still exists.
  quor::Unpublish<IKestruneDataLayer>();
}

TEST_F(BackupTest, TheSilentRunOpensNoWindow) {
  int shown = 0;
  plat::ModalHooks hooks;
  hooks.runDialog = [&](QDialog*) { return ++shown, 0; };
  plat::SetModalHooks(hooks);
  Int(InfoIntOption::CreateBackup) = 1;
  Int(InfoIntOption::AskBeforeBackup) = 0;
  BackupFiles files;
  CDlgBackup silent(nullptr, info_, files, u"");
  // With asking off, DoModal makes the backup itself and returns 1. The 0 further down is the
  // hook's own result, as the dialog is really run there.
  EXPECT_EQ(silent.DoModal(), 1);
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(fs::exists(folder_ / "Books_bak_latest.ktc"));
  // Asked first: the dialog shows.
  Int(InfoIntOption::AskBeforeBackup) = 1;
  CDlgBackup asked(nullptr, info_, files, u"");
  EXPECT_EQ(asked.DoModal(), 0);
  EXPECT_EQ(shown, 1);
  plat::SetModalHooks({});
}

TEST_F(BackupTest, CancelKeepsTheChangedSettingsAndBrowsingSetsTheFolder) {
  plat::ModalHooks hooks;
  // Answers the folder chooser at once, so browsing needs no user.
  hooks.folder = [](QWidget*, const QString&, const QString&) { return QStringLiteral("/chosen"); };
  plat::SetModalHooks(hooks);
  BackupFiles files;
  CDlgBackup dialog(nullptr, info_, files, u"");
  // Initialised and shown by hand instead of through DoModal, so the test can work the controls
  // without a modal loop.
  dialog.OnInitDialog();
  Show(dialog);
  EXPECT_EQ(dialog.Item<QLabel>(IDC_BACKUP_LAST)->text(), "Last backup: never");
  dialog.Item<QCheckBox>(IDC_BACKUP_ENABLED)->setChecked(false);
  EXPECT_FALSE(dialog.Item(IDC_BACKUP_ASK)->isEnabled());
  EXPECT_FALSE(dialog.Item(IDC_BACKUP_REMINDER)->isEnabled());
  dialog.Item<QSpinBox>(IDC_BACKUP_COPIES)->setValue(4);
  dialog.Item<QSpinBox>(IDC_BACKUP_SCHEDULE)->setValue(30);
  // SendMessageW returns after the command has been handled, so the hook can be removed on the
  // next line.
  SendMessageW(&dialog, WM_COMMAND, IDC_BACKUP_BROWSE, 0);
  plat::SetModalHooks({});
  EXPECT_EQ(dialog.Item<QLineEdit>(IDC_BACKUP_FOLDER)->text(), "/chosen");
  // Cancel here means no backup now, not dropping the edits: all four settings are stored, while
  // the backup folder stays empty.
  Click(dialog.Button(IDCANCEL));
  EXPECT_EQ(Int(InfoIntOption::CreateBackup), 0);
  EXPECT_EQ(Int(InfoIntOption::BackupCopies), 4);
  EXPECT_EQ(Int(InfoIntOption::BackupSchedule), 30);
  EXPECT_EQ(Text(InfoBufferOption::BackupDirectory), u"/chosen");
  EXPECT_TRUE(fs::is_empty(folder_));
}

}  // namespace
}  // namespace kestruneui::panes::test
