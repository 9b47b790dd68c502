/*
 * Shows the program's options on a general page and a theme page, and writes them back on OK or
 * Apply. The sheet initialises a page when its tab is first opened, and only pages opened that way
 * are applied, because the controls of the others were never loaded. The pages find their controls
 * by the numeric id stored as object name, and report changes through SetModified(), which enables
 * Apply. General options are written straight into the cells of the options object; a theme is
 * first put to use and stored only if that works.
 */
#include "DlgOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

#include "IKestruneCtlPool.h"
#include "IKestruneItemListController.h"
#include "IKestruneTheme.h"
#include "QuorPtr.h"
#include "QuorPublished.h"
#include "platform/bstr.h"
#include "platform/ui/open_file.h"
#include "platform/variant.h"

namespace kestruneui::panes {
namespace {

constexpr int kMinPosition = 30;   // thousands of pixels
constexpr int kMaxPosition = 250;
// The edition for which the general page hides its two backup boxes.
constexpr int kLibraryEdition = 2;

// The texts of a BSTR array, in order; empty for anything else.
QStringList TextsOf(SAFEARRAY* array) {
  QStringList texts;
  VARTYPE type = 0;
  LONG lower = 0, upper = -1;
  BSTR* data = nullptr;
  // The order of the tests matters: SafeArrayAccessData() locks the array and comes last, so a
  // failed test leaves no lock behind and needs no matching SafeArrayUnaccessData().
  if (!array || FAILED(SafeArrayGetVartype(array, &type)) || type != VT_BSTR ||
      FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper)) ||
      FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&data))))
    return texts;
  // The data pointer addresses the first element whatever the lower bound is, so bounds 1 to 7 are
  // read as 0 to 6. A null BSTR becomes an empty text and keeps its place, since callers pick the
  // texts by position.
  for (LONG i = 0; i <= upper - lower; ++i)
    texts.append(data[i] ? QString::fromUtf16(data[i], SysStringLen(data[i])) : QString());
  SafeArrayUnaccessData(array);
  return texts;
}

QString Link(const QString& address, const QString& text) {
  if (text.isEmpty()) return {};
  // Both parts are escaped so that characters such as < or a quote in a theme's texts cannot break
  // the markup. The two-argument arg() fills both places in one pass; chained calls could take a
  // %2 inside the address for a placeholder.
  return QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), text.toHtmlEscaped());
}

// A label whose link opens through the desktop, web and mail addresses only.
QLabel* MakeLink(QWidget* parent, int id) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::number(id));
  label->setTextFormat(Qt::RichText);
  // With this off, QLabel emits linkActivated instead of opening the link itself, which is what
  // lets the handler below pass it to OpenWebAddress().
  label->setOpenExternalLinks(false);
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  QObject::connect(label, &QLabel::linkActivated, label,
                   [](const QString& link) { plat::OpenWebAddress(QUrl(link)); });
  return label;
}

template <class T>
T* Named(T* widget, int id) {
  // The decimal id becomes the object name that findChild() looks for later, so a control created
  // without this helper would not be found by its id.
  widget->setObjectName(QString::number(id));
  return widget;
}

}  // namespace

QString PixelBudgetText(int position) {
  return QStringLiteral("%1 px").arg(QLocale().toString(static_cast<qlonglong>(position) * 1000));
}

QString PictureSizeText(int position) {
  // The pixel budget is spread over a picture with sides 3 to 4. Position 120 means 120000 pixels:
  // the height is the root of 160000, which is 400, and the width 300. Both sides are cut down to
  // tens, so position 250, at about 433 by 577, shows as (430x570).
  const double height = std::sqrt(position * 1000 / 0.75);
  const int width = static_cast<int>(0.75 * height) / 10 * 10;
  return QStringLiteral("(%1x%2)").arg(width).arg(static_cast<int>(height) / 10 * 10);
}

void COptionPage::SetModified() { m_sheet.SetModified(); }

// ---- General page ------------------------------------------------------------

