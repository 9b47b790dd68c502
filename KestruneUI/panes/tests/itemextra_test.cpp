// The item-extras pane over a real store: what each command writes into the
// selected items (their attachments untouched), the notes state, the linked
// files, the read-only library and the loads it must drop.
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest/QTest>

#include <functional>
#include <memory>

#include "QuorPublished.h"
#include "panes/CtlItemExtra.h"
#include "panes/DlgFlag.h"
#include "panes/ItemWrites.h"
#include "controls/MiniHtml.h"
#include "panes/PaneDialog.h"
#include "items_support.h"
#include "platform/ui/commands.h"
#include "platform/ui/modal.h"

namespace kestruneui::panes::test {
namespace {

// Records the URLs the desktop would open.
class UrlRecorder : public QObject {
  Q_OBJECT
public:
  // Local paths in the order they were opened, which lets tests compare them directly with
  // QTemporaryDir paths.
  QStringList opened;
public slots:
  // Qt calls this slot by the name given to setUrlHandler, so renaming it or dropping Q_OBJECT
  // would break the link without a compile error at the call.
  void open(const QUrl& url) { opened << url.toLocalFile(); }
};

// Creates an empty file. A failed assertion returns from this helper only, and the calling test
// carries on.
void Touch(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

class ItemExtraTest : public ItemsTest {
protected:
  void SetUp() override {
    ItemsTest::SetUp();
    // A skip in the base SetUp returns only from that function. Without this check the pane would
    // be built with no library behind it.
    if (IsSkipped()) return;
    theme_.names = {u"Plain", u"Frame", u"Shadow"};
    // Published before the pane is created and withdrawn after it is destroyed, so the theme is
    // there for the pane's whole life.
    quor::Publish<IKestruneTheme>(&theme_);
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls_, "open");
    pane_ = std::make_unique<CCtlItemExtra>(nullptr, &poolSlot_);
    // No sheet hosts the pane here, so the fixture sends the messages of its life cycle itself:
    // this one once, then a refresh after each change of selection.
    SendMessageW(pane_.get(), UWM_SHEET_INIT, 0, 0);
    pane_->resize(500, 600);
    pane_->show();
  }
  void TearDown() override {
    // The pane goes first, while the theme, the URL handler and the library still exist. The hooks
    // are cleared because they can capture locals of the test body, which are gone by now.
    pane_.reset();
    plat::SetModalHooks({});
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    quor::Unpublish<IKestruneTheme>();
    ItemsTest::TearDown();
  }
  // Selects the items and waits until the pane has loaded the first one.
  void Show(std::vector<std::int64_t> ids) {
    // The load finishes later than the refresh message, and the enabled button is the sign that it
    // has. In a read-only library this button stays disabled, so a test of that state must select,
    // refresh and wait by itself.
    Select(std::move(ids));
    SendMessageW(pane_.get(), UWM_SHEET_REFRESH, 0, 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return pane_->findChild<QWidget*>(QString::number(IDC_EXTRA_CLEARLINKS))->isEnabled(); }, 10000));
  }
  template <class T = QWidget>
  T* At(int id) const {
    return pane_->findChild<T*>(QString::number(id));
  }
  // Flattens the two levels into one list: a folder as it stands, its files indented by two
  // spaces, as in "/docs", "  a.txt".
  QStringList Tree() const {
    QStringList rows;
    auto* tree = At<QTreeWidget>(IDC_EXTRA_FILETREE);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      rows << tree->topLevelItem(i)->text(0);
      for (int c = 0; c < tree->topLevelItem(i)->childCount(); ++c)
        rows << QStringLiteral("  ") + tree->topLevelItem(i)->child(c)->text(0);
    }
    return rows;
  }
  QString NotesState() const { return At<CMiniHtmlCtrl>(IDC_EXTRA_NOTESSTATE)->WindowText(); }

  FakeTheme theme_;
  // Registered with Qt by address, so TearDown must unset the handler before this member is
  // destroyed.
  UrlRecorder urls_;
  std::unique_ptr<CCtlItemExtra> pane_;
};

