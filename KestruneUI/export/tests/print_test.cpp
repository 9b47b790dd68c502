// The print dialog over the real exporter and a SQLite library of 40 items:
// the page printed to a PDF, the preview's refusals, the tabs and the sort
// button, the print preview and page setup on the dialog's printer, and no
// stale page after an export that wrote none.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPageSetupDialog>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProgressBar>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneInfo.h"
#include "IKestruneSQL.h"
#include "IKestruneTheme.h"
#include "QuorPublished.h"
#include "controls/MenuButton.h"
#include "panes/PaneDialog.h"
#include "export/PrintDialog.h"
#include "QuorPtr.h"
#include "platform/ui/commands.h"
#include "platform/ui/modal.h"
#include "wizard_support.h"

namespace kestruneui::exportui::testing {
namespace {

// Drives the print dialog from the stored options to printed pages. A suite-wide fixture creates
// the data objects once, fills the library and publishes them by name; each fixture test then
// starts from reset option cells, opens its own dialog and waits for the page where it needs one.
// Data runs from the options and the library into an exported HTML file, from there into the web
// view and on to the printer. Options must be written before the export that is to use them, so
// the tests set them before opening the dialog or pressing its export button. Two tests need no
// fixture, as they check plain functions.
constexpr int kCategory = 50;
constexpr int kItems = 40;
// An upper limit and not a pause: the waits return as soon as their condition holds.
constexpr int kWaitMs = 60000;

// A failed creation is recorded with EXPECT because ASSERT needs a function that returns void. The
// caller gets a pointer either way, and it is null if QuorCreate stored nothing.
template <class T>
quor::RootPtr<T> Create(const char16_t* module, const char16_t* name) {
  T* object = nullptr;
  EXPECT_EQ(QuorCreate(module, name, &object), S_OK);
  return quor::RootPtr<T>(object);
}

// The number is padded to two digits, so 1 gives "Catalogue item 01". Without the padding the
// title of item 1 would also be found inside that of item 10, and the contains checks would prove
// nothing.
QString ItemTitle(int n) { return QStringLiteral("Catalogue item %1").arg(n, 2, 10, QLatin1Char('0')); }

// The world of the dialog: the options store, a SQLite library of one
// category with 40 items, the default theme, captured message boxes.
class PrintWorld : public ::testing::Test {
protected:
  // Runs once for all tests of the suite. Each release() hands the reference over to a static raw
  // pointer, which TearDownTestSuite gives back with Release.
  static void SetUpTestSuite() {
    environment = new WizardEnvironment;
    options = Create<IKestruneInfo>(u"KestruneCfg", u"IKestruneInfo").release();
    quor::Publish<IKestruneInfo>(options);
    layer = Create<IKestruneDataLayer>(u"KestruneDL", u"IKestruneDataLayer").release();
    sql = Create<IKestruneSQL>(u"KestruneDL", u"IKestruneSQL").release();
    theme = Create<IKestruneTheme>(u"KestruneSP", u"IKestruneTheme").release();
    library = new QTemporaryDir;
    int result = -1;
    // The file's base name matters: the dialog takes its page title from it, and two tests look
    // for "Print Catalogue".
    const std::u16string connection = u"N|" + library->filePath(QStringLiteral("Print Catalogue.kdb")).toStdU16String();
    ASSERT_EQ(layer->Open(connection.c_str(), &result), S_OK);
    quor::Publish<IKestruneDataLayer>(layer);
    quor::Publish<IKestruneSQL>(sql);
    quor::Publish<IKestruneTheme>(theme);
    ASSERT_EQ(theme->LoadThemes(), S_OK);
    ASSERT_EQ(theme->SelectTheme(KESTRUNE_DEFAULT_THEME, 0), S_OK);
    FillLibrary();
  }
  static void TearDownTestSuite() {
    // The names are withdrawn first, so nothing can look up an object that is being closed or
    // released.
    for (const char16_t* name : {u"IKestruneDataLayer", u"IKestruneSQL", u"IKestruneTheme", u"IKestruneInfo"})
      QuorRemoveReference(name);
    layer->Close();
    // Reverse order of creation: the theme goes first and the options last.
    for (IRoot* object : std::initializer_list<IRoot*>{theme, sql, layer, options}) object->Release();
    // Deleting the temporary directory removes the database file, so this has to follow the
    // closing of the layer.
    delete library;
    delete environment;
  }

