/*
 * Lets the user choose what to print and how, exports it to a page in a temporary folder and shows
 * that page in a web view. The tabs write most choices straight into the option cells behind
 * PrintSettings; ExportAndShow adds the fields, style and title, runs the export and loads the
 * page. Printing and print preview both go through PrintPage, which waits for that load, has the
 * web engine lay the page out as a PDF, and draws or writes the result. Changed choices show after
 * the next export, which a timer starts once and Refresh repeats.
 */
#include "PrintDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>

#include "QuorPublished.h"
#include "import/FieldSetOrder.h"
#include "IKestruneDataLayer.h"
#include "IKestruneExport.h"
#include "IKestruneInfo.h"
#include "controls/MenuButton.h"
#include "ExportRun.h"
#include "panes/PaneDialog.h"
#include "QuorPtr.h"
#include "SortButton.h"
#include "platform/resource.h"
#include "platform/ui/modal.h"
#include "KestruneRes/ResourceIds.h"

namespace kestruneui::exportui {
namespace {

using panes::NameById;
using panes::ResParts;

constexpr UINT IDB_LISTLAYOUT = 208;
constexpr UINT IDB_BLOCKLAYOUT = 209;
// The wait before the first export, so that the dialog can appear before the work begins.
constexpr int kStartMs = 100;
constexpr double kMarginInches = 0.4;
// Used twice: as the resolution the dialog's printer starts with, and as the upper limit for the
// images drawn in RenderSize.
constexpr int kPrinterDpi = 300;
constexpr int kMaxStyles = 6;
constexpr int kPictureSizes = 6;

enum : int {
  IDC_PREVIEW_HOST = 1016,
  IDC_REFRESH = 1081,
  IDC_PRINTPREVIEW = 1074,
  IDC_PAGESETUP = 1086,
  IDC_TABS = 1116,
  // Print has the id of the OK button, so a WM_COMMAND with IDOK prints and leaves the dialog
  // open.
  IDC_PRINT = IDOK,
};

// The preview's own off-the-record profile; it goes with the application.
QWebEngineProfile* PreviewProfile() {
  // The pointer turns null when the application deletes the profile as its child, so a later call
  // makes a new one instead of returning a dangling pointer. Until then all previews share one
  // profile.
  static QPointer<QWebEngineProfile> profile;
  if (!profile) profile = new QWebEngineProfile(QCoreApplication::instance());
  return profile;
}

// The page of the preview: no script, no new windows, and no navigation but
// to the exported page (and to the empty page shown in its stead).
class CPrintPreviewPage final : public QWebEnginePage {
public:
  explicit CPrintPreviewPage(QObject* parent) : QWebEnginePage(PreviewProfile(), parent) {
    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings()->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
  }
  void SetPageUrl(const QUrl& url) { m_page = url; }

protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    return PreviewMayNavigate(url, m_page);
  }
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
  QUrl m_page;
};

// The option cells of the print settings; a cell the store does not give
// stays at its stand-in.
PrintSettings BindSettings(IKestruneInfo* options, int (&stand)[7]) {
  // The order here has to match the order of the members of PrintSettings, because the result is
  // filled by position. Swapping two entries would compile and bind two choices to each other's
  // options.
  const InfoIntOption ids[7] = {InfoIntOption::PrintHtmlLayout,     InfoIntOption::PrintStyleIndex,
                                InfoIntOption::PrintHtmlOption,     InfoIntOption::PrintSortField,
                                InfoIntOption::PrintSortDescending, InfoIntOption::PrintSettingsState1,
                                InfoIntOption::PrintSettingsState2};
  int* cells[7];
  for (int i = 0; i < 7; ++i) {
    cells[i] = &stand[i];
    int* cell = nullptr;
    if (options && SUCCEEDED(options->GetIntPtr(ids[i], &cell)) && cell) cells[i] = cell;
  }
  return {cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[6]};
}

// The size a page is drawn at: the printer's own, though no finer than the
// dialog's printer resolution, so a fine printer does not take gigabytes.
QSize RenderSize(const QSize& paper, int resolution) {
  // For example, Letter paper at 1200 dpi is 10200 by 13200 pixels, about 540 MB at four bytes
  // each. Scaled by 300/1200 it becomes 2550 by 3300, about 34 MB. At 300 dpi or less the size
  // stays as it is.
  return resolution > kPrinterDpi ? paper * (double(kPrinterDpi) / resolution) : paper;
}

// Draws every page of the PDF onto the printer, each filling the paper: the
// pages already hold the margins.
bool DrawPdfPages(const QByteArray& pdf, QPrinter* printer) {
  QTemporaryFile file;
  // The document is loaded by file name, so the buffered bytes have to be flushed to disk first.
  // An empty PDF, which is what a failed layout yields, ends here before the printer is touched.
  if (pdf.isEmpty() || !file.open() || file.write(pdf) != pdf.size() || !file.flush()) return false;
  QPdfDocument document;
  if (document.load(file.fileName()) != QPdfDocument::Error::None || document.pageCount() < 1) return false;
  const bool fullPage = printer->fullPage();
  // Full page makes the painter's viewport cover the paper instead of the area inside the margins,
  // which would add the margins a second time. It is set before painting begins and put back after
  // it ends, since the dialog uses the same printer again.
  printer->setFullPage(true);
  QPainter painter;
  const bool painting = painter.begin(printer);
  for (int page = 0; painting && page < document.pageCount(); ++page) {
    // Beginning to paint already opens the first sheet, so a PDF of three pages asks for a new one
    // twice. Asking before page 0 as well would print a blank sheet first.
    if (page > 0) printer->newPage();
    const QRect paper = painter.viewport();
    // The image is rendered at the limited size and stretched over the whole paper, so a reduced
    // rendering still fills the page.
    painter.drawImage(paper, document.render(page, RenderSize(paper.size(), printer->resolution())));
  }
  if (painting) painter.end();
  printer->setFullPage(fullPage);
  return painting;
}

// A printer that writes a PDF file (not the preview, which draws through an
// engine of its own) gets the laid-out PDF as it is: its text stays text.
bool WritesPdfFile(QPrinter* printer) {
  return printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty() &&
         printer->paintEngine() && printer->paintEngine()->type() == QPaintEngine::Pdf;
}

bool WritePdfFile(const QByteArray& pdf, const QString& path) {
  QFile file(path);
  // The empty check stands before the open, because opening truncates: a failed layout must not
  // wipe a file that already exists at this path. A short write counts as a failure too.
  return !pdf.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(pdf) == pdf.size();
}

QIcon BitmapIcon(UINT id) {
  HMODULE module = nullptr;
  plat::BitmapData bitmap;
  if (FAILED(QuorGetResource(&module)) || !plat::LoadBitmapData(module, MAKEINTRESOURCEW(id), &bitmap)) return {};
  const QImage image(reinterpret_cast<const uchar*>(bitmap.pixels.data()), bitmap.width, bitmap.height,
                     QImage::Format_ARGB32);
  // The image only refers to the pixels held by the local bitmap, so it is copied before that
  // buffer goes.
  return QIcon(QPixmap::fromImage(image.copy()));
}

}  // namespace

