// The choice pages of the export wizard: format, shelf picture, HTML, CSV,
// scope and fields.
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeDatabase>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <set>

#include "ExportWizard.h"
#include "QuorPublished.h"
#include "import/FieldSetOrder.h"
#include "IKestruneInfo.h"
#include "IKestruneItemListController.h"
#include "IKestruneTheme.h"
#include "IKestruneTreeController.h"
#include "controls/IconListBox.h"
#include "controls/MenuButton.h"
#include "panes/PaneDialog.h"
#include "QuorPtr.h"
#include "SortButton.h"
#include "platform/variant.h"
#include "KestruneRes/ResourceIds.h"

namespace kestruneui::exportui {
namespace {

using panes::FormatResString;
using panes::ResParts;

// Bounds the loop that pairs format names with file extensions; both lists must keep the same
// order, since the chosen row is stored as a plain position.
constexpr int kFormatCount = 5;

template <class T>
T* Named(T* widget, int id) {
  // The decimal id becomes the object name. Later code finds radio buttons and field buttons by
  // that name, so a changed id must be changed at the lookup too.
  widget->setObjectName(QString::number(id));
  return widget;
}

// The bold line that says what a page asks for.
QLabel* Heading(QWidget* page, const QString& text) {
  auto* heading = new QLabel(text, page);
  QFont font = heading->font();
  font.setBold(true);
  heading->setFont(font);
  heading->setWordWrap(true);
  return heading;
}

// The icon the desktop shows for files of the extension.
QIcon FileTypeIcon(const QString& extension) {
  // Matches by extension alone, so no file named "x.rtf" has to exist.
  const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + extension,
                                                         QMimeDatabase::MatchExtension);
  // The type's own icon comes first, and its generic one is used when the icon theme lacks it.
  return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
}

}  // namespace

// ---- format ----

CPageExportFormat::CPageExportFormat(CWizardExport* sheet) : MessageWindow(sheet), m_state(sheet->State()) {}

void CPageExportFormat::OnCreate() {
  auto* layout = new QVBoxLayout(this);
  m_formats = Named(new CIconListBoxCtrl(this), 1099);
  m_formats->SetItemHeight(32);
  const QStringList names = ResParts(IDS_EXPORTFORMATS);
  const char16_t* extensions[kFormatCount] = {u"rtf", u"csv", u"html", u"txt", u"png"};
  // Stops at the shorter of the two lists, so a resource with fewer names gives fewer entries
  // instead of reading past the end.
  for (int i = 0; i < kFormatCount && i < names.size(); ++i)
    m_formats->AddEntry(names[i], FileTypeIcon(QString::fromUtf16(extensions[i])));
  m_formats->setCurrentRow(0);
  m_split = Named(new QComboBox(this), 1502);
  m_split->addItems(ResParts(IDS_EXPORTSPLITS));
  m_split->setCurrentIndex(0);
  // The page names itself as the target, and the chosen entry then comes back as a command in
  // ProcessWindowMessage().
  m_sort = MakeSortButton(this, 1017, this, 0);
  m_direction = Named(new QPushButton(this), 1003);
  connect(m_direction, &QPushButton::clicked, this, [this] {
    // Any nonzero direction becomes 0 and 0 becomes 1; the button text is then redrawn from the
    // stored value, which stays the single source.
    m_state.choices.sortDirection = m_state.choices.sortDirection ? 0 : 1;
    ShowDirection();
  });
  ShowDirection();
  auto* sortRow = new QHBoxLayout;
  sortRow->addWidget(m_sort, 1);
  sortRow->addWidget(m_direction);
  layout->addWidget(m_formats, 1);
  layout->addWidget(m_split);
  layout->addLayout(sortRow);
}

void CPageExportFormat::ShowDirection() {
  m_direction->setText(SortArrow(m_state.choices.sortDirection));
}

bool CPageExportFormat::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  if (message != WM_COMMAND) return false;
  const int entry = TakeSortCommand(m_sort, LOWORD(wParam));
  // A negative entry means that the command doesn't belong to the sort menu. Returning false
  // leaves it unhandled, and the stored sort entry stays as it was.
  if (entry < 0) return false;
  m_state.choices.sortEntry = entry;
  result = 0;
  return true;
}