  // Inserts the category before the items, which refer to it through KFIELD_SUBID.
  static void FillLibrary() {
    IKestruneDataWorker* worker = nullptr;
    ASSERT_EQ(layer->AcquireDataWorker(&worker), S_OK);
    auto category = Create<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
    category->SetType(RECORD_TYPE_CATEGORY);
    category->SetInt(KFIELD_CAT_ID, kCategory);
    category->SetInt(KFIELD_CAT_PARENTID, 0);
    category->SetString(KFIELD_CAT_NAME, u"Shelf A");
    // InsertRecords takes an array of record pointers, so the address of this one variable serves
    // as an array of length one. Ownership stays with the smart pointer.
    IKestruneRecord* raw = category.get();
    ASSERT_EQ(worker->InsertRecords(&raw, 1), S_OK);
    for (int n = 1; n <= kItems; ++n) {
      auto item = Create<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
      item->SetType(RECORD_TYPE_ITEM);
      item->SetString(KFIELD_TITLE, ItemTitle(n).toStdU16String().c_str());
      item->SetInt(KFIELD_SUBID, kCategory);
      raw = item.get();
      ASSERT_EQ(worker->InsertRecords(&raw, 1), S_OK);
    }
    layer->ReleaseDataWorker(&worker);
  }

  // Returns a reference to the store's own cell. An assignment is therefore seen by the dialog,
  // and a read shows what the dialog wrote. The id must be one the store has an integer cell for,
  // since the pointer is followed without a check.
  static int& Option(InfoIntOption id) {
    int* cell = nullptr;
    options->GetIntPtr(id, &cell);
    return *cell;
  }

  // The options outlive each test and clicks in the dialog change them, so the ones the tests vary
  // go back to fixed values here. State1 at 0 makes State2 the id of the category to print.
  void SetUp() override {
    environment->boxes.clear();
    Option(InfoIntOption::PrintSettingsState1) = 0;
    Option(InfoIntOption::PrintSettingsState2) = kCategory;
    Option(InfoIntOption::PrintSortField) = 0;
    Option(InfoIntOption::PrintSortDescending) = 0;
    Option(InfoIntOption::PrintHtmlLayout) = 0;
    Option(InfoIntOption::PrintHtmlOption) = 0;
  }
  // A test's hook may capture its local variables by reference, so it must not remain set for the
  // next test.
  void TearDown() override { plat::SetModalHooks({}); }

  // The dialog as the pool opens it; it exports 100 ms later.
  std::unique_ptr<CDlgPrint> Open() {
    // Offers the one category at depth 0, whatever the argument. An id such as 999 is therefore
    // not in the list, which the test of exports without a page relies on.
    const CategoryList categories = [](int) { return std::vector<CategoryEntry>{{kCategory, 0, QStringLiteral("Shelf A")}}; };
    auto dialog = std::make_unique<CDlgPrint>(nullptr, CategoryPicker{}, categories);
    dialog->show();
    return dialog;
  }
  // The wait keeps processing events, which the delayed export and the loading of the page depend
  // on. It returns false at the time limit, so callers assert the result.
  static bool WaitForPage(CDlgPrint& dialog) { return QTest::qWaitFor([&] { return dialog.PageShown(); }, kWaitMs); }