TEST_P(ItemExtraTest, EveryWriteKeepsAttachmentsAndReachesEverySelectedItem) {
  const std::vector<std::int64_t> items = {InsertItem(u"Alpha"), InsertItem(u"Beta"), InsertItem(u"Gamma")};
  std::vector<std::vector<QByteArray>> attachments;
  // Taken before the first command, as the reference for the bytes each item must still have after
  // every step.
  for (std::int64_t id : items) attachments.push_back(Attachments(id));
  QTemporaryDir folder;
  Touch(folder.filePath(QStringLiteral("b.txt")));
  // Created after b.txt but expected before it: a linked folder lists its files by name.
  Touch(folder.filePath(QStringLiteral("a.txt")));
  plat::ModalHooks hooks;
  // Answers the folder picker in place of a user, so the command runs through without opening a
  // dialog.
  hooks.folder = [&](QWidget*, const QString&, const QString&) { return folder.path(); };
  plat::SetModalHooks(hooks);
  // The stored form is one quoted entry per line, the folder first and then bare file names, and
  // the last line is ended too. A folder /tmp/x gives "/tmp/x", "a.txt" and "b.txt", each followed
  // by a carriage return and line feed.
  const QString linked = u'"' + folder.path() + QStringLiteral("\"\r\n\"a.txt\"\r\n\"b.txt\"\r\n");
  Show(items);
  // Steps run in order on the same items, and after each one the named field must hold the value
  // in all of them. The order matters at the end: the last step removes the custom status that the
  // one before it stored.
  struct Step {
    const char* name;
    std::function<void()> act;
    FieldId field;
    std::u16string value;
  } steps[] = {
      {"save notes",
       [&] {
         QTest::keyClicks(At<QPlainTextEdit>(IDC_EXTRA_NOTES)->viewport(), QStringLiteral("Shared"));
         Click(At(IDOK));
       },
       KFIELD_NOTES, u"Shared"},
      {"clear review", [&] { Click(At(IDC_EXTRA_CLEARREVIEW)); }, KFIELD_CRCOMMENT, u"<absent>"},
      {"choose a template",
       [&] {
         auto* combo = At<QComboBox>(IDC_EXTRA_GROUP);
         combo->setCurrentIndex(2);
         emit combo->activated(2);
       },
       KFIELD_GROUP, u"Shadow"},
      {"link a folder", [&] { Click(At(IDC_EXTRA_LINKFOLDER)); }, KFIELD_FILELIST, linked.toStdU16String()},
      {"flag OK",
       [&] {
         // The flag dialog finds its items through the published item list, not through the pane,
         // so it needs nothing from the pane to reach the same selection.
         CDlgFlag dialog(nullptr);
         dialog.OnInitDialog();
         dialog.findChild<QComboBox*>(QString::number(IDC_FLAG_STATUS))->lineEdit()->setText(QStringLiteral("Mended"));
         dialog.Button(IDOK)->click();
       },
       KFIELD_CUSTOMSTATUS, u"Mended"},
      {"apply a flag", [&] { CDlgFlag(nullptr).ApplyFlag(-1); }, KFIELD_CUSTOMSTATUS, u"<absent>"},
  };
  for (const Step& step : steps) {
    step.act();
    // Checked after every step rather than once at the end, so a failure names the command that
    // damaged an attachment or missed an item.
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(StringOf(items[i], step.field), step.value) << step.name << " item " << i;
      EXPECT_EQ(Attachments(items[i]), attachments[i]) << step.name << " item " << i;
    }
  }
  // Clearing the review removes more than the comment checked in its step: summary and rating go
  // too, sampled here on the second and third item.
  EXPECT_EQ(StringOf(items[1], KFIELD_CRSUMMARY), u"<absent>");
  EXPECT_EQ(StringOf(items[2], KFIELD_CRRATING), u"<absent>");
  EXPECT_EQ(Tree(), (QStringList{folder.path(), "  a.txt", "  b.txt"}));
  // Six steps lead to three list messages, each naming all selected items in their order. A new
  // step can change this count and the one below.
  EXPECT_EQ(pool_.sent, (std::vector<FakePool::Message>{{CTLKIND_LIST, UWM_LIST_ITEMSCHANGED, items},
                                                       {CTLKIND_LIST, UWM_LIST_ITEMSCHANGED, items},
                                                       {CTLKIND_LIST, UWM_LIST_ITEMSCHANGED, items}}));
  // Only this message is counted, so others sent to the frame do not disturb the check.
  EXPECT_EQ(std::count(frame_.sent.begin(), frame_.sent.end(), Sent{WM_FRAME_DATACHANGED, 0}), 3);
}