void CPageExportFormat::OnActivate() {
  Sheet()->EnableCancel(true);
  // Offers Next without Back, unlike the other pages here.
  Sheet()->SetButtons(WIZB_NEXT);
}

void CPageExportFormat::OnLeave() {
  // With nothing selected the row is -1, which is stored as 0, the first entry. The same holds for
  // the split box.
  m_state.choices.formatPosition = std::max(0, m_formats->currentRow());
  m_state.choices.splitPosition = std::max(0, m_split->currentIndex());
}

// ---- shelf picture ----

CPageExportShelf::CPageExportShelf(CWizardExport* sheet) : CWizardPage(sheet), m_state(sheet->State()) {}

void CPageExportShelf::OnCreate() {
  // Records that this page was built, so the shared state can tell its values from those of a run
  // that never came here.
  m_state.choices.shelfPageMade = true;
  auto* layout = new QFormLayout(this);
  m_columns = Named(new QSlider(Qt::Horizontal, this), 1018);
  m_columns->setRange(1, 35);
  m_columns->setValue(m_state.choices.shelfColumns);
  m_zoom = Named(new QSlider(Qt::Horizontal, this), 1019);
  // The range must be set before the value, because a slider clamps to its current range: with
  // Qt's default of 0 to 99, a stored zoom of 150 would become 99.
  m_zoom->setRange(50, 300);
  m_zoom->setValue(m_state.choices.shelfZoom);
  m_labels = Named(new QCheckBox(tr("Titles under the items"), this), 1100);
  m_white = Named(new QCheckBox(tr("White background"), this), 1123);
  m_zoomText = Named(new QLabel(this), 1021);
  m_rowText = Named(new QLabel(this), 1020);
  layout->addRow(m_columns);
  layout->addRow(m_rowText);
  layout->addRow(m_zoom);
  layout->addRow(m_zoomText);
  layout->addRow(m_labels);
  layout->addRow(m_white);
  // Connected after the stored values are in place, so setting them doesn't write back half-filled
  // state. Either slider saves both values and refreshes both texts.
  for (QSlider* slider : {m_columns, m_zoom})
    connect(slider, &QSlider::valueChanged, this, [this] {
      m_state.choices.shelfColumns = m_columns->value();
      m_state.choices.shelfZoom = m_zoom->value();
      ShowSizes();
    });
  ShowSizes();
}

// The item size at the zoom from the current theme's working cell.
void CPageExportShelf::ShowSizes() {
  // Both sizes stay 0 when there is no theme or a call fails, and the texts then show zeros while
  // the page remains usable.
  int width = 0;
  int height = 0;
  int package = -1;
  int scheme = -1;
  auto* theme = quor::Find<IKestruneTheme>();
  SAFEARRAY* texts = nullptr;
  SAFEARRAY* numbers = nullptr;
  SAFEARRAY* groups = nullptr;
  if (theme && SUCCEEDED(theme->GetCurrentTheme(nullptr, &package, &scheme)) &&
      SUCCEEDED(theme->GetTemplateInfo(package, scheme, &texts, &numbers, &groups))) {
    plat::SafeArrayHolder held[] = {plat::SafeArrayHolder(texts), plat::SafeArrayHolder(numbers),
                                    plat::SafeArrayHolder(groups)};
    LONG index = 0;
    std::int32_t value = 0;
    // Element 0 is the cell's width and element 1 its height; each is read separately, so one
    // failed read leaves only that size at 0.
    if (SUCCEEDED(SafeArrayGetElement(numbers, &index, &value))) width = value;
    index = 1;
    if (SUCCEEDED(SafeArrayGetElement(numbers, &index, &value))) height = value;
  }
  const int zoom = m_zoom->value();
  // Whole-number division drops the fraction, and the row width is computed from the rounded
  // result. A cell 150 wide at zoom 75 gives 112, and five columns give 560, not 562.
  width = width * zoom / 100;
  height = height * zoom / 100;
  const int columns = m_columns->value();
  m_zoomText->setText(FormatResString(IDS_SHELFZOOM, zoom, width, height));
  m_rowText->setText(FormatResString(IDS_SHELFROW, columns, columns * width));
}