  static inline WizardEnvironment* environment = nullptr;
  static inline IKestruneInfo* options = nullptr;
  static inline IKestruneDataLayer* layer = nullptr;
  static inline IKestruneSQL* sql = nullptr;
  static inline IKestruneTheme* theme = nullptr;
  static inline QTemporaryDir* library = nullptr;
  // Not static: each test gets its own directory, and it is removed with the fixture.
  QTemporaryDir output;
};

// A page of the document drawn on white at 72 pixels an inch.
QImage RenderPage(QPdfDocument& document, int page) {
  // Taking the size in points as the size in pixels makes one pixel one point, so positions in the
  // picture compare directly with PDF coordinates. Fractions are rounded: 595.3 by 841.9 points
  // gives 595 by 842 pixels.
  const QImage drawn = document.render(page, document.pagePointSize(page).toSize());
  // Parts of the page that nothing is drawn on can be transparent in the rendered picture. Laid
  // over white in a format without alpha they become white; otherwise InkBox could take them for
  // black ink.
  QImage white(drawn.size(), QImage::Format_RGB32);
  white.fill(Qt::white);
  // The painter is a temporary, so it has finished with the picture by the end of this statement,
  // before the picture is returned.
  QPainter(&white).drawImage(0, 0, drawn);
  return white;
}

// The box of everything on a page that is not white.
QRect InkBox(const QImage& page) {
  // Starts as a null rectangle, which uniting ignores. A page without ink returns it unchanged,
  // and the caller sees that through isEmpty.
  QRect box;
  for (int y = 0; y < page.height(); ++y) {
    // Reading a line as QRgb values needs a format of 32 bits a pixel, which RenderPage supplies.
    const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
    // Near-white counts as paper: a pixel with all channels at 250 is skipped, while a single
    // channel at 244 makes it ink.
    for (int x = 0; x < page.width(); ++x)
      if (qRed(line[x]) < 245 || qGreen(line[x]) < 245 || qBlue(line[x]) < 245) box |= QRect(x, y, 1, 1);
  }
  return box;
}

// Mean difference of two pictures of one size, 0 (same) to 1.
double Difference(const QImage& a, const QImage& b) {
  // Pictures of unlike size count as wholly different, which also keeps the loop below from
  // reading outside the second one.
  if (a.size() != b.size()) return 1;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
  // Dividing by 255 for each pixel scales the sum to the range 0 to 1. If half of the pixels
  // differ by 51 grey levels, the result is 0.5 * 51 / 255 = 0.1.
  return sum / (255.0 * a.width() * a.height());
}

// Prints through the dialog, then has the web page lay itself out as a PDF for the same paper, and
// compares the two. The first shows where the ink lands, the second which items belong on a page.
TEST_F(PrintWorld, FortyItemsPrintOnPagesWithinTheMargins) {
  auto dialog = Open();
  ASSERT_TRUE(WaitForPage(*dialog));
  auto* bar = dialog->findChild<QProgressBar*>(QStringLiteral("1085"));
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->maximum(), kItems);
  EXPECT_EQ(bar->value(), kItems);
  EXPECT_TRUE(environment->boxes.empty());

  const QString pdfPath = output.filePath(QStringLiteral("printed.pdf"));
  QPrinter& printer = dialog->Printer();
  // Format, file name and resolution have to be in place before PrintPage starts painting on the
  // printer.
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdfPath);
  printer.setResolution(100);
  ASSERT_TRUE(dialog->PrintPage(&printer));
  QPdfDocument printed;
  ASSERT_EQ(printed.load(pdfPath), QPdfDocument::Error::None);
  // A fatal check, because the comparison at the end needs a second page.
  ASSERT_GE(printed.pageCount(), 2);
  EXPECT_TRUE(printed.getAllText(0).text().contains(ItemTitle(1))) << "a PDF file keeps the page's text";

  // Pages are drawn at 72 pixels an inch: 0.4 inch is 28.8 pixels; the ink
  // may touch the pixel the margin ends in.
  const QRectF paper(QPointF(0, 0), printed.pagePointSize(0));
  const QRectF inside = paper.adjusted(28.8, 28.8, -28.8, -28.8);
  // The margin ends at 28.8, inside pixel 28, which begins at 28.0. Widening the box by one moves
  // its edge to 27.8, so ink in pixel 28 passes and ink in pixel 27 fails.
  const QRectF insidePixels = inside.adjusted(-1, -1, 1, 1);
  for (int page = 0; page < printed.pageCount(); ++page) {
    const QRect ink = InkBox(RenderPage(printed, page));
    EXPECT_FALSE(ink.isEmpty()) << page;
    EXPECT_TRUE(insidePixels.contains(QRectF(ink))) << "page " << page << " ink " << ink.x() << "," << ink.y() << " "
                                              << ink.width() << "x" << ink.height();
  }