INSTANTIATE_TEST_SUITE_P(Stores, ItemExtraTest, ::testing::Values(Store::SQLite, Store::PostgreSQL), StoreName);

// The remaining behaviour does not depend on the store.
using ItemExtraOnSQLite = ItemExtraTest;
// The alias names the same fixture class, but the tests written under it form a suite of their
// own, which gets SQLite alone.
INSTANTIATE_TEST_SUITE_P(Stores, ItemExtraOnSQLite, ::testing::Values(Store::SQLite), StoreName);

// The pane as wide as the right pane of a 1024 x 700 window: every button
// shows its whole text inside the pane.
TEST_P(ItemExtraOnSQLite, NarrowPaneShowsWholeButtons) {
  // Laid into the client as a child, the pane gets this width whatever its
  // layout would like.
  QWidget client;
  // Larger than the pane, so the client itself does not limit the pane's geometry.
  client.resize(800, 700);
  pane_->setParent(&client);
  pane_->setGeometry(0, 0, 270, 600);
  client.show();
  Show({InsertItem(u"Alpha")});
  ExpectWholeButtons(pane_.get());
  auto* style = At<QComboBox>(IDC_EXTRA_GROUP);
  // The width must reach the size hint, or the layout has squeezed the combo box.
  EXPECT_GE(style->width(), style->sizeHint().width()) << "the picture style shows whole";
  QStyleOptionComboBox option;
  option.initFrom(style);
  // The style reports the room left for text once the frame and the arrow are taken off, which is
  // less than the width of the widget.
  const QRect field = style->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, style);
  const QString name = style->currentText().isEmpty() ? QStringLiteral("(N/A)") : style->currentText();
  // The caption is not part of currentText, so its width is measured together with the name; with
  // no template chosen, "(N/A)" takes the place of the name.
  EXPECT_GE(field.width(), style->fontMetrics().horizontalAdvance(QStringLiteral("Template: ") + name));
  // The client is a local object and deletes its children when it goes. Still attached, the pane
  // would be deleted there and again by the fixture's unique_ptr.
  pane_->setParent(nullptr);  // the fixture owns the pane
}