void CPageExportShelf::OnActivate() {
  Sheet()->SetButtons(WIZB_BACK | WIZB_NEXT);
  // Runs at every entry, so the sizes follow a theme changed since the page was built. The check
  // boxes are filled here too, from the values that OnLeave() stores.
  ShowSizes();
  m_labels->setChecked(m_state.choices.shelfLabels != 0);
  m_white->setChecked(m_state.choices.shelfWhite != 0);
}

void CPageExportShelf::OnLeave() {
  m_state.choices.shelfLabels = m_labels->isChecked() ? 1 : 0;
  m_state.choices.shelfWhite = m_white->isChecked() ? 1 : 0;
}

// ---- HTML ----

CPageExportHtml::CPageExportHtml(CWizardExport* sheet) : CWizardPage(sheet), m_state(sheet->State()) {}

void CPageExportHtml::OnCreate() {
  auto* layout = new QVBoxLayout(this);
  m_styles = Named(new QComboBox(this), 1079);
  m_index = Named(new QCheckBox(tr("An index page and a page for each item, in a folder"), this), 1120);
  layout->addWidget(m_styles);
  layout->addWidget(m_index);
  layout->addStretch(1);
  // Filled before the signals are connected. Ticking the index box later fills the list again,
  // since it decides which styles are on offer.
  FillStyles();
  connect(m_styles, &QComboBox::currentIndexChanged, this,
          [this](int index) { m_state.choices.htmlStyle = std::max(0, index); });
  connect(m_index, &QCheckBox::clicked, this, [this] {
    m_state.choices.htmlIndex = m_index->isChecked();
    FillStyles();
  });
}

// The index page offers only the six list styles.
void CPageExportHtml::FillStyles() {
  // Clearing and filling change the current index, and each change would otherwise run the handler
  // that stores the style. With signals blocked, the stored style has to be reset by hand below.
  QSignalBlocker quiet(m_styles);
  m_styles->clear();
  QStringList styles = ResParts(IDS_EXPORTSTYLES);
  if (m_state.choices.htmlIndex) styles = styles.mid(0, 6);
  m_styles->addItems(styles);
  // A position in the old list may not exist in the shorter one, so every refill goes back to the
  // first style.
  m_state.choices.htmlStyle = 0;
  m_styles->setCurrentIndex(0);
}

void CPageExportHtml::OnActivate() { Sheet()->SetButtons(WIZB_BACK | WIZB_NEXT); }

// ---- CSV ----

CPageExportCsv::CPageExportCsv(CWizardExport* sheet) : CWizardPage(sheet), m_state(sheet->State()) {}

// Proposes ",", the separator of the format's name and the writer's own.
void CPageExportCsv::OnCreate() {
  // Stored at once, so a user who passes the page without a click still gets the separator that is
  // shown as checked.
  m_state.choices.csvSeparator = QStringLiteral(",");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Heading(this, tr("Separator between the values")));
  const struct {
    int id;
    const char* text;
  } choices[] = {{1119, "TAB"}, {1120, ";"}, {1121, ","}, {1122, "Blank"}, {1123, "Other:"}};
  for (const auto& choice : choices) {
    auto* button = Named(new QRadioButton(QString::fromLatin1(choice.text), this), choice.id);
    // Setting the check in code doesn't emit clicked, so TakeSeparator() can't run here, before
    // the edit field exists. The buttons share one parent and therefore exclude each other.
    button->setChecked(choice.id == 1121);
    connect(button, &QRadioButton::clicked, this, &CPageExportCsv::TakeSeparator);
    layout->addWidget(button);
  }
  m_other = Named(new QLineEdit(this), 1097);
  m_other->setMaxLength(1);
  layout->addWidget(m_other);
  layout->addStretch(1);
}