  // The printed pages are the page laid out on the printer's paper, whose
  // text says what they hold.
  QByteArray laidOut;
  // The call returns at once and the callback fills laidOut later, while the wait below processes
  // events. Passing the printer's page layout gives the same paper and margins, without which the
  // page counts could differ.
  dialog->Preview()->page()->printToPdf([&](const QByteArray& data) { laidOut = data; }, printer.pageLayout());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !laidOut.isEmpty(); }, kWaitMs));
  QFile laidFile(output.filePath(QStringLiteral("laid-out.pdf")));
  ASSERT_TRUE(laidFile.open(QIODevice::WriteOnly));
  laidFile.write(laidOut);
  // Closing writes out what is still buffered, so the document below loads a complete file.
  laidFile.close();
  QPdfDocument laid;
  ASSERT_EQ(laid.load(laidFile.fileName()), QPdfDocument::Error::None);
  ASSERT_EQ(laid.pageCount(), printed.pageCount());
  const QPdfSelection firstPage = laid.getAllText(0);
  EXPECT_TRUE(firstPage.text().contains(QStringLiteral("Print Catalogue"))) << "the title, from the library's file name";
  EXPECT_TRUE(firstPage.text().contains(ItemTitle(1)));
  EXPECT_FALSE(firstPage.text().contains(ItemTitle(kItems)));
  // The text's bounding box is in points as well, so it is held against the exact margins, without
  // the extra pixel that the ink needed.
  EXPECT_TRUE(inside.contains(firstPage.boundingRectangle()));
  const QImage printedFirst = RenderPage(printed, 0);
  const double same = Difference(printedFirst, RenderPage(laid, 0));
  EXPECT_LT(same, 0.02);
  // The limit of 0.02 alone proves little, since two mostly white pages differ little anyway. The
  // first page must also be more than three times nearer to its own counterpart than to the second
  // page: at 0.01 the other difference has to exceed 0.03.
  EXPECT_LT(same * 3, Difference(printedFirst, RenderPage(laid, 1)));
}