CPageOptionGeneral::CPageOptionGeneral(CDlgOptions& sheet, IKestruneInfo* options)
    : COptionPage(sheet), m_options(options) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Named(new QCheckBox(tr("Show the splash screen at start"), this), IDC_OPTIONS_SPLASH));
  layout->addWidget(Named(new QCheckBox(tr("Back up the library when the program ends"), this), IDC_OPTIONS_CREATEBACKUP));
  layout->addWidget(Named(new QCheckBox(tr("Ask before each backup"), this), IDC_OPTIONS_ASKBACKUP));
  const auto pair = [&](const QString& title, int first, const QString& firstText, int second,
                        const QString& secondText) {
    // Radio buttons exclude each other among the children of one parent, so each pair gets its own
    // group box as parent. With the page as common parent, only one of the four could be on.
    auto* box = new QGroupBox(title, this);
    auto* rows = new QVBoxLayout(box);
    rows->addWidget(Named(new QRadioButton(firstText, box), first));
    rows->addWidget(Named(new QRadioButton(secondText, box), second));
    layout->addWidget(box);
  };
  pair(tr("When a search finds a single item"), IDC_OPTIONS_SINGLERESULT_SHOW, tr("Show it in the list"),
       IDC_OPTIONS_SINGLERESULT_OPEN, tr("Open it"));
  pair(tr("A double click on an item"), IDC_OPTIONS_DOUBLECLICK_OPEN, tr("Opens its page"),
       IDC_OPTIONS_DOUBLECLICK_EDIT, tr("Opens it for editing"));
  layout->addWidget(Named(new QCheckBox(tr("Show tooltips in the item list"), this), IDC_OPTIONS_TOOLTIPS));
  layout->addWidget(Named(new QCheckBox(tr("Show title labels on the shelf"), this), IDC_OPTIONS_TITLELABELS));
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(tr("Sort names:"), this), 0, 0);
  grid->addWidget(Named(new QComboBox(this), IDC_OPTIONS_COLLATION), 0, 1, 1, 2);
  grid->addWidget(new QLabel(tr("Picture size:"), this), 1, 0);
  grid->addWidget(Named(new QSlider(Qt::Horizontal, this), IDC_OPTIONS_IMAGESIZE), 1, 1, 1, 2);
  grid->addWidget(Named(new QLabel(this), IDC_OPTIONS_PIXELS), 2, 1);
  grid->addWidget(Named(new QLabel(this), IDC_OPTIONS_PICTURESIZE), 2, 2);
  layout->addLayout(grid);
  layout->addStretch();
}

int& CPageOptionGeneral::Option(InfoIntOption id) {
  int* cell = nullptr;
  // The reference leads into the options object itself, so assigning to it changes the option at
  // once.
  if (m_options && SUCCEEDED(m_options->GetIntPtr(id, &cell)) && cell) return *cell;
  m_unset = 0;
  return m_unset;
}

void CPageOptionGeneral::OnInitDialog() {
  auto* slider = findChild<QSlider*>(QString::number(IDC_OPTIONS_IMAGESIZE));
  slider->setRange(kMinPosition, kMaxPosition);
  slider->setPageStep(1);
  slider->setTickInterval(5);
  slider->setTickPosition(QSlider::TicksBelow);
  // Connected after setRange(), which may already move the value; the call below therefore fills
  // the two size labels for the first time.
  QObject::connect(slider, &QSlider::valueChanged, this, [this] { ShowSizeTexts(); });
  ShowSizeTexts();
  auto* collation = findChild<QComboBox*>(QString::number(IDC_OPTIONS_COLLATION));
  collation->addItems(ResParts(IDS_COLLATION_CHOICES));
  m_edition = Option(InfoIntOption::Edition);
  // The hidden boxes are still loaded and applied like the others, so the backup options keep
  // their on or off state in this edition.
  if (m_edition == kLibraryEdition) {
    for (int id : {IDC_OPTIONS_CREATEBACKUP, IDC_OPTIONS_ASKBACKUP})
      findChild<QWidget*>(QString::number(id))->hide();
  }
}

