// Item pictures and links: the scaling and numbering tables, pictures taken
// from the clipboard and stored in a real SQLite library, link labels and
// the rule for which link targets are opened.
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTextBrowser>
#include <QTemporaryDir>
#include <QUrl>

#include <filesystem>

#include "IKestruneRecord.h"
#include "ItemCopies.h"
#include "ItemLinks.h"
#include "ItemPictures.h"
#include "KestruneAttachments.h"
#include "KestruneLinkedFiles.h"
#include "command_rig.h"
#include "platform/bstr.h"
#include "platform/folders.h"
#include "platform/diag.h"
#include "platform/ui/commands.h"
#include "platform/ui/modal.h"

namespace kestrunefrm::test {
namespace {

// Checks picture scaling, numbering and storage, link labels and link opening, first on the plain
// functions and then through commands sent to the frame. The later tests use CommandRig: they
// store items, select them, send a message and read the item back or compare a dump of the
// library. Menus, file dialogs and message boxes are answered by hooks, and UrlRecorder stands in
// for the desktop, so no user is needed. Hooks and URL handlers must be in place before the
// message that triggers them.
TEST(ItemPictures, ScaledToTheBudget) {
  struct Case {
    std::int64_t w, h;
    QSize size;
  };
  // Sizes whose area is within 240000 stay as they are: 400 x 300 is 120000. Larger ones keep
  // their proportions and are rounded down: for 1000 x 800 the width is the root of 240000 * 1000
  // / 800, 547.7, giving 547, and the height 438.2 gives 438. 490 x 490 is 240100, just over, and
  // becomes 489. For 1000000 x 2 the width is capped at 65535, the most a JPEG size field holds,
  // and the height is raised to 1. A side of 0 gives an invalid size.
  const Case cases[] = {{400, 300, {400, 300}},   {1000, 800, {547, 438}},     {3000, 1000, {848, 282}},
                        {800, 1000, {438, 547}},  {60000, 60000, {489, 489}},  {490, 490, {489, 489}},
                        {0, 10, {}},              {1000000, 2, {65535, 1}}};
  for (const Case& c : cases) EXPECT_EQ(ScaledToBudget(c.w, c.h, 240000), c.size) << c.w << "x" << c.h;
}

TEST(ItemPictures, FreeNumberAfterTheStoredTypes) {
  struct Case {
    std::vector<std::int32_t> types;
    int number;
  };
  // Additional pictures are numbered from 6, so types 1 to 5 do not move the result. In {1, 6, 7}
  // both 6 and 7 are passed over, which gives 8.
  const Case cases[] = {{{}, 6}, {{1, 6, 7}, 8}, {{7, 6}, 7}, {{6, 7, 8}, 9}, {{2, 8, 6}, 7}, {{1, 2, 3, 4, 5}, 6}};
  for (const Case& c : cases) EXPECT_EQ(FreePictureNumber(c.types), c.number);
}

TEST(ItemPictures, StoredAsJpegAtTheBudgetSize) {
  QImage image(1000, 800, QImage::Format_ARGB32);
  image.fill(QColor(200, 40, 40));
  const QByteArray bytes = StoredPicture(image, 240000);
  // Naming the format makes the decoding fail for bytes that are not JPEG, so this checks the
  // format as well as the size.
  const QImage decoded = QImage::fromData(bytes, "JPEG");
  EXPECT_EQ(decoded.size(), QSize(547, 438));
  EXPECT_TRUE(StoredPicture(QImage(), 240000).isEmpty());
  // The image is not filled, so its pixels are undefined and just the size is compared.
  EXPECT_EQ(QImage::fromData(StoredPicture(QImage(400, 300, QImage::Format_RGB32), 240000)).size(), QSize(400, 300));
}

TEST(ItemLinks, Labels) {
  // 7 characters plus 43 make 50, the longest address shown whole; one more makes it 51.
  const QString fifty = QStringLiteral("http://") + QString(43, u'a');
  const QString fiftyOne = fifty + u'b';
  EXPECT_EQ(LinkLabel(fifty), fifty);
  // A longer address keeps 46 characters and gets three dots, 49 in all.
  EXPECT_EQ(LinkLabel(fiftyOne), fiftyOne.left(46) + QStringLiteral("..."));
  EXPECT_EQ(LinkLabel(QStringLiteral("/srv/films/a.pdf")), QStringLiteral("/srv/films/a.pdf"));
  const QString longPath = QStringLiteral("/srv/library/scans/of/every/old/film/poster/kept/here/poster.jpg");
  // The path has 64 characters. Its label is also 49 long, but the cut is in the middle: 35
  // characters from the start, then the 14 of .../poster.jpg, so the file name stays readable.
  EXPECT_EQ(LinkLabel(longPath).size(), 49);
  EXPECT_TRUE(LinkLabel(longPath).endsWith(QStringLiteral(".../poster.jpg")));
  EXPECT_TRUE(LinkLabel(longPath).startsWith(QStringLiteral("/srv/library/")));
}

// Collects the URLs that would go to the desktop. QDesktopServices calls the handler by the slot's
// name, so the class needs Q_OBJECT and, being defined in a source file, the moc include at the
// end.
class UrlRecorder : public QObject {
  Q_OBJECT
public:
  std::vector<QUrl> opened;
public slots:
  void open(const QUrl& url) { opened.push_back(url); }
};

TEST(ItemLinks, OnlyWebAddressesAndPlainExistingFilesOpen) {
  UrlRecorder recorder;
  // Schemes that must be refused get a handler too: a link let through by mistake is then recorded
  // instead of starting a program.
  for (const char* scheme : {"http", "https", "file", "mailto", "javascript", "ftp"}) {
    QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
  }
  kestrune::testing::TempFolder folder;
  const auto plain = folder / "notes.txt";
  const auto program = folder / "run.sh";
  const auto launcher = folder / "notes.desktop";  // no execute bit: refused by its type
  // Opening for writing creates the empty files, and each temporary QFile closes its file again.
  for (const auto& path : {plain, program, launcher}) QFile(QString::fromStdString(path.string())).open(QIODevice::WriteOnly);
  std::filesystem::permissions(program, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  struct Case {
    QString target;
    LinkOpen result;
  };
  const Case cases[] = {
      {QStringLiteral("http://example.org/film"), LinkOpen::Opened},
      {QStringLiteral("https://example.org/film"), LinkOpen::Opened},
      {QString::fromStdString(plain.string()), LinkOpen::Opened},
      {QUrl::fromLocalFile(QString::fromStdString(plain.string())).toString(), LinkOpen::Opened},
      {QString::fromStdString(program.string()), LinkOpen::Refused},
      {QUrl::fromLocalFile(QString::fromStdString(program.string())).toString(), LinkOpen::Refused},
      {QString::fromStdString(launcher.string()), LinkOpen::Refused},
      {QString::fromStdString(folder.Path().string()), LinkOpen::Opened},  // a folder opens in the file manager
      {QString::fromStdString((folder / "gone.txt").string()), LinkOpen::Missing},
      {QStringLiteral("javascript:alert(1)"), LinkOpen::Refused},
      {QStringLiteral("mailto:desk@example.org"), LinkOpen::Refused},
      {QStringLiteral("ftp://example.org/x"), LinkOpen::Refused},
      {QStringLiteral("notes.txt"), LinkOpen::Refused},
      {QStringLiteral("http:///nohost"), LinkOpen::Refused},
  };
  std::size_t expectedOpens = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(OpenLinkTarget(c.target), c.result) << c.target.toStdString();
    if (c.result == LinkOpen::Opened) ++expectedOpens;
  }
  // Five cases are expected to open. A target that is reported as refused or missing but still
  // handed on would make the recorder's count higher.
  EXPECT_EQ(recorder.opened.size(), expectedOpens);
  for (const QUrl& url : recorder.opened) {
    EXPECT_TRUE(url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https") ||
                url.scheme() == QLatin1String("file"));
  }
  // Handlers are registered for the whole process, so they are taken back before the recorder goes
  // out of scope.
  for (const char* scheme : {"http", "https", "file", "mailto", "javascript", "ftp"}) {
    QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  }
}

using PicturesTest = CommandRig;

// Reads a field holding packed numbers. A missing item or field gives an empty list, so a test
// fails on the comparison instead of crashing.
std::vector<std::int32_t> Ints(IKestruneRecord* item, FieldId field) {
  const void* bytes = nullptr;
  int size = 0;
  std::vector<std::int32_t> values;
  if (item && SUCCEEDED(item->GetBlob(field, &bytes, &size))) kestrune::UnpackInt32List(bytes, size, &values);
  return values;
}

// Decodes the picture at a position counted from 0 in the item's list, not by its type or id. A
// missing item or content gives a null image of size 0 x 0.
QImage Picture(IKestruneRecord* item, int position) {
  const void* bytes = nullptr;
  int size = 0;
  if (!item || FAILED(item->GetBlob(kestrune::AttachmentContentField(position), &bytes, &size))) return {};
  return QImage::fromData(QByteArray(static_cast<const char*>(bytes), size));
}

TEST_F(PicturesTest, ClipboardPicturesAreAddedReplacedAndRemoved) {
  const std::int64_t a = AddItem(u"A");
  const std::int64_t b = AddItem(u"B");
  Select({a});
  QImage image(1000, 800, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  QApplication::clipboard()->setImage(image);
  std::vector<QString> texts;
  // The menu hook returns this variable by reference, so assigning to it chooses the command for
  // the next message.
  UINT answer = ID_PICTURE_CLIPBOARD_FIRST;  // front cover from the clipboard
  plat::ModalHooks hooks;
  // Replaces showing the menu: it notes the entries and those of submenus, marks the disabled
  // inner ones, and returns the chosen command. The list is emptied on each call, so it describes
  // the latest menu.
  hooks.trackMenu = [&](QMenu* menu, const QPoint&) {
    texts.clear();
    for (QAction* action : menu->actions()) {
      texts.push_back(action->text());
      if (action->menu()) {
        for (QAction* inner : action->menu()->actions()) {
          texts.push_back(inner->text() + (inner->isEnabled() ? QString() : QStringLiteral(" (off)")));
        }
      }
    }
    return answer;
  };
  plat::SetModalHooks(hooks);

  Message(WM_FRAME_IMPORTIMAGE);
  auto item = ReadItem(worker, a);
  EXPECT_EQ(Ints(item.get(), KFIELD_ATTACHMENTTYPES), std::vector<std::int32_t>{1});
  EXPECT_EQ(Picture(item.get(), 0).size(), QSize(547, 438));
  // One import tells the list once.
  EXPECT_EQ(SentOf(CTLKIND_LIST, UWM_LIST_ITEMSCHANGED).size(), 1u);

  // Picture 1 exists now; the next additional picture is number 6, shown as 1.
  answer = ID_PICTURE_CLIPBOARD_NEXT;
  Message(WM_FRAME_IMPORTIMAGE);
  // The menu is built before the picture is stored, so it shows the state left by the previous
  // import: the front cover is taken and its entry is off.
  EXPECT_NE(std::ranges::find(texts, QStringLiteral("&Front cover (off)")), texts.end());
  EXPECT_NE(std::ranges::find(texts, QStringLiteral("&Picture 1")), texts.end());
  item = ReadItem(worker, a);
  EXPECT_EQ(Ints(item.get(), KFIELD_ATTACHMENTTYPES), (std::vector<std::int32_t>{1, 6}));
  // The answer is unchanged, so this stores a third picture, with number 7, which the menu calls
  // Picture 2.
  Message(WM_FRAME_IMPORTIMAGE);
  EXPECT_NE(std::ranges::find(texts, QStringLiteral("&Picture 2")), texts.end());

  // Replace the front cover by its id with a smaller picture; the menu names the page's text.
  const std::vector<std::int32_t> ids = Ints(ReadItem(worker, a).get(), KFIELD_ATTACHMENTIDS);
  ASSERT_EQ(ids.size(), 3u);
  QApplication::clipboard()->setImage(QImage(120, 90, QImage::Format_RGB32));
  answer = ID_PICTURE_REPLACE_CLIPBOARD;
  // The text stays the test's own: it is passed with two messages and freed once after the second.
  BSTR page = plat::AllocBstr(u"Front cover");
  // The picture is named by its attachment id, which differs from its type and from its position.
  Message(WM_FRAME_REPLACEIMAGE, static_cast<WPARAM>(ids[0]), reinterpret_cast<LPARAM>(page));
  EXPECT_EQ(texts.at(0), QStringLiteral("Replace Front cover from a &file..."));
  EXPECT_EQ(Picture(ReadItem(worker, a).get(), 0).size(), QSize(120, 90));

  // With two items selected the menu shows but nothing is stored.
  Select({a, b});
  const std::string before = Dump();
  QApplication::clipboard()->setImage(QImage(60, 60, QImage::Format_RGB32));
  Message(WM_FRAME_REPLACEIMAGE, static_cast<WPARAM>(ids[0]), reinterpret_cast<LPARAM>(page));
  EXPECT_EQ(Dump(), before);
  SysFreeString(page);

  Select({a});
  // ids[1] is the picture with number 6. The one with 7 keeps its number; the gap is not closed.
  Message(WM_FRAME_REMOVEIMAGE, static_cast<WPARAM>(ids[1]));
  EXPECT_EQ(Ints(ReadItem(worker, a).get(), KFIELD_ATTACHMENTTYPES), (std::vector<std::int32_t>{1, 7}));
}

// Files that are no picture, or too large, are refused with a message that
// names them, and change nothing; a real picture file is stored.
TEST_F(PicturesTest, PictureFilesThatCannotBeStoredAreRefusedWithAMessage) {
  const std::int64_t a = AddItem(u"A");
  Select({a});
  QTemporaryDir folder;
  const QString text = folder.filePath(QStringLiteral("notes.jpg"));
  const QString huge = folder.filePath(QStringLiteral("huge.png"));
  const QString good = folder.filePath(QStringLiteral("cover.png"));
  {
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Just a text, named like a picture.\n");
  }
  {
    QFile file(huge);  // a picture's signature in front of 40 MB
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG\r\n\x1a\n");
    // Extends the file without writing 40 MB of content. What follows the signature is no valid
    // picture, yet the message expected below is the one about the size.
    ASSERT_TRUE(file.resize(40LL * 1024 * 1024));
  }
  QImage cover(300, 200, QImage::Format_RGB32);
  cover.fill(Qt::darkBlue);
  ASSERT_TRUE(cover.save(good));

  QString chosen;
  plat::ModalHooks hooks;
  hooks.trackMenu = [](QMenu*, const QPoint&) { return UINT{ID_PICTURE_FILE_FIRST}; };
  // Returns whatever chosen holds when the dialog is asked for, so each pass below sets the path
  // first.
  hooks.openFile = [&](QWidget*, const QString&, const QString&, const QString&) { return chosen; };
  plat::SetModalHooks(hooks);
  std::vector<std::u16string> messages;
  // The lambda captures nothing and gets the vector through the context pointer.
  QuorSetMessageBoxHook(
      [](void* context, HWND, const char16_t* message, const char16_t*, UINT) -> int {
        static_cast<std::vector<std::u16string>*>(context)->emplace_back(message);
        return IDOK;
      },
      &messages);

  const std::string before = Dump();
  for (const QString& path : {text, huge}) {
    chosen = path;
    Message(WM_FRAME_IMPORTIMAGE);
    EXPECT_EQ(Dump(), before) << path.toStdString();
  }
  // Stops the test here if a message is missing, as the next lines index both.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], u"notes.jpg is not a picture Kestrune can read. Nothing was changed.");
  EXPECT_EQ(messages[1], u"huge.png is larger than 32 MB. Choose a smaller picture; nothing was changed.");

  chosen = good;
  Message(WM_FRAME_IMPORTIMAGE);
  EXPECT_EQ(messages.size(), 2u);
  // 300 x 200 is 60000, within the budget, so the picture keeps its size.
  EXPECT_EQ(Picture(ReadItem(worker, a).get(), 0).size(), QSize(300, 200));
  // The hook points to the local vector and must be gone before the vector is.
  QuorSetMessageBoxHook(nullptr, nullptr);
}

TEST_F(PicturesTest, LinkMenuOpensTheChosenAddress) {
  UrlRecorder recorder;
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
  auto record = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
  record->SetType(RECORD_TYPE_ITEM);
  record->SetString(KFIELD_TITLE, u"Linked");
  // Addresses are separated by line breaks. The empty line in the middle and the one at the end
  // must give no menu entry.
  record->SetString(KFIELD_DETAILURL, u"https://example.org/a\r\n\r\njavascript:alert(1)\r\n");
  kestrune::testing::TempFolder files;
  // Creates just one of the two files listed below, so gone.txt is a link to a file that does not
  // exist.
  QFile(QString::fromStdString((files / "notes.txt").string())).open(QIODevice::WriteOnly);
  const QString folder = QString::fromStdString(files.Path().string());
  record->SetString(KFIELD_FILELIST, kestrune::BuildLinkedFileList(folder, {QStringLiteral("notes.txt"),
                                                                             QStringLiteral("gone.txt")})
                                         .toStdU16String()
                                         .c_str());
  IKestruneRecord* records[] = {record.get()};
  ASSERT_EQ(worker->InsertRecords(records, 1), S_OK);
  std::int64_t id = 0;
  record->GetInt64(KFIELD_ID, &id);
  Select({id});
  std::vector<QString> labels;
  UINT answer = ID_LINK_FIRST;
  plat::ModalHooks hooks;
  hooks.trackMenu = [&](QMenu* menu, const QPoint&) {
    labels.clear();
    for (QAction* action : menu->actions()) labels.push_back(action->text());
    return answer;
  };
  plat::SetModalHooks(hooks);

  Message(WM_FRAME_ITEMLINKMENU);
  // The separator is an action as well and takes index 2 with an empty text, which puts the files
  // at 3 and 4.
  ASSERT_EQ(labels.size(), 5u);  // two addresses, a separator, two files
  EXPECT_EQ(labels[0], QStringLiteral("https://example.org/a"));
  EXPECT_EQ(labels[1], QStringLiteral("javascript:alert(1)"));
  EXPECT_TRUE(labels[3].endsWith(QStringLiteral("notes.txt")));
  ASSERT_EQ(recorder.opened.size(), 1u);
  EXPECT_EQ(recorder.opened[0], QUrl(QStringLiteral("https://example.org/a")));
  EXPECT_TRUE(boxes.texts.empty());

  // The refused address is listed in the menu, but choosing it gives a message and opens nothing.
  answer = ID_LINK_FIRST + 1;
  Message(WM_FRAME_ITEMLINKMENU);
  EXPECT_EQ(recorder.opened.size(), 1u);
  ASSERT_EQ(boxes.texts.size(), 1u);
  // The command numbers skip the separator: the third link is ID_LINK_FIRST + 2, although its
  // label is at index 3.
  answer = ID_LINK_FIRST + 2;  // the linked file
  Message(WM_FRAME_ITEMLINKMENU);
  ASSERT_EQ(recorder.opened.size(), 2u);
  EXPECT_EQ(recorder.opened[1], QUrl::fromLocalFile(folder + QStringLiteral("/notes.txt")));
  answer = ID_LINK_FIRST + 3;  // a linked file that is gone
  Message(WM_FRAME_ITEMLINKMENU);
  EXPECT_EQ(recorder.opened.size(), 2u);
  ASSERT_EQ(boxes.texts.size(), 2u);
  EXPECT_NE(boxes.texts[1].find(u"cannot be found"), std::u16string::npos);

  // A text made only of line breaks gives no menu.
  labels.clear();
  record->SetString(KFIELD_DETAILURL, u"\r\n\r\n");
  record->SetString(KFIELD_FILELIST, kestrune::BuildLinkedFileList(folder, {}).toStdU16String().c_str());
  ASSERT_EQ(worker->ModifyRecords(records, 1), S_OK);
  Message(WM_FRAME_ITEMLINKMENU);
  EXPECT_TRUE(labels.empty());
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// Help shows the user guide shipped in the program folder in the help
// window, without a word of failure; a second Help brings the same window.
TEST_F(PicturesTest, HelpShowsTheShippedGuide) {
  Command(ID_HELP_CONTENTS);
  Command(ID_HELP_CONTENTS);
  EXPECT_TRUE(boxes.texts.empty());
  std::vector<QTextBrowser*> windows;
  // Looks through the application's top-level windows for visible text browsers. Finding exactly
  // one after two Help commands shows that the second opened no new window.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* browser = qobject_cast<QTextBrowser*>(widget); browser && browser->isVisible()) windows.push_back(browser);
  ASSERT_EQ(windows.size(), 1u);
  QTextBrowser* help = windows[0];
  const QFileInfo guide(help->source().toLocalFile());
  EXPECT_EQ(guide.absolutePath(), QString::fromStdString((plat::ProgramFolder() / "Help").string()));
  EXPECT_EQ(help->windowTitle(), QStringLiteral("Kestrune Help"));
  EXPECT_TRUE(help->toPlainText().contains(QStringLiteral("Catalogue an item")));
  // Its links lead to its own sections.
  QFile page(guide.absoluteFilePath());
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const QByteArray html = page.readAll();
  // Walks through the links inside the page. The searched text is 7 characters long, so the target
  // starts at at + 7 and runs to the next quote: href="#add" gives add, which must also occur as
  // an id. Stepping at by one moves past the current match, or the search would find it again.
  for (qsizetype at = 0; (at = html.indexOf("href=\"#", at)) >= 0; ++at) {
    const qsizetype end = html.indexOf('"', at + 7);
    const QByteArray target = html.mid(at + 7, end - at - 7);
    EXPECT_TRUE(html.contains("id=\"" + target + "\"")) << target.toStdString();
  }
  // Without this the help window would stay among the application's top-level windows after the
  // test.
  delete help;
}

}  // namespace
}  // namespace kestrunefrm::test

#include "pictures_links_test.moc"