void CPageExportCsv::TakeSeparator() {
  const auto checked = [this](int id) { return findChild<QRadioButton*>(QString::number(id))->isChecked(); };
  // Tab is the starting value, so button 1119 needs no test of its own. Only one of the buttons
  // can be checked, so at most one line below replaces it.
  QString separator = QStringLiteral("\t");
  if (checked(1120)) separator = QStringLiteral(";");
  if (checked(1121)) separator = QStringLiteral(",");
  if (checked(1122)) separator = QStringLiteral(" ");
  if (checked(1123)) separator = m_other->text();
  m_state.choices.csvSeparator = separator;
}

void CPageExportCsv::OnActivate() { Sheet()->SetButtons(WIZB_BACK | WIZB_NEXT); }

// ---- scope ----

CPageExportScope::CPageExportScope(CWizardExport* sheet, CategoryPicker picker)
    : CWizardPage(sheet), m_state(sheet->State()), m_picker(std::move(picker)) {}

void CPageExportScope::OnCreate() {
  auto* layout = new QVBoxLayout(this);
  m_category = Named(new QRadioButton(tr("A category:"), this), 1601);
  m_link = Named(new QPushButton(this), 1072);
  m_link->setFlat(true);
  m_link->setCursor(Qt::PointingHandCursor);
  m_selected = Named(new QRadioButton(tr("The selected items"), this), 1602);
  layout->addWidget(m_category);
  layout->addWidget(m_link, 0, Qt::AlignLeft);
  layout->addWidget(m_selected);
  layout->addStretch(1);
  if (auto* tree = quor::Find<IKestruneTreeController>()) {
    const char16_t* name = nullptr;
    TREENODEINFO* info = nullptr;
    // If the lookup fails or gives no name, the link stays without text and the stored category id
    // is kept.
    if (SUCCEEDED(tree->GetNode(TREEKIND_CATEGORY, m_state.categoryId, &name, &info)) && name)
      m_link->setText(QString::fromUtf16(name));
  }
  if (auto* list = quor::Find<IKestruneItemListController>()) {
    const std::int64_t* ids = nullptr;
    int count = 0;
    // Copies the ids into the shared state, so the export keeps working on this selection if the
    // list changes later. A failed call leaves the stored selection as it was.
    if (SUCCEEDED(list->GetSelection(1, &ids, &count)) && ids) m_state.selection.assign(ids, ids + count);
  }
  (m_state.source == 1 ? m_selected : m_category)->setChecked(true);
  // These react only to a user's click, so the setChecked() calls here and in OnActivate() don't
  // change the source.
  connect(m_category, &QRadioButton::clicked, this, [this] { m_state.source = 0; });
  connect(m_selected, &QRadioButton::clicked, this, [this] { m_state.source = 1; });
  connect(m_link, &QPushButton::clicked, this, &CPageExportScope::PickCategory);
}

void CPageExportScope::OnActivate() {
  Sheet()->SetButtons(WIZB_BACK | WIZB_NEXT);
  m_selected->setEnabled(!m_state.selection.empty());
  // Decided anew at every entry: two or more selected items choose the selection, while none or
  // one choose the category. With exactly one item, the selection can still be picked by hand.
  m_state.source = m_state.selection.size() >= 2 ? 1 : 0;
  (m_state.source == 1 ? m_selected : m_category)->setChecked(true);
}

void CPageExportScope::PickCategory() {
  if (!m_picker) return;
  // A cancelled picker returns no value, and both the id and the link text then stay. Otherwise
  // they change together, so the link names the category that is stored.
  if (const auto picked = m_picker(this, QCursor::pos(), m_state.categoryId)) {
    m_state.categoryId = picked->id;
    m_link->setText(picked->text);
  }
}

// ---- fields ----

CPageExportFields::CPageExportFields(CWizardExport* sheet) : CWizardPage(sheet), m_state(sheet->State()) {}