bool PreviewMayNavigate(const QUrl& url, const QUrl& page) {
  // The fragment is dropped before comparing, so a jump to an anchor such as page.html#part is
  // allowed, while page.html?x=1 is another address and refused. Before the first export the page
  // is empty, and then only the blank page passes.
  return (!page.isEmpty() && url.adjusted(QUrl::RemoveFragment) == page) || url == QUrl(QStringLiteral("about:blank"));
}

// ---- settings tab ----

CTabPrintSettings::CTabPrintSettings(QWidget* parent, const PrintSettings& settings, CategoryPicker picker,
                                     const CategoryList& categories)
    : MessageWindow(parent), m_settings(settings), m_picker(std::move(picker)) {
  auto* layout = new QVBoxLayout(this);
  auto* category = NameById(new QRadioButton(tr("The category"), this), 1082);
  auto* selected = NameById(new QRadioButton(tr("The selected items"), this), 1083);
  m_link = NameById(new QPushButton(this), 1072);
  m_link->setFlat(true);
  m_link->setCursor(Qt::PointingHandCursor);
  // The link shows the text of the stored category. Without a list, or when the id is no longer in
  // it, the link has no text, but the stored id is kept.
  if (categories) {
    for (const CategoryEntry& entry : categories(0))
      if (entry.id == *m_settings.category) m_link->setText(entry.text);
  }
  (*m_settings.source == 1 ? selected : category)->setChecked(true);
  // The two buttons share a parent and so exclude each other, which lets one test of the category
  // button serve both: clicking the second unchecks the first and stores 1.
  for (QRadioButton* button : {category, selected})
    connect(button, &QRadioButton::clicked, this, [this, category] { *m_settings.source = category->isChecked() ? 0 : 1; });
  connect(m_link, &QPushButton::clicked, this, &CTabPrintSettings::PickCategory);
  auto* categoryRow = new QHBoxLayout;
  categoryRow->addWidget(category);
  categoryRow->addWidget(m_link, 1, Qt::AlignLeft);
  layout->addLayout(categoryRow);
  layout->addWidget(selected);

  m_sort = MakeSortButton(this, 1017, this, *m_settings.sortField);
  m_direction = NameById(new QPushButton(this), 1003);
  connect(m_direction, &QPushButton::clicked, this, [this] {
    *m_settings.sortDescending = *m_settings.sortDescending ? 0 : 1;
    ShowDirection();
  });
  ShowDirection();
  auto* sortRow = new QHBoxLayout;
  sortRow->addWidget(m_sort, 1);
  sortRow->addWidget(m_direction);
  layout->addLayout(sortRow);

  auto* remember = NameById(new QCheckBox(tr("Keep these settings"), this), 1128);
  remember->setChecked(true);
  layout->addWidget(remember);

  auto* fieldRow = new QHBoxLayout;
  auto* list = NameById(new QListWidget(this), panes::IDC_FIELDLIST);
  fieldRow->addWidget(list, 1);
  auto* buttons = new QVBoxLayout;
  const std::pair<int, QString> commands[] = {{panes::IDC_FIELD_UP, tr("Move up")},
                                              {panes::IDC_FIELD_DOWN, tr("Move down")},
                                              {panes::IDC_FIELD_SHOW, tr("Include field")},
                                              {panes::IDC_FIELD_HIDE, tr("Leave field out")}};
  for (const auto& [id, text] : commands) buttons->addWidget(NameById(new QPushButton(text, this), id));
  buttons->addStretch(1);
  fieldRow->addLayout(buttons);
  layout->addLayout(fieldRow, 1);

  std::set<FieldId> fieldSet;
  std::vector<std::int32_t> order;
  // The chooser starts from the stored print field set. ExportAndShow stores it again under the
  // same name, so both places have to use kPrintFieldSetOptions.
  Helper_InitializeFieldIDOrder(fieldSet, order, kPrintFieldSetOptions);
  InitFieldList(list, std::vector<int>(fieldSet.begin(), fieldSet.end()), std::vector<int>(order.begin(), order.end()),
                panes::FIELDSETKIND_EXPORT);
  // Sets the four buttons for the list as first filled, so they have to exist by this point.
  OnFieldListChanged();
}