void CPageOptionGeneral::OnSetActive() {
  // The controls hold what the person set until they are applied: they are
  // loaded from the options once, so looking at the other page loses nothing.
  if (m_loaded) return;
  m_loaded = true;
  const auto check = [&](int id, InfoIntOption option) {
    findChild<QCheckBox*>(QString::number(id))->setChecked(Option(option) != 0);
  };
  check(IDC_OPTIONS_SPLASH, InfoIntOption::EnableSplashScreen);
  check(IDC_OPTIONS_CREATEBACKUP, InfoIntOption::CreateBackup);
  check(IDC_OPTIONS_ASKBACKUP, InfoIntOption::AskBeforeBackup);
  check(IDC_OPTIONS_TOOLTIPS, InfoIntOption::UseLVToolTips);
  check(IDC_OPTIONS_TITLELABELS, InfoIntOption::PaintTitleLabelsOnDeck);
  // A stored 0 checks the first button of a pair and any other value the second. Checking one is
  // enough, as the group box clears its partner.
  const auto radio = [&](int zero, int one, InfoIntOption option) {
    findChild<QRadioButton*>(QString::number(Option(option) == 0 ? zero : one))->setChecked(true);
  };
  radio(IDC_OPTIONS_SINGLERESULT_SHOW, IDC_OPTIONS_SINGLERESULT_OPEN, InfoIntOption::SingleSearchResultBehavior);
  radio(IDC_OPTIONS_DOUBLECLICK_OPEN, IDC_OPTIONS_DOUBLECLICK_EDIT, InfoIntOption::DoubleClickBehavior);
  auto* collation = findChild<QComboBox*>(QString::number(IDC_OPTIONS_COLLATION));
  collation->setCurrentIndex(0);
  // The mask keeps the index within 0 to 3, whatever is stored: 5 selects entry 1.
  collation->setCurrentIndex(Option(InfoIntOption::CollationOption) & 3);
  // The division drops the part below a thousand and the slider limits the rest to its range:
  // 120500 gives position 120, and 10000 gives 30. Applying then writes 120000 or 30000.
  findChild<QSlider*>(QString::number(IDC_OPTIONS_IMAGESIZE))->setValue(Option(InfoIntOption::ImageSizePixels) / 1000);
  // Needed because setValue() emits nothing when the position does not change.
  ShowSizeTexts();
}

void CPageOptionGeneral::ShowSizeTexts() {
  const int position = findChild<QSlider*>(QString::number(IDC_OPTIONS_IMAGESIZE))->value();
  findChild<QLabel*>(QString::number(IDC_OPTIONS_PIXELS))->setText(PixelBudgetText(position));
  findChild<QLabel*>(QString::number(IDC_OPTIONS_PICTURESIZE))->setText(PictureSizeText(position));
  SetModified();
}

void CPageOptionGeneral::OnApply() {
  Option(InfoIntOption::ImageSizePixels) = findChild<QSlider*>(QString::number(IDC_OPTIONS_IMAGESIZE))->value() * 1000;
  const auto check = [&](int id, InfoIntOption option) {
    Option(option) = findChild<QCheckBox*>(QString::number(id))->isChecked() ? 1 : 0;
  };
  check(IDC_OPTIONS_SPLASH, InfoIntOption::EnableSplashScreen);
  check(IDC_OPTIONS_CREATEBACKUP, InfoIntOption::CreateBackup);
  check(IDC_OPTIONS_ASKBACKUP, InfoIntOption::AskBeforeBackup);
  check(IDC_OPTIONS_TOOLTIPS, InfoIntOption::UseLVToolTips);
  check(IDC_OPTIONS_TITLELABELS, InfoIntOption::PaintTitleLabelsOnDeck);
  const auto radio = [&](int zero, InfoIntOption option) {
    // Reading the first button is enough: when it is off, the option becomes 1, the value of the
    // second.
    Option(option) = findChild<QRadioButton*>(QString::number(zero))->isChecked() ? 0 : 1;
  };
  radio(IDC_OPTIONS_SINGLERESULT_SHOW, InfoIntOption::SingleSearchResultBehavior);
  radio(IDC_OPTIONS_DOUBLECLICK_OPEN, InfoIntOption::DoubleClickBehavior);
  const int collation = findChild<QComboBox*>(QString::number(IDC_OPTIONS_COLLATION))->currentIndex();
  // With no entry selected the index is -1, and the stored choice then stays.
  if (collation >= 0 && collation <= 3) Option(InfoIntOption::CollationOption) = collation;
}

// ---- Theme page --------------------------------------------------------------

CPageOptionTheme::CPageOptionTheme(CDlgOptions& sheet, IKestruneInfo* options, IKestruneTheme* theme)
    : COptionPage(sheet), m_options(options), m_theme(theme) {
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(tr("Theme packages:"), this), 0, 0);
  layout->addWidget(new QLabel(tr("Schemes:"), this), 0, 1);
  layout->addWidget(Named(new QListWidget(this), IDC_THEME_PACKAGES), 1, 0);
  layout->addWidget(Named(new QListWidget(this), IDC_THEME_SCHEMES), 1, 1);
  auto* author = Named(new QLabel(this), IDC_THEME_AUTHOR);
  auto* description = Named(new QLabel(this), IDC_THEME_DESCRIPTION);
  // These texts come from the theme package; as plain text, any tags in them are shown literally
  // and not interpreted.
  for (QLabel* label : {author, description}) label->setTextFormat(Qt::PlainText);
  description->setWordWrap(true);
  layout->addWidget(author, 2, 0, 1, 2);
  layout->addWidget(MakeLink(this, IDC_THEME_MAIL), 3, 0, 1, 2);
  layout->addWidget(MakeLink(this, IDC_THEME_WEB), 4, 0, 1, 2);
  layout->addWidget(description, 5, 0, 1, 2);
}