void CPageExportFields::OnCreate() {
  m_state.choices.fieldsPageMade = true;
  auto* layout = new QGridLayout(this);
  layout->addWidget(Heading(this, tr("Fields to export, in their order")), 0, 0, 1, 2);
  m_list = Named(new QListWidget(this), panes::IDC_FIELDLIST);
  layout->addWidget(m_list, 1, 0, 5, 1);
  // The chooser connects these buttons itself.
  const std::pair<int, QString> buttons[] = {{panes::IDC_FIELD_UP, tr("Move up")},
                                             {panes::IDC_FIELD_DOWN, tr("Move down")},
                                             {panes::IDC_FIELD_SHOW, tr("Show")},
                                             {panes::IDC_FIELD_HIDE, tr("Hide")}};
  // The four buttons fill rows 1 to 4 beside the list, which spans rows 1 to 5; row 5 takes the
  // stretch and keeps the buttons together at the top.
  int row = 1;
  for (const auto& [id, text] : buttons) layout->addWidget(Named(new QPushButton(text, this), id), row++, 1);
  layout->setRowStretch(5, 1);
  // Checked at start; the record carries its state (ExtraFlag).
  m_extra = Named(new QCheckBox(tr("Keep these fields for the next export"), this), 1127);
  layout->addWidget(m_extra, 6, 0, 1, 2);
  std::set<FieldId> stored;
  std::vector<std::int32_t> order;
  Helper_InitializeFieldIDOrder(stored, order, kExportFieldSetOptions);
  // Must come after the buttons are made, because the chooser connects them and UpdateButtons()
  // then looks them up by name.
  InitFieldList(m_list, std::vector<int>(stored.begin(), stored.end()), order, panes::FIELDSETKIND_EXPORT);
  UpdateButtons();
  m_extra->setChecked(m_state.choices.extraFlag != 0);
}

void CPageExportFields::OnActivate() { Sheet()->SetButtons(WIZB_BACK | WIZB_NEXT); }

// Keeps the choice for the next run and hands the checked fields, in list
// order, to the export.
void CPageExportFields::OnLeave() {
  std::vector<int> ids, orders;
  GetFieldSetAndOrder(ids, orders);
  // Saves the whole field set with its order, while only the checked fields go on to the export.
  // Both happen on leaving, so moves and checks made on the page count once it is left.
  SaveFieldIDOrder(ids, orders, kExportFieldSetOptions);
  std::vector<int> checked;
  GetCheckedFields(checked);
  m_state.choices.fields.assign(checked.begin(), checked.end());
  m_state.choices.extraFlag = m_extra->isChecked() ? 1 : 0;
}

// The title keeps the first place: it neither moves nor lets another field
// take its place, and it cannot be hidden.
void UpdateExportFieldButtons(QWidget* owner, QListWidget* list) {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  const bool one = selected.size() == 1;
  // Without exactly one selected entry the row is -1 and both flags below are false, which
  // disables all four buttons.
  const int row = one ? list->row(selected.front()) : -1;
  const bool movable = one && selected.front()->data(Qt::UserRole).toInt() != static_cast<int>(KFIELD_TITLE);
  // A partly checked entry counts as shown, so it offers Hide and not Show.
  const bool checked = one && selected.front()->checkState() != Qt::Unchecked;
  // The owner must already contain all four buttons under their ids, since the lookup result is
  // used without a test.
  const auto enable = [owner](int id, bool on) { owner->findChild<QPushButton*>(QString::number(id))->setEnabled(on); };
  // Row 1 can't move up, because it would push the title out of row 0. In a list of five, rows 2
  // to 4 can move up and rows 1 to 3 can move down.
  enable(panes::IDC_FIELD_UP, movable && row >= 2);
  enable(panes::IDC_FIELD_DOWN, movable && row < list->count() - 1);
  enable(panes::IDC_FIELD_SHOW, movable && !checked);
  enable(panes::IDC_FIELD_HIDE, movable && checked);
}

void CPageExportFields::UpdateButtons() { UpdateExportFieldButtons(this, m_list); }

// A new selection or check mark can change which moves are possible, so the buttons are worked out
// again from the list.
LRESULT CPageExportFields::OnFieldListChanged() {
  UpdateButtons();
  return 0;
}

// Ignores which button it was: a move changes the row and Show or Hide changes the check state,
// and either can make another button available.
LRESULT CPageExportFields::OnFieldButton(int) {
  UpdateButtons();
  return 0;
}

}  // namespace kestruneui::exportui