void CTabPrintSettings::ShowDirection() { m_direction->setText(SortArrow(*m_settings.sortDescending)); }

void CTabPrintSettings::PickCategory() {
  if (!m_picker) return;
  // A dismissed picker gives nothing, and then both the stored id and the link text stay. Picking
  // a category does not switch the source to it; that is left to the radio buttons.
  if (const auto picked = m_picker(this, QCursor::pos(), *m_settings.category)) {
    *m_settings.category = picked->id;
    m_link->setText(picked->text);
  }
}

bool CTabPrintSettings::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  if (message != WM_COMMAND) return false;
  const int entry = TakeSortCommand(m_sort, LOWORD(wParam));
  // A negative entry means the command did not come from the sort menu, so it is passed on as
  // unhandled.
  if (entry < 0) return false;
  *m_settings.sortField = entry;
  result = 0;
  return true;
}

LRESULT CTabPrintSettings::OnFieldListChanged() {
  UpdateExportFieldButtons(this, FieldList());
  return 0;
}

// Whichever button was pressed, what can be done with the selected field may have changed, so the
// buttons are updated in the same way.
LRESULT CTabPrintSettings::OnFieldButton(int) { return OnFieldListChanged(); }

// ---- styles tab ----

CTabPrintStyles::CTabPrintStyles(QWidget* parent, const PrintSettings& settings, const QString& title)
    : QWidget(parent), m_settings(settings) {
  auto* layout = new QVBoxLayout(this);
  auto* layouts = new QHBoxLayout;
  m_list = NameById(new QPushButton(this), 1074);
  m_blocks = NameById(new QPushButton(this), 1075);
  for (auto [button, bitmap, value] : {std::tuple{m_list, IDB_LISTLAYOUT, 0}, std::tuple{m_blocks, IDB_BLOCKLAYOUT, 1}}) {
    const QIcon icon = BitmapIcon(bitmap);
    button->setIcon(icon);
    // The button takes the bitmap's own size, so the picture is not scaled to the default icon
    // size. A null icon has no sizes to ask for.
    if (!icon.isNull()) button->setIconSize(icon.availableSizes().value(0));
    // The value is copied into a capture of its own, because a structured binding cannot be
    // captured by its name before C++20.
    connect(button, &QPushButton::clicked, this, [this, value = value] {
      *m_settings.htmlLayout = value;
      ShowLayout();
    });
    layouts->addWidget(button);
  }
  layouts->addStretch(1);
  layout->addLayout(layouts);

  m_styles = NameById(new QComboBox(this), 1117);
  m_styles->addItems(ResParts(IDS_EXPORTSTYLES).mid(0, kMaxStyles));
  // A stored index past the end of the list leaves nothing selected, which StylePosition turns
  // into the first style.
  m_styles->setCurrentIndex(*m_settings.styleIndex);
  layout->addWidget(m_styles);

  const QString sizes[kPictureSizes] = {tr("Smallest pictures"), tr("Small pictures"), tr("Medium pictures"),
                                        tr("Large pictures"),    tr("Larger pictures"), tr("Largest pictures")};
  // The place in the list is both the stored value and the offset of the button's id: "Large
  // pictures" stores 3 and has the id 1121. A stored value outside 0 to 5 leaves no button
  // checked.
  for (int n = 0; n < kPictureSizes; ++n) {
    auto* button = NameById(new QRadioButton(sizes[n], this), 1118 + n);
    button->setChecked(*m_settings.htmlOption == n);
    connect(button, &QRadioButton::clicked, this, [this, n] {
      *m_settings.htmlOption = n;
      ShowLayout();
    });
    m_sizes.push_back(button);
    layout->addWidget(button);
  }

  m_title = NameById(new QLineEdit(title, this), 1066);
  layout->addWidget(m_title);
  layout->addStretch(1);
  ShowLayout();
}