// Always gives seven texts, with empty ones for whatever is missing or for row -1, so callers may
// index without a check. The page uses 1 as the file to select, 2 as author, 3 as mail address, 4
// as web address, 5 as the name in the list and 6 as description.
std::array<QString, 7> CPageOptionTheme::Info(int package) const {
  std::array<QString, 7> info;
  SAFEARRAY* array = nullptr;
  if (!m_theme || package < 0 || FAILED(m_theme->GetThemeInfo(package, &array))) return info;
  const plat::SafeArrayHolder holder(array);
  const QStringList texts = TextsOf(array);
  for (std::size_t i = 0; i < info.size() && i < static_cast<std::size_t>(texts.size()); ++i)
    info[i] = texts[static_cast<qsizetype>(i)];
  return info;
}

void CPageOptionTheme::OnInitDialog() {
  auto* packages = findChild<QListWidget*>(QString::number(IDC_THEME_PACKAGES));
  auto* schemes = findChild<QListWidget*>(QString::number(IDC_THEME_SCHEMES));
  int count = 0;
  if (m_theme && SUCCEEDED(m_theme->GetThemeCount(&count)))
    for (int i = 0; i < count; ++i) packages->addItem(Info(i)[5]);
  if (m_theme) m_theme->GetCurrentTheme(nullptr, &m_currentPackage, &m_currentScheme);
  QObject::connect(packages, &QListWidget::currentRowChanged, this, [this](int row) { ShowPackage(row); });
  QObject::connect(schemes, &QListWidget::currentRowChanged, this, [this] { SetModified(); });
  // This has to follow the connections, because the row change is what makes ShowPackage() fill
  // the labels and schemes. If the current package is not in the list, no row is set here.
  if (m_currentPackage >= 0 && m_currentPackage < count) packages->setCurrentRow(m_currentPackage);
}

void CPageOptionTheme::ShowPackage(int package) {
  const std::array<QString, 7> info = Info(package);
  findChild<QLabel*>(QString::number(IDC_THEME_AUTHOR))->setText(info[2]);
  findChild<QLabel*>(QString::number(IDC_THEME_DESCRIPTION))->setText(info[6]);
  findChild<QLabel*>(QString::number(IDC_THEME_MAIL))->setText(Link(QStringLiteral("mailto:") + info[3], info[3]));
  findChild<QLabel*>(QString::number(IDC_THEME_WEB))->setText(Link(info[4], info[4]));
  auto* schemes = findChild<QListWidget*>(QString::number(IDC_THEME_SCHEMES));
  // Clearing and refilling the list changes its current row; with its signals blocked,
  // SetModified() runs just once, at the end of this method.
  const QSignalBlocker quiet(schemes);
  schemes->clear();
  int count = 0;
  if (m_theme && package >= 0 && SUCCEEDED(m_theme->GetTemplateCount(package, &count))) {
    for (int scheme = 0; scheme < count; ++scheme) {
      SAFEARRAY *texts = nullptr, *numbers = nullptr, *groups = nullptr;
      const bool read = SUCCEEDED(m_theme->GetTemplateInfo(package, scheme, &texts, &numbers, &groups));
      const plat::SafeArrayHolder holdTexts(texts), holdNumbers(numbers), holdGroups(groups);
      // A scheme that cannot be read still gets an empty row, because the row number is later
      // passed to SelectTheme() as the scheme number.
      schemes->addItem(read ? TextsOf(texts).value(0) : QString());
    }
  }
  // The package in use opens on its current scheme, any other on its first: with package 2 and
  // scheme 3 in use, package 2 selects row 3, provided it has at least four schemes, and package 1
  // selects row 0.
  schemes->setCurrentRow(package == m_currentPackage && m_currentScheme < count ? m_currentScheme : 0);
  SetModified();
}