// Follows the notes through loaded, changed, saved, refused and loaded again, checking caption and
// Save button together. The refusal comes from a trigger in SQLite's own syntax, which ties the
// test to that store.
TEST_P(ItemExtraOnSQLite, NotesStateAndFailedSave) {
  const std::int64_t alpha = InsertItem(u"Alpha");
  Show({alpha});
  auto* save = At<QPushButton>(IDOK);
  EXPECT_FALSE(save->isEnabled());
  // Notes as loaded are neither "not saved" nor "saved": nothing was typed.
  const QString plain = QStringLiteral("<b>Notes</b>");
  EXPECT_EQ(NotesState(), plain);
  QTest::keyClicks(At<QPlainTextEdit>(IDC_EXTRA_NOTES)->viewport(), QStringLiteral("Hi"));
  EXPECT_TRUE(save->isEnabled());
  EXPECT_EQ(NotesState(), ResString(IDS_NOTESCHANGED));
  // Enter presses the focused button, as Space does.
  save->setFocus();
  QTest::keyClick(save, Qt::Key_Return);
  EXPECT_FALSE(save->isEnabled());
  EXPECT_EQ(NotesState(), ResString(IDS_NOTESSAVED));
  EXPECT_EQ(StringOf(alpha, KFIELD_NOTES), u"Hi");
  // A write the store refuses is reported, and the notes stay unsaved.
  ASSERT_EQ(worker_->ExecuteRawSQL("CREATE TRIGGER refuse BEFORE UPDATE ON KESTRUNE_RECORDS "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
            S_OK);
  // The trigger now aborts every update of the table, so this change can be typed but not stored.
  QTest::keyClicks(At<QPlainTextEdit>(IDC_EXTRA_NOTES)->viewport(), QStringLiteral("!"));
  Click(save);
  // Exactly one message appears, and the button stays enabled, so the user can try again with the
  // text still in the box.
  EXPECT_EQ(boxes_, std::vector<std::u16string>{ResString(IDS_CHANGENOTSTORED).toStdU16String()});
  EXPECT_TRUE(save->isEnabled());
  EXPECT_EQ(NotesState(), ResString(IDS_NOTESCHANGED));
  EXPECT_EQ(StringOf(alpha, KFIELD_NOTES), u"Hi");
  // Shown again, the item's stored notes under the plain caption.
  Show({alpha});
  // Loading again drops the "!" that could not be stored.
  EXPECT_EQ(At<QPlainTextEdit>(IDC_EXTRA_NOTES)->toPlainText(), QStringLiteral("Hi"));
  EXPECT_EQ(NotesState(), plain);
}

TEST_P(ItemExtraOnSQLite, LinkedFilesOpenRefreshAndNeverCollapse) {
  const std::int64_t alpha = InsertItem(u"Alpha");
  QTemporaryDir folder;
  for (const char* name : {"one.txt", "two.txt", "three.txt", "run.desktop"})
    Touch(folder.filePath(QString::fromLatin1(name)));
  plat::ModalHooks hooks;
  // The picker returns three of the four files and not in name order, which makes the chosen order
  // distinguishable from a sorted one. three.txt is left out so that only a refresh can bring it
  // in.
  hooks.openFiles = [&](QWidget*, const QString&, const QString&, const QString&) {
    return QStringList{folder.filePath(QStringLiteral("two.txt")), folder.filePath(QStringLiteral("one.txt")),
                       folder.filePath(QStringLiteral("run.desktop"))};
  };
  plat::SetModalHooks(hooks);
  Show({alpha});
  Click(At(IDC_EXTRA_LINKFILES));
  // Chosen files keep the order of the picker.
  EXPECT_EQ(Tree(), (QStringList{folder.path(), "  two.txt", "  one.txt", "  run.desktop"}));
  auto* tree = At<QTreeWidget>(IDC_EXTRA_FILETREE);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  tree->collapseItem(root);
  // The folder row is expanded again as soon as it is collapsed, so the files below it stay
  // visible.
  EXPECT_TRUE(root->isExpanded());
  // Double-clicks open the folder and the files through the desktop.
  emit tree->itemDoubleClicked(root, 0);
  emit tree->itemDoubleClicked(root->child(1), 0);
  // Child 1 is one.txt, the second file chosen. Folder and file both arrive as full paths although
  // the rows show bare file names.
  EXPECT_EQ(urls_.opened, (QStringList{folder.path(), folder.filePath(QStringLiteral("one.txt"))}));
  // A launcher is refused by its type, without an execute bit; a file that is gone is reported.
  emit tree->itemDoubleClicked(root->child(2), 0);
  EXPECT_EQ(boxes_.size(), 1u);
  // Removed behind the pane's back: its row is still in the tree, and the check for existence has
  // to happen at the double-click.
  QFile::remove(folder.filePath(QStringLiteral("two.txt")));
  emit tree->itemDoubleClicked(root->child(0), 0);
  EXPECT_EQ(boxes_.size(), 2u);
  // Still the two from before: neither the launcher nor the missing file reached the desktop.
  EXPECT_EQ(urls_.opened.size(), 2);
  // Refresh replaces the chosen files with the folder's files.
  Click(At(IDC_EXTRA_REFRESH));
  // Read from the folder in name order: the deleted two.txt is gone and three.txt appears. The
  // launcher is listed, since its type matters only on opening.
  EXPECT_EQ(Tree(), (QStringList{folder.path(), "  one.txt", "  run.desktop", "  three.txt"}));
  Click(At(IDC_EXTRA_CLEARLINKS));
  EXPECT_TRUE(Tree().isEmpty());
  EXPECT_EQ(StringOf(alpha, KFIELD_FILELIST), u"<absent>");
}

TEST_P(ItemExtraOnSQLite, ReadOnlyShowsLinksOnlyAndStaleLoadsAreDropped) {
  const std::int64_t alpha = InsertItem(u"Alpha");
  const std::int64_t beta = InsertItem(u"Beta");
  Show({alpha});
  // Alpha gets notes and a template so that either would be noticed if it showed for beta or in
  // the read-only library.
  QTest::keyClicks(At<QPlainTextEdit>(IDC_EXTRA_NOTES)->viewport(), QStringLiteral("Alpha's"));
  Click(At(IDOK));
  At<QComboBox>(IDC_EXTRA_GROUP)->setCurrentIndex(1);
  emit At<QComboBox>(IDC_EXTRA_GROUP)->activated(1);
  // The completion of alpha's load arriving after beta was selected is
  // dropped: alpha's notes never show for beta.
  Show({alpha});
  // Selected and refreshed by hand, because Show would wait until beta's load had finished and
  // leave no time for the late completions.
  Select({beta});
  SendMessageW(pane_.get(), UWM_SHEET_REFRESH, 0, 0);
  // The pane has started three loads: the completions of the first two.
  for (LPARAM generation : {1, 2}) SendMessageW(pane_.get(), WM_TIMER, TIMERID_SHEET_LOADED, generation);
  // Checked at once, with beta's load still pending. An accepted completion would have filled or
  // enabled the box.
  EXPECT_TRUE(At<QPlainTextEdit>(IDC_EXTRA_NOTES)->toPlainText().isEmpty());
  EXPECT_FALSE(At(IDC_EXTRA_NOTES)->isEnabled());
  // The completion of the third load is the one that counts, and it enables the box with beta's
  // empty notes.
  ASSERT_TRUE(QTest::qWaitFor([&] { return At(IDC_EXTRA_NOTES)->isEnabled(); }, 10000));
  EXPECT_TRUE(At<QPlainTextEdit>(IDC_EXTRA_NOTES)->toPlainText().isEmpty());
  // Read-only: the links show, notes and template do not, nothing edits.
  worker_->ExecuteRawSQL(("UPDATE KESTRUNE_RECORDS SET FILELIST = '\"/docs\"' || char(13, 10) || '\"a.txt\"' || "
                          "char(13, 10) WHERE ID = " + std::to_string(alpha) + ";").c_str());
  Int(InfoIntOption::ReadOnly) = 1;
  Select({alpha});
  SendMessageW(pane_.get(), UWM_SHEET_REFRESH, 0, 0);
  // Waits for the tree itself, because the button Show relies on does not become enabled here.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Tree() == QStringList{"/docs", "  a.txt"}; }, 10000))
      << Tree().join('|').toStdString();
  // Alpha does have stored notes, so an empty box means they were withheld, not that there were
  // none.
  EXPECT_TRUE(At<QPlainTextEdit>(IDC_EXTRA_NOTES)->toPlainText().isEmpty());
  EXPECT_EQ(At<QComboBox>(IDC_EXTRA_GROUP)->currentIndex(), -1);
  const int editing[] = {IDC_EXTRA_FLAG,  IDC_EXTRA_CLEARREVIEW, IDC_EXTRA_LINKFOLDER, IDC_EXTRA_LINKFILES,
                         IDC_EXTRA_NOTES, IDC_EXTRA_GROUP,       IDC_EXTRA_CLEARLINKS, IDC_EXTRA_REFRESH,
                         static_cast<int>(IDOK)};
  for (int id : editing)
    EXPECT_FALSE(At(id)->isEnabled()) << id;
}

TEST_P(ItemExtraOnSQLite, FlagMenuShowsTheLoadedStatusAndHandsTheChoiceToTheFrame) {
  const std::int64_t alpha = InsertItem(u"Alpha");
  // With an empty selection the call must simply do nothing; its result is not checked.
  CDlgFlag(nullptr).ApplyFlag(-1);  // nothing selected yet: nothing written
  Select({alpha});
  ASSERT_TRUE(CDlgFlag(nullptr).ApplyFlag(3));
  std::vector<UINT> checked;
  plat::ModalHooks hooks;
  // Runs in place of the popup menu: it notes which entries are checked and returns a command id
  // as if the user had picked it.
  hooks.trackMenu = [&](QMenu* menu, const QPoint&) -> UINT {
    for (QAction* action : menu->actions())
      if (action->isChecked()) checked.push_back(plat::CommandId(action));
    return 30008;
  };
  plat::SetModalHooks(hooks);
  Show({alpha});
  Click(At(IDC_EXTRA_FLAG));
  // One entry is checked, the one for the stored status 3, which the pane took from the loaded
  // item.
  EXPECT_EQ(checked, std::vector<UINT>{ID_FLAG_STATUS0 + 3});
  // The pane passes the chosen command to the frame unchanged and then reports changed data. This
  // test gives the frame no action, so the order of the two messages is all there is to see.
  EXPECT_EQ(frame_.sent, (std::vector<Sent>{{WM_COMMAND, 30008}, {WM_FRAME_DATACHANGED, 0}}));
}

// The status dialog adds a line to the notes: the box shows it afterwards,
// and saving the box keeps it, along with what was typed before.
TEST_P(ItemExtraTest, FlagDialogsNoteLineSurvivesTheNotesBox) {
  const std::int64_t alpha = InsertItem(u"Alpha");
  plat::ModalHooks hooks;
  hooks.trackMenu = [](QMenu*, const QPoint&) -> UINT { return ID_FLAG_STATUS0 + 2; };
  plat::SetModalHooks(hooks);
  // Plays the frame's part by turning the command back into a status number: ID_FLAG_STATUS0 + 2
  // becomes status 2. The flag is thus written while the pane is still handling the click.
  frame_.act = [](const Sent& sent) {
    if (sent.message == WM_COMMAND) CDlgFlag(nullptr).ApplyFlag(static_cast<int>(sent.wParam) - ID_FLAG_STATUS0);
  };
  Show({alpha});
  auto* notes = At<QPlainTextEdit>(IDC_EXTRA_NOTES);
  QTest::keyClicks(notes->viewport(), QStringLiteral("Typed"));
  // "Typed" has not been saved at this point. It can precede the change line in the store only if
  // the pane writes the box before it hands over the command.
  Click(At(IDC_EXTRA_FLAG));
  const std::u16string stored = StringOf(alpha, KFIELD_NOTES);
  EXPECT_TRUE(stored.starts_with(u"Typed")) << QString::fromStdU16String(stored).toStdString();
  EXPECT_GT(stored.size(), std::u16string(u"Typed").size());
  // The store separates lines with a carriage return and line feed, while toPlainText uses a line
  // feed alone, so the text is converted before comparing.
  const QString shown = QString::fromStdU16String(stored).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // The reload finishes later. Both conditions are needed, since keys typed into a disabled box
  // would be lost.
  ASSERT_TRUE(QTest::qWaitFor([&] { return notes->toPlainText() == shown && notes->isEnabled(); }, 10000))
      << notes->toPlainText().toStdString();
  // The reload replaced the text, so the cursor is placed explicitly for the "!" to land after the
  // change line.
  notes->moveCursor(QTextCursor::End);
  QTest::keyClicks(notes->viewport(), QStringLiteral("!"));
  Click(At(IDOK));
  EXPECT_EQ(QString::fromStdU16String(StringOf(alpha, KFIELD_NOTES)), shown + u'!');
}

}  // namespace
}  // namespace kestruneui::panes::test

#include "itemextra_test.moc"