// The list layout takes a colour style, the block layout a picture size.
void CTabPrintStyles::ShowLayout() {
  // Any value but 1 counts as the list layout here, so a stray 2 presses the list button and
  // enables the styles.
  const bool blocks = *m_settings.htmlLayout == 1;
  // The buttons are not checkable; the choice is shown by holding one down. A click releases its
  // button, so this has to run again after each click, even on the layout already chosen.
  m_list->setDown(!blocks);
  m_blocks->setDown(blocks);
  m_styles->setEnabled(!blocks);
  for (QRadioButton* button : m_sizes) button->setEnabled(blocks);
}

// The box reports -1 when nothing is selected, as with an empty list or a stored 9 among six
// styles. That becomes 0, and the next export stores the corrected position.
int CTabPrintStyles::StylePosition() const { return std::max(0, m_styles->currentIndex()); }

QString CTabPrintStyles::Title() const { return m_title->text(); }

// ---- dialog ----

CDlgPrint::CDlgPrint(QWidget* parent, CategoryPicker picker, CategoryList categories, IKestruneExport* exporter)
    : MessageWindow(parent), m_options(quor::Find<IKestruneInfo>()), m_printer(QPrinter::HighResolution) {
  // The settings may point into m_stand, so they are bound to this member array rather than a
  // local one, and before the tabs are made, which read the cells at once.
  m_settings = BindSettings(m_options, m_stand);
  if (exporter) {
    exporter->AddRef();
    m_exporter = exporter;
  } else if (FAILED(QuorCreate(u"KestruneSP", u"IKestruneExport", &m_exporter))) {
    m_exporter = nullptr;  // nothing is exported; each preview says so
  }
  setWindowTitle(tr("Print"));
  m_progress = std::make_unique<CDlgPrintAS>(this, m_exporter, categories);

  QString tempFolder = QString::fromStdU16String(panes::ReadTextOption(m_options, InfoBufferOption::TempFolder));
  if (tempFolder.isEmpty()) {
    // Without a configured folder the dialog makes its own, which is deleted with its contents
    // when the dialog goes.
    m_ownTemp = std::make_unique<QTemporaryDir>();
    tempFolder = m_ownTemp->path();
  }
  m_target = PrintPagePath(tempFolder);

  // The printer belongs to the dialog: the page setup changes only it.
  m_printer.setResolution(kPrinterDpi);
  m_printer.setPageMargins(QMarginsF(kMarginInches, kMarginInches, kMarginInches, kMarginInches), QPageLayout::Inch);

  auto* layout = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  m_tabs = NameById(new QTabBar(this), IDC_TABS);
  // Each title is inserted in front of the earlier ones, so the tabs stand in the reverse order of
  // the resource text. ShowTab depends on it: the title that comes last there gets index 0 and
  // shows the settings tab.
  for (const QString& part : ResParts(IDS_PRINTTABS)) m_tabs->insertTab(0, part);
  // Inserting in front moves the current index along with the tab that was made first, so the
  // first position has to be chosen again.
  m_tabs->setCurrentIndex(0);
  m_pages = new QStackedWidget(this);
  // Made without a parent, so that the field chooser finds the tab's own
  // buttons, not the dialog's.
  m_settingsTab = new CTabPrintSettings(nullptr, m_settings, std::move(picker), categories);
  m_settingsTab->setObjectName(QStringLiteral("113"));
  m_pages->addWidget(m_settingsTab);
  m_stylesTab = new CTabPrintStyles(m_pages, m_settings, PrintTitle(OpenLibraryTitle()));
  m_stylesTab->setObjectName(QStringLiteral("262"));
  m_pages->addWidget(m_stylesTab);
  connect(m_tabs, &QTabBar::currentChanged, this, &CDlgPrint::ShowTab);
  ShowTab(m_tabs->currentIndex());
  left->addWidget(m_tabs);
  left->addWidget(m_pages, 1);
  body->addLayout(left);

  auto* host = NameById(new QWidget(this), IDC_PREVIEW_HOST);
  auto* hostLayout = new QVBoxLayout(host);
  hostLayout->setContentsMargins(0, 0, 0, 0);
  m_view = new QWebEngineView(host);
  // The page is a child of the view and is deleted with it, which the destructor uses to end the
  // page before its profile.
  m_view->setPage(new CPrintPreviewPage(m_view));
  m_view->setMinimumSize(360, 300);
  hostLayout->addWidget(m_view);
  body->addWidget(host, 1);
  layout->addLayout(body, 1);
  // Only the dialog's own loads change what is shown; a refused navigation
  // leaves the page as it was.
  connect(m_view, &QWebEngineView::loadFinished, this, [this](bool ok) {
    if (!m_loading) return;
    m_loading = false;
    // The blank page loads successfully as well, so success alone does not mean there is something
    // to print; the address has to be the exported page's.
    m_shown = ok && m_view->url() == QUrl::fromLocalFile(m_target);
  });

  auto* buttons = new QHBoxLayout;
  const std::pair<int, QString> commands[] = {{IDC_REFRESH, tr("Refresh")},
                                              {IDC_PRINT, tr("Print...")},
                                              {IDC_PRINTPREVIEW, tr("Print preview...")},
                                              {IDC_PAGESETUP, tr("Page setup...")}};
  for (const auto& [id, text] : commands) {
    auto* button = NameById(new QPushButton(text, this), id);
    // Push buttons in a dialog are auto-default, so Enter typed in a field could otherwise trigger
    // this one.
    button->setAutoDefault(false);
    // The buttons go through the message handler, so a click and a WM_COMMAND sent from elsewhere
    // take the same path.
    connect(button, &QPushButton::clicked, this, [this, id = id] { SendMessageW(this, WM_COMMAND, id, 0); });
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  auto* close = NameById(new QPushButton(tr("Close"), this), IDCANCEL);
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &CDlgPrint::reject);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  resize(900, 600);

  m_start.setSingleShot(true);
  m_start.setInterval(kStartMs);
  connect(&m_start, &QTimer::timeout, this, &CDlgPrint::ExportAndShow);
  m_start.start();
}