void CPageOptionTheme::OnApply() {
  if (auto* items = quor::Find<IKestruneItemListController>())
    items->StopIconGeneration();
  const int package = findChild<QListWidget*>(QString::number(IDC_THEME_PACKAGES))->currentRow();
  const std::u16string file = Info(package)[1].toStdU16String();
  if (file.empty() || !m_theme) return;
  // Without a selected scheme the row is -1, and the first scheme is taken.
  const int scheme = std::max(0, findChild<QListWidget*>(QString::number(IDC_THEME_SCHEMES))->currentRow());
  const char16_t* before = nullptr;
  int beforeScheme = 0;
  m_theme->GetCurrentTheme(&before, nullptr, &beforeScheme);
  // Copied before the switch, since the pointer belongs to the theme object and its text may
  // change once another theme is selected.
  const std::u16string previous = before ? before : u"";
  if (SUCCEEDED(m_theme->SelectTheme(file.c_str(), scheme))) {
    // The choice is stored only once the theme is in use.
    WriteTextOption(m_options, InfoBufferOption::ThemeFile, file);
    int* stored = nullptr;
    if (m_options && SUCCEEDED(m_options->GetIntPtr(InfoIntOption::ThemeScheme, &stored)) && stored) *stored = scheme;
    // Remembered so that ShowPackage() preselects the new theme from now on; after a failure these
    // two and the stored options keep the old one.
    m_currentPackage = package;
    m_currentScheme = scheme;
  } else {
    // A failed switch may leave the theme half changed, so the previous file and scheme are
    // selected again before the warning is shown.
    m_theme->SelectTheme(previous.c_str(), beforeScheme);
    ShowWarning(this, IDS_THEME_NOT_SWITCHED);
  }
  // The list re-applies its view mode with the theme in use, which also
  // starts its icons again.
  if (auto* pool = quor::Find<IKestruneCtlPool>())
    pool->SendControlMessage(CTLKIND_LIST, IDC_LIST, UWM_LIST_SETVIEWMODE, 0, 0);
}

// ---- Sheet ----------------------------------------------------------------------

CDlgOptions::CDlgOptions(QWidget* parent, IKestruneInfo* options, IKestruneTheme* theme)
    : CPaneDialog(parent), m_tabs(new QTabWidget(this)) {
  setWindowTitle(ResString(IDS_OPTIONS_TITLE));
  auto* layout = new QVBoxLayout(this);
  // The order here must match the tabs below, since the tab index also selects the entry in
  // m_pages and m_shown. The Apply button does not exist yet, so a page must not call
  // SetModified() from its constructor.
  m_pages = {new CPageOptionGeneral(*this, options), new CPageOptionTheme(*this, options, theme)};
  m_tabs->addTab(m_pages[0], tr("General"));
  m_tabs->addTab(m_pages[1], tr("Themes"));
  layout->addWidget(m_tabs);
  AddOkCancel(layout)->addWidget(MakeButton(IDC_OPTIONS_APPLY, tr("Apply")));
  Button(IDC_OPTIONS_APPLY)->setEnabled(false);
}

void CDlgOptions::OnInitDialog() {
  QObject::connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { Activate(index); });
  m_tabs->setCurrentIndex(0);
  // The first tab is already current, so setting it again emits no currentChanged and the page has
  // to be activated by hand. A second activation would not load the general page twice.
  Activate(0);
}

void CDlgOptions::SetModified() { Button(IDC_OPTIONS_APPLY)->setEnabled(true); }

void CDlgOptions::Activate(int index) {
  // QTabWidget reports -1 when it has no current tab.
  if (index < 0 || index >= static_cast<int>(m_pages.size())) return;
  // OnInitDialog() makes connections and fills lists, so it may run only once per page;
  // OnSetActive() follows on every activation and relies on it.
  if (!m_shown[static_cast<std::size_t>(index)]) {
    m_shown[static_cast<std::size_t>(index)] = true;
    m_pages[static_cast<std::size_t>(index)]->OnInitDialog();
  }
  m_pages[static_cast<std::size_t>(index)]->OnSetActive();
}

void CDlgOptions::ApplyShownPages() {
  for (std::size_t i = 0; i < m_pages.size(); ++i)
    if (m_shown[i]) m_pages[i]->OnApply();
}

void CDlgOptions::OnCommand(int id) {
  switch (id) {
    case IDOK:
      // OK applies the opened pages even when Apply is disabled. Cancel writes nothing, but what
      // an earlier Apply stored stays in force.
      ApplyShownPages();
      done(IDOK);
      break;
    case IDCANCEL: done(IDCANCEL); break;
    case IDC_OPTIONS_APPLY:
      if (!Button(IDC_OPTIONS_APPLY)->isEnabled()) break;
      ApplyShownPages();
      // Comes after the pages are applied, so that a change reported while they write does not
      // leave the button enabled.
      Button(IDC_OPTIONS_APPLY)->setEnabled(false);
      break;
    default: break;
  }
}

}  // namespace kestruneui::panes