// Controls carry their numeric id as object name. The search goes through all descendants and
// gives null when none fits. An id can occur twice, as 1074 does on the dialog and on the styles
// tab, so callers pass the tab to search in.
template <class T = QWidget>
T* Control(QWidget* parent, int id) {
  return parent->findChild<T*>(QString::number(id));
}
// The dialog's own buttons, not those of its tabs that share their ids.
QPushButton* DialogButton(CDlgPrint& dialog, int id) {
  return dialog.findChild<QPushButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

TEST_F(PrintWorld, TabsReverseTheirStringAndTheSortButtonShowsTheStoredEntry) {
  // Stored before the dialog opens, so that it starts with field 3 in descending order.
  Option(InfoIntOption::PrintSortField) = 3;
  Option(InfoIntOption::PrintSortDescending) = 1;
  auto dialog = Open();
  auto* tabs = Control<QTabBar>(dialog.get(), 1116);
  ASSERT_TRUE(tabs);
  // The string holds the tab titles separated by bars, and the tab bar shows them back to front:
  // "A|B" would give the tabs B and A.
  QStringList parts = panes::ResString(523).split(u'|');
  std::reverse(parts.begin(), parts.end());
  ASSERT_EQ(tabs->count(), parts.size());
  for (int i = 0; i < tabs->count(); ++i) EXPECT_EQ(tabs->tabText(i), parts[i]) << i;
  EXPECT_EQ(tabs->currentIndex(), 0);
  QWidget* settings = Control(dialog.get(), 113);
  QWidget* styles = Control(dialog.get(), 262);
  ASSERT_TRUE(settings && styles);
  EXPECT_TRUE(settings->isVisible());
  EXPECT_FALSE(styles->isVisible());
  // A tab is not a widget of its own, so the click goes to the middle of its rectangle in the bar.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  EXPECT_TRUE(styles->isVisible());
  EXPECT_FALSE(settings->isVisible());
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
  EXPECT_TRUE(settings->isVisible());

  auto* sort = Control<CMenuButtonCtrl>(settings, 1017);
  ASSERT_TRUE(sort && sort->Menu());
  // Finds the menu's action by its command id and gives null if there is none, which the assertion
  // below rules out for the two ids used.
  const auto entry = [&](UINT command) -> QAction* {
    for (QAction* action : sort->Menu()->actions())
      if (plat::CommandId(action) == command) return action;
    return nullptr;
  };
  ASSERT_TRUE(entry(30503) && entry(30505));
  EXPECT_EQ(sort->text().trimmed(), entry(30503)->text());
  EXPECT_TRUE(entry(30503)->isChecked());
  // An arrowhead pointing down stands for descending order. The click further on clears the stored
  // flag and turns it to point up.
  EXPECT_EQ(Control<QPushButton>(settings, 1003)->text(), QStringLiteral("\u02C5"));
  // Delivers the command to the tab page as the menu would. The sort field is the command less
  // 30500: 30505 stores 5, just as the stored 3 had checked 30503.
  SendMessageW(settings, WM_COMMAND, 30505, 0);
  EXPECT_EQ(Option(InfoIntOption::PrintSortField), 5);
  EXPECT_EQ(sort->text().trimmed(), entry(30505)->text());
  EXPECT_FALSE(entry(30503)->isChecked());
  QTest::mouseClick(Control<QPushButton>(settings, 1003), Qt::LeftButton);
  EXPECT_EQ(Option(InfoIntOption::PrintSortDescending), 0);
  EXPECT_EQ(Control<QPushButton>(settings, 1003)->text(), QStringLiteral("\u02C4"));

  // The styles tab: the list layout takes a colour style, the blocks a
  // picture size; the title is the library file's name.
  auto* list = Control<QPushButton>(styles, 1074);
  auto* blocks = Control<QPushButton>(styles, 1075);
  // If an icon has no sizes, value(0) yields an invalid size, so the check fails instead of
  // reading past an empty list.
  for (QPushButton* button : {list, blocks}) EXPECT_EQ(button->icon().availableSizes().value(0).width(), 61);
  EXPECT_EQ(Control<QLineEdit>(styles, 1066)->text(), QStringLiteral("Print Catalogue"));
  // The styles tab has been hidden since the click on the first tab, so it is shown again before
  // its buttons are clicked.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  QTest::mouseClick(blocks, Qt::LeftButton);
  EXPECT_EQ(Option(InfoIntOption::PrintHtmlLayout), 1);
  // The chosen layout's button stays pressed and the other is released, so exactly one of the two
  // is down.
  EXPECT_TRUE(blocks->isDown());
  EXPECT_FALSE(list->isDown());
  // The controls of the two layouts exclude each other: 1117 is enabled under layout 0 and 1120
  // under layout 1. The last lines go back to the list to check the other direction.
  EXPECT_FALSE(Control(styles, 1117)->isEnabled());
  auto* size = Control<QRadioButton>(styles, 1120);
  ASSERT_TRUE(size->isEnabled());
  // Clicks 6 pixels from the left edge, on the round mark. The middle of a wide radio button can
  // lie beyond its text, where a click does nothing.
  QTest::mouseClick(size, Qt::LeftButton, {}, QPoint(6, size->height() / 2));
  EXPECT_EQ(Option(InfoIntOption::PrintHtmlOption), 2);
  QTest::mouseClick(list, Qt::LeftButton);
  EXPECT_EQ(Option(InfoIntOption::PrintHtmlLayout), 0);
  EXPECT_TRUE(Control(styles, 1117)->isEnabled());
  EXPECT_FALSE(size->isEnabled());
}

TEST_F(PrintWorld, PreviewShowsTheExportedPageWithoutScript) {
  auto dialog = Open();
  ASSERT_TRUE(WaitForPage(*dialog));
  QWebEngineView* view = dialog->Preview();
  EXPECT_EQ(view->url(), QUrl::fromLocalFile(dialog->TargetPath()));
  EXPECT_FALSE(view->page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
  EXPECT_TRUE(view->page()->settings()->testAttribute(QWebEngineSettings::PrintElementBackgrounds));
  // A link to a place in the page is followed.
  const QUrl place(view->url().toString() + QStringLiteral("#top"));
  // The address differs from the current one in its fragment alone, which is the one change of
  // address the preview allows within its page. The view reports the new address later, hence the
  // wait.
  view->setUrl(place);
  EXPECT_TRUE(QTest::qWaitFor([&] { return view->url() == place; }, kWaitMs));
}

// The rule compares whole addresses except for the fragment: "#item-3" still names the same page,
// "?x=1" does not. The same path under another scheme or host is refused, and about:blank is
// allowed because the preview shows it when there is no page.
TEST(PrintPreview, NavigatesOnlyWithinTheExportedPage) {
  const QUrl page = QUrl::fromLocalFile(QStringLiteral("/tmp/k/exported-for-print.html"));
  const std::pair<const char*, bool> cases[] = {
      {"file:///tmp/k/exported-for-print.html", true},
      {"file:///tmp/k/exported-for-print.html#item-3", true},
      {"about:blank", true},
      {"file:///tmp/k/exported-for-print.html?x=1", false},
      {"file:///tmp/k/other.html", false},
      {"file:///tmp/k/css/mainstyle-list.css", false},
      {"file:///etc/passwd", false},
      {"https://example.com/tmp/k/exported-for-print.html", false},
      {"http://example.com/", false},
      {"data:text/html,<p>x</p>", false},
      {"javascript:alert(1)", false},
      {"kestrune://shelf/records", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(PreviewMayNavigate(QUrl(QString::fromLatin1(url)), page), allowed) << url;
  // Two empty addresses are equal, so comparing target and page alone would let this one through.
  EXPECT_FALSE(PreviewMayNavigate(QUrl(), QUrl())) << "no page: nothing but the empty page";
}

// An export that writes no page leaves neither the old page nor its preview.
TEST_F(PrintWorld, AnExportWithoutAPageShowsAMessageAndNoStalePreview) {
  // The source goes into PrintSettingsState1 and the category into PrintSettingsState2, one after
  // the other for the same open dialog.
  struct Case {
    const char* name;
    int source;
    int category;
  } cases[] = {{"no item selected", 1, kCategory}, {"a category the picker does not list", 0, 999}};
  auto dialog = Open();
  ASSERT_TRUE(WaitForPage(*dialog));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round must begin with a page on disk and on screen, or its disappearance would prove
    // nothing. The second round gets them from the export at the end of the first.
    ASSERT_TRUE(QFileInfo::exists(dialog->TargetPath()));
    ASSERT_TRUE(dialog->PageShown());
    environment->boxes.clear();
    Option(InfoIntOption::PrintSettingsState1) = c.source;
    Option(InfoIntOption::PrintSettingsState2) = c.category;
    // The export runs within the click: the file is gone and the message has been shown when it
    // returns. Only the web view changes later, so its address is waited for.
    QTest::mouseClick(DialogButton(*dialog, 1081), Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(dialog->TargetPath()));
    ASSERT_EQ(environment->boxes.size(), 1u);
    EXPECT_EQ(QString::fromStdU16String(environment->boxes[0].text), panes::ResString(3085));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->Preview()->url() == QUrl(QStringLiteral("about:blank")); }, kWaitMs));
    EXPECT_FALSE(dialog->PageShown());
    // A separate printer that writes to a file, so that no real printer is touched should
    // PrintPage go ahead after all.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(output.filePath(QStringLiteral("nothing.pdf")));
    EXPECT_FALSE(dialog->PrintPage(&printer));

    // The category again: the page comes back.
    Option(InfoIntOption::PrintSettingsState1) = 0;
    Option(InfoIntOption::PrintSettingsState2) = kCategory;
    QTest::mouseClick(DialogButton(*dialog, 1081), Qt::LeftButton);
    ASSERT_TRUE(WaitForPage(*dialog));
  }
}