CDlgPrint::~CDlgPrint() {
  m_start.stop();
  delete m_view;  // its page before the profile can go
  // The progress dialog was given the exporter, so it goes before the reference is released.
  m_progress.reset();
  if (m_exporter) m_exporter->Release();
}

void CDlgPrint::ShowTab(int index) { m_pages->setCurrentWidget(index == 0 ? static_cast<QWidget*>(m_settingsTab) : m_stylesTab); }

bool CDlgPrint::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  if (message != WM_COMMAND) return false;
  switch (LOWORD(wParam)) {
    case IDC_REFRESH:
      ExportAndShow();
      break;
    case IDC_PRINT:
      ShowPrint();
      break;
    case IDC_PRINTPREVIEW:
      ShowPrintPreview();
      break;
    case IDC_PAGESETUP:
      ShowPageSetup();
      break;
    default:
      return false;
  }
  result = 0;
  return true;
}

void CDlgPrint::reject() { done(0); }

void CDlgPrint::ExportAndShow() {
  // A Refresh that comes before the timer has fired takes the place of the first export, so the
  // page is not exported twice.
  m_start.stop();
  PrintChoices choices;
  choices.htmlLayout = *m_settings.htmlLayout;
  choices.htmlOption = *m_settings.htmlOption;
  choices.stylePosition = m_stylesTab->StylePosition();
  *m_settings.styleIndex = choices.stylePosition;
  choices.sortField = *m_settings.sortField;
  choices.sortDescending = *m_settings.sortDescending;
  std::vector<int> fields;
  m_settingsTab->GetCheckedFields(fields);
  choices.fields.assign(fields.begin(), fields.end());
  // The folder is taken back from the target path, so the options and the file checked afterwards
  // refer to the same place.
  choices.tempFolder = QFileInfo(m_target).path();
  choices.title = m_stylesTab->Title();

  // The page of an earlier export goes first: a preview shows this export's
  // page or none.
  QFile::remove(m_target);
  m_shown = false;
  const auto options = std::make_unique<EXPORTOPTIONS>();  // 142 KB: kept off the stack
  if (!FillPrintOptions(choices, *options)) {
    // The earlier page is already deleted, so the view is emptied too. m_shown stays false, and
    // PrintPage then refuses to print.
    m_view->setUrl(QUrl(QStringLiteral("about:blank")));
    panes::ShowWarningText(this, panes::FormatResString(IDS_TARGETTOOLONG, m_target.toStdU16String().c_str()));
    return;
  }
  if (m_exporter) m_exporter->SetOptions(options.get());
  std::vector<int> ids, orders;
  m_settingsTab->GetFieldSetAndOrder(ids, orders);
  // The field list is stored here, with each export that got valid options, and not when the
  // dialog closes. The choices behind the cells differ: they are written at the click.
  SaveFieldIDOrder(ids, orders, kPrintFieldSetOptions);

  m_progress->SetSource(*m_settings.source, *m_settings.category);
  m_progress->Run();

  // Success is judged by the file and not by what Run returns. The old file was removed above, so
  // a file found now comes from this run; a cancelled or failed run without one leads to the blank
  // page and the warning.
  const QUrl page = QFileInfo(m_target).isFile() ? QUrl::fromLocalFile(m_target) : QUrl(QStringLiteral("about:blank"));
  // The page has to know its address before the load starts, since the navigation is checked
  // against it.
  static_cast<CPrintPreviewPage*>(m_view->page())->SetPageUrl(QUrl::fromLocalFile(m_target));
  // Set before the load begins, because the loadFinished handler ignores a load that is not marked
  // and WaitForLoad would not wait for it.
  m_loading = true;
  m_view->setUrl(page);
  if (page.isLocalFile()) return;
  panes::ShowWarning(this, IDS_NOTHINGTOPRINT);
}