TEST_F(PrintWorld, PrintPreviewAndPageSetupUseTheDialogsOwnPrinter) {
  auto dialog = Open();
  ASSERT_TRUE(WaitForPage(*dialog));
  dialog->Printer().setResolution(100);
  // A printer chosen to write a PDF file still shows its pages in the
  // preview, and writes no file for it.
  const QString pdfPath = output.filePath(QStringLiteral("chosen.pdf"));
  dialog->Printer().setOutputFormat(QPrinter::PdfFormat);
  dialog->Printer().setOutputFileName(pdfPath);
  int previewPages = 0;
  QPrinter* previewPrinter = nullptr;
  QPrinter* setupPrinter = nullptr;
  QMarginsF margins;
  plat::ModalHooks hooks;
  // Called in place of running a modal dialog. It tells the two dialogs apart by type, notes what
  // the checks below need and returns as if the user had cancelled, so nothing blocks the test.
  hooks.runDialog = [&](QDialog* shown) {
    if (auto* preview = qobject_cast<QPrintPreviewDialog*>(shown)) {
      auto* widget = preview->findChild<QPrintPreviewWidget*>();
      widget->updatePreview();  // draws the pages through paintRequested
      previewPages = widget->pageCount();
      previewPrinter = preview->printer();
    } else if (auto* setup = qobject_cast<QPageSetupDialog*>(shown)) {
      setupPrinter = setup->printer();
      margins = setup->printer()->pageLayout().margins(QPageLayout::Inch);
    }
    return int(QDialog::Rejected);
  };
  plat::SetModalHooks(hooks);
  // Both clicks come back after the hook has run, so the captured values are complete when the
  // checks start.
  QTest::mouseClick(DialogButton(*dialog, 1074), Qt::LeftButton);
  QTest::mouseClick(DialogButton(*dialog, 1086), Qt::LeftButton);
  EXPECT_GE(previewPages, 2);
  EXPECT_FALSE(QFile::exists(pdfPath));
  EXPECT_EQ(previewPrinter, &dialog->Printer());
  EXPECT_EQ(setupPrinter, &dialog->Printer());
  // The same 0.4 inch as the 28.8 points that the printed pages are checked against.
  EXPECT_EQ(margins, QMarginsF(0.4, 0.4, 0.4, 0.4));
  EXPECT_FALSE(dialog->Printer().fullPage()) << "printing leaves the printer's layout as it was";
}

// The entries are a tree written in order, each with its depth. The result is the category and the
// entries after it that lie deeper, up to the first at its own depth or above: for 11 at depth 1,
// entry 12 at depth 2 is taken and 13 at depth 1 ends the search. An id that is not listed, such
// as 99, gives an empty list.
TEST(PrintCategories, TheCategoryAndTheEntriesBelowIt) {
  const std::vector<CategoryEntry> entries = {{1, 0, {}},  {10, 0, {}}, {11, 1, {}}, {12, 2, {}},
                                              {13, 1, {}}, {20, 0, {}}, {21, 1, {}}};
  const std::pair<int, std::vector<std::int64_t>> cases[] = {
      {10, {10, 11, 12, 13}}, {11, {11, 12}}, {13, {13}}, {20, {20, 21}}, {21, {21}}, {1, {1}}, {99, {}}, {0, {}}};
  for (const auto& [category, expected] : cases)
    EXPECT_EQ(CollectCategoryIds(entries, category), expected) << category;
  EXPECT_TRUE(CollectCategoryIds({}, 10).empty());
}

}  // namespace
}  // namespace kestruneui::exportui::testing