bool CDlgPrint::WaitForLoad() {
  while (m_loading) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // A load that failed or ended on the blank page ends the wait as well, but gives false, so
  // nothing is printed.
  return m_shown;
}

// The page is laid out on the printer's paper and margins as a PDF, whose
// pages are then drawn onto the printer whole (or, for a PDF file, written). (The web view's own print
// draws each page at the paper's size from the margin's corner, so the right
// margin is lost and the last lines of every page are cut.)
bool CDlgPrint::PrintPage(QPrinter* printer) {
  if (!printer || !WaitForLoad()) return false;
  QByteArray pdf;
  bool finished = false;
  QEventLoop loop;
  // The PDF arrives later through the callback, which writes to locals by reference. The event
  // loop below keeps this function from returning before that has happened.
  m_view->page()->printToPdf(
      [&](const QByteArray& data) {
        pdf = data;
        finished = true;
        loop.quit();
      },
      printer->pageLayout(), printer->pageRanges());
  // If the callback has already run, its quit had no loop to end, and starting the loop now would
  // wait forever.
  if (!finished) loop.exec();
  // Both ways refuse an empty PDF, so a failed layout gives false here without a check of its own.
  return WritesPdfFile(printer) ? WritePdfFile(pdf, printer->outputFileName()) : DrawPdfPages(pdf, printer);
}

void CDlgPrint::ShowPrintPreview() {
  QPrintPreviewDialog preview(&m_printer, this);
  // The preview asks for painting again whenever its paper or orientation changes, and each
  // request lays out a new PDF from the page already loaded, without another export.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) { PrintPage(printer); });
  plat::RunModalDialog(&preview);
}

// The printer's own dialog, then the page printed as the preview would.
void CDlgPrint::ShowPrint() {
  QPrintDialog dialog(&m_printer, this);
  // The dialog changes m_printer itself, so the chosen printer, page range and paper are what
  // PrintPage then reads.
  if (plat::RunModalDialog(&dialog) == QDialog::Accepted) PrintPage(&m_printer);
}

void CDlgPrint::ShowPageSetup() {
  QPageSetupDialog setup(&m_printer, this);
  // A new layout leaves the web view as it is; it takes effect when PrintPage next reads the
  // printer's page layout.
  plat::RunModalDialog(&setup);
}

int RunPrintDialog(QWidget* parent, CategoryPicker picker, CategoryList categories) {
  CDlgPrint dialog(parent, std::move(picker), std::move(categories));
  plat::RunModalDialog(&dialog);
  return 0;
}

}  // namespace kestruneui::exportui
