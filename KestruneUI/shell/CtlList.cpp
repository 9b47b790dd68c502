/*
 * Shows the library's items in five modes over one model and one selection model: the grid serves
 * modes 0 and 3, the rows 1 and 2, the details 4. Messages enter through ProcessWindowMessage; a
 * load starts in Reload and RowsLoaded takes its row count. User selections end in
 * PublishSelection, which hands the ids to the controller and tells the other panes. m_selecting
 * mutes that while code changes the selection, and m_keepSelected carries the ids across loads and
 * sorts, where row numbers lose their meaning.
 */
#include "CtlList.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidgetAction>

#include <algorithm>

#include "ComponentState.h"
#include "CtlDrag.h"
#include "FirstPaintReport.h"
#include "IFramePainter.h"
#include "IKestruneFrame.h"
#include "IKestruneTheme.h"
#include "ISysInfo.h"
#include "ListColumns.h"
#include "ListMenus.h"
#include "ListQuickEdit.h"
#include "ListRowText.h"
#include "ListTooltip.h"
#include "QuorPublished.h"
#include "TreeIconSet.h"
#include "platform/diag.h"
#include "platform/muldiv.h"
#include "platform/resource.h"
#include "platform/taskmem.h"
#include "platform/ui/modal.h"
#include "platform/ui/res_text.h"

namespace kestruneui {
namespace {

constexpr int kIconSize = 32;  // the system's icon size the thumbnail sizes derive from
constexpr int kTipHideMs = 2000;
constexpr int kRatingColumnWidth = 92;
// Bounds both the search for the pressed cell and the number of thumbnails in the fan, so a drag
// of thousands of items costs no more than one of ten.
constexpr int kMaxDragPictures = 10;
const QColor kListBackground(0xF1, 0xF1, 0xF1);

HMODULE Resources() { return ResourceInstance(); }

COLORREF ColorRef(const QColor& colour) {
  // Red goes into the low byte and blue into the third: the colour (0x10, 0x20, 0x30) becomes
  // 0x302010.
  return static_cast<COLORREF>(colour.red() | (colour.green() << 8) | (colour.blue() << 16));
}

// The selection of the given display rows (ascending), contiguous rows as one range.
QItemSelection RowRanges(const QAbstractItemModel& model, const std::vector<int>& rows) {
  QItemSelection selection;
  const int lastColumn = std::max(0, model.columnCount() - 1);
  // Rows 2, 3, 4, 7 give two ranges, 2 to 4 and 7 to 7. The rows must be ascending, since a run is
  // found by comparing each row with its successor.
  for (size_t i = 0; i < rows.size();) {
    size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    selection.append(QItemSelectionRange(model.index(rows[i], 0), model.index(rows[j], lastColumn)));
    i = j + 1;
  }
  return selection;
}

}  // namespace

// Builds the three views, the empty state and the tips once; later mode switches only choose among
// them. A service that is not found leaves a null member, which the methods here test before they
// call it.
CCtlList::CCtlList(QWidget* parent)
    : MessageWindow(parent),
      m_controller(quor::Find<IKestruneItemListController>()),
      m_tree(quor::Find<IKestruneTreeController>()),
      m_info(quor::Find<IKestruneInfo>()),
      m_fields(quor::CreateObject<IKestruneDataLayerInfo>(u"KestruneDL", u"IKestruneDataLayerInfo")),
      m_strings(quor::CreateObject<IStringUtil>(u"QuorRTU", u"IStringUtil")),
      m_stars(quor::CreateObject<IStarPainter>(u"QuorRTG", u"IStarPainter")),
      m_glow(quor::CreateObject<IImageListEx>(u"QuorRTG", u"IImageListEx")),
      m_fx(quor::CreateObject<IFxPainter>(u"QuorRTG", u"IFxPainter")) {
  // Most fixed sizes of the list are multiples of this height, so it must end up positive: a
  // missing service, a failed call or a value of 0 falls back to the font's own height.
  int textHeight = 0;
  if (auto* sysInfo = quor::Find<ISysInfo>(); sysInfo && SUCCEEDED(sysInfo->GetValue(SYSINFO_TEXTHEIGHT, &textHeight)) && textHeight > 0)
    m_textHeight = textHeight;
  else
    m_textHeight = fontMetrics().height();
  m_boldFont = font();
  m_boldFont.setBold(true);
  m_paint.pictures = &m_pictures;
  m_paint.glow = m_glow.get();
  m_paint.detailText = [this](int row) { return DetailText(row); };

  m_model = new CListModel(m_controller, plat::ResText(Resources(), IDS_LIST_LOADING), this);
  // The mode is read each time a row asks for its icon, so switching modes needs no new function.
  // An empty QVariant means that the row has no icon, as for a row without a record.
  m_model->SetDecoration([this](int row) -> QVariant {
    if (m_paint.mode != 1 && m_paint.mode != 4) return {};
    IKestruneRecord* record = m_model->RecordAt(row);
    const int image = record ? CategoryImage(record, m_tree) : -1;
    return image < 0 ? QVariant() : QVariant(TreeIcon(image));
  });
  m_selection = new QItemSelectionModel(m_model, this);
  m_stack = new QStackedWidget(this);
  m_notCurrent = new QLabel(plat::ResText(Resources(), IDS_LIST_NOTCURRENT), this);
  m_notCurrent->setObjectName(QStringLiteral("Kestrune_ListNotCurrent"));
  m_notCurrent->setMargin(m_textHeight / 3);
  m_notCurrent->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_notCurrent);
  layout->addWidget(m_stack);

  m_grid = new CListGrid(m_stack);
  m_rows = new CListRows(m_stack);
  m_rows->setUniformItemSizes(true);
  m_rows->setResizeMode(QListView::Adjust);
  m_details = new CListDetails(m_stack);
  m_details->setUniformRowHeights(true);
  m_details->setRootIsDecorated(false);
  m_details->setItemsExpandable(false);
  m_details->setAllColumnsShowFocus(true);
  m_details->header()->setObjectName(QStringLiteral("Kestrune_ListHeader"));
  m_details->header()->setSectionsClickable(true);
  m_details->header()->viewport()->installEventFilter(this);
  auto* delegate = new CListItemDelegate(m_paint, *m_model, this);
  auto hook = [&](auto* view) {
    view->onDragStart = [this] { StartDrag(); };
    view->onTypeAhead = [this](const QString& typed) { ShowTypeAhead(typed); };
    view->setModel(m_model);
    // setModel gives the view a selection model of its own, and setSelectionModel does not delete
    // the one it replaces. It is fetched first and deleted after the swap; the shared one keeps
    // the selection the same in all three views.
    QItemSelectionModel* own = view->selectionModel();
    view->setSelectionModel(m_selection);
    delete own;
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setDragEnabled(true);   // a drag runs the list's own drag (CListViewOf::startDrag)
    view->setAcceptDrops(false);  // nothing may be dropped on the list
    view->setItemDelegate(delegate);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, kListBackground);
    view->setPalette(palette);
    // Both filters are needed: keys and focus changes arrive at the view itself, while painting,
    // mouse, wheel and hover events arrive at its viewport.
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    m_stack->addWidget(view);
    connect(view, &QAbstractItemView::doubleClicked, this, &CCtlList::DoubleClicked);
  };
  hook(m_grid);
  hook(m_rows);
  hook(m_details);
  m_grid->SetBackgroundPainter([this](QPainter& painter, const QRect& dirty, int sy) {
    // Mode 0 uses the same grid but has no shelf behind it. During a zoom the shelf is drawn
    // stretched to the interim size and the labels are left out; an empty size means unstretched.
    if (m_paint.mode != 3) return;
    const QSize stretched =
        m_paint.zooming ? QSize(m_zoom.Stretched(m_pictures.Tile().width()),
                                m_zoom.Stretched(m_template.vspace) + m_zoom.Stretched(m_pictures.Cell().height()))
                        : QSize();
    m_pictures.PaintShelf(painter, dirty, 0, sy, stretched);
    if (!m_paint.zooming)
      m_pictures.PaintLabels(painter, dirty, sy, m_grid->viewport()->width(), [this](int row) { return ShelfLabel(row); },
                             m_template.labelColour,
                             m_textHeight);
  });
  connect(m_details->header(), &QHeaderView::sectionClicked, this, &CCtlList::ColumnClicked);
  connect(m_selection, &QItemSelectionModel::selectionChanged, this, [this] {
    // Code that selects rows sets m_selecting and publishes once at its end, if at all; without
    // this test each intermediate step would go to the controller and the panes.
    if (!m_selecting) PublishSelection();
  });

  m_emptyButton = new QPushButton(plat::ResText(Resources(), IDS_LIST_ADDITEMS), this);
  m_emptyButton->setFont(m_boldFont);
  m_emptyButton->hide();
  // The click comes back through ProcessWindowMessage as a WM_COMMAND with wParam 0, which is how
  // that method tells the button from commands with a non-zero high word.
  connect(m_emptyButton, &QPushButton::clicked, this,
          [this] { SendMessageW(this, WM_COMMAND, 0, reinterpret_cast<LPARAM>(m_emptyButton)); });
  m_tooltip = new CItemTooltip(*m_model, m_fields.get(), m_strings.get(), m_textHeight, this);
  m_tooltip->hide();
  m_typeTip = new QLabel(this, Qt::ToolTip);
  m_typeTip->setFont(m_boldFont);
  m_typeTip->setAlignment(Qt::AlignCenter);
  // With a text height of 15 the tip is 150 by 25 pixels. The size is fixed, so it does not jump
  // while the user types.
  m_typeTip->setFixedSize(10 * m_textHeight, 5 * m_textHeight / 3);
  m_typeTip->hide();
  m_tipHide.setSingleShot(true);
  m_tipHide.setInterval(kTipHideMs);
  connect(&m_tipHide, &QTimer::timeout, m_typeTip, &QWidget::hide);
}

CCtlList::~CCtlList() {
  if (m_controller) m_controller->StopLoad();
}

// Reads the option's cell anew at each call, so a change made elsewhere is seen at once. A missing
// service, a failed call and a null cell all answer 0, so 0 has to be an acceptable value for
// every option read this way.
int CCtlList::Option(InfoIntOption id) const {
  int* cell = nullptr;
  return m_info && SUCCEEDED(m_info->GetIntPtr(id, &cell)) && cell ? *cell : 0;
}

// A stored 9 shows as mode 4 and a stored -1 as mode 0, so the switch in SetViewMode sees only 0
// to 4.
int CCtlList::ViewMode() const { return std::clamp(Option(InfoIntOption::ViewType), 0, 4); }

QAbstractItemView* CCtlList::CurrentView() const {
  // The cast holds because only the three item views are added to the stack; another kind of page
  // there would break the callers.
  return static_cast<QAbstractItemView*>(m_stack->currentWidget());
}

// The frame is looked up for each message instead of being kept, and without a frame the message
// is dropped.
void CCtlList::SendToFrame(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND frame = nullptr;
  auto* frameObject = quor::Find<IKestruneFrame>();
  if (frameObject && SUCCEEDED(frameObject->GetWindowHandle(&frame)) && frame)
    SendMessageW(frame, message, wParam, lParam);
}

void CCtlList::SendToControl(CtlKind kind, UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
  if (auto* pool = quor::Find<IKestruneCtlPool>())
    pool->SendControlMessage(kind, id, message, wParam, lParam);
}

bool CCtlList::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  // ids and count are only readings of the two parameters, made before the message is known. They
  // have a meaning just for messages that carry an id array; elsewhere lParam may be a row, a text
  // or nothing.
  const auto* ids = reinterpret_cast<const std::int64_t*>(lParam);
  const int count = static_cast<int>(wParam);
  switch (message) {
    case UWM_LIST_INIT: {
      if (m_controller) m_controller->AttachLibrary();
      auto* frames = quor::Find<IFramePainter>();
      // The star painter is used only once it has taken its frame; otherwise the pointer stays
      // null. The tooltip gets the same pointer, so both agree on whether stars are drawn.
      m_paint.stars = frames && m_stars && SUCCEEDED(m_stars->SetFrame(frames, u"Star16")) ? m_stars.get() : nullptr;
      m_tooltip->SetStars(m_paint.stars);
      return true;
    }
    case UWM_LIST_SETVIEWMODE:
      SetViewMode(static_cast<int>(wParam));
      return true;
    case UWM_LIST_RELOAD:
      Reload(count, ids, false);
      return true;
    case UWM_LIST_SEARCH:
      m_searchText = lParam ? reinterpret_cast<const char16_t*>(lParam) : u"";
      // Set before Reload, which searches only when this flag is up and lowers it at its end. A
      // null text searches for the empty string.
      m_searchPending = true;
      Reload(count, nullptr, true);
      return true;
    case UWM_LIST_UPDATECOLUMNS:
      UpdateColumns();
      return true;
    case UWM_LIST_ITEMSCHANGED:
      ItemsChanged(count, ids);
      return true;
    case UWM_LIST_SELECTITEMS:
      SelectItems(count > 0 && ids ? std::vector<std::int64_t>(ids, ids + count) : std::vector<std::int64_t>{});
      return true;
    case UWM_LIST_SELECTALLROWS:
      SelectAll();
      return true;
    case UWM_LIST_REDRAWROWS:
      m_model->RowsChanged(static_cast<int>(wParam), static_cast<int>(lParam));
      return true;
    case UWM_LIST_RELOADORCLEAR:
      // Clear attaches the controller to the library itself: attaching twice
      // gave a data worker back and took a new one.
      if (wParam) {
        if (m_controller) m_controller->AttachLibrary();
        Reload(0, nullptr, false);
      } else {
        Clear();
      }
      return true;
    case UWM_LIST_CLEAR:
      Clear();
      return true;
    case UWM_LIST_ZOOMBEGIN:
      ZoomBegin();
      return true;
    case UWM_LIST_ZOOM:
      m_zoom.Apply(*m_grid, m_pictures.Cell().size(), m_template);
      return true;
    case UWM_LIST_ZOOMEND:
      ZoomEnd();
      return true;
    case WM_COMMAND:  // the empty list's button
      if (HIWORD(wParam) != 0) return false;
      ShowAddItemsMenu();
      return true;
    case UWM_LIST_DIMITEMS:
      m_dim.Dim();
      return true;
    case UWM_LIST_UNDIMITEMS:
      m_dim.Undim();
      return true;
    case UWM_THEMECHANGE:
      ThemeChanged();
      return true;
    case UWM_DROPPEDONTREE:
      SendToFrame(WM_FRAME_DROPONCATEGORY);
      return true;
    default:
      return false;
  }
}

IKestruneTheme* CCtlList::Theme() const { return quor::Find<IKestruneTheme>(); }

// Takes over the theme's current pictures, also after a mode switch or zoom has had them made
// again. The order matters: ReadTemplate refreshes m_template, from which ApplyShelfSpacing then
// computes the cell.
void CCtlList::ThemeChanged() {
  plat::DebugPrint(u"CCtlList::OnKestruneThemeChange\n");
  IKestruneTheme* theme = Theme();
  m_paint.theme = theme;
  m_pictures.ThemeChanged(theme);
  m_zoom.ImagesMade();
  ReadTemplate();
  HIMAGELIST icons = nullptr;
  if (m_glow && theme && SUCCEEDED(theme->GetIconImageList(&icons))) m_glow->Attach(icons);
  if (m_paint.mode == 3) ApplyShelfSpacing();
  CurrentView()->viewport()->update();
}

void CCtlList::ReadTemplate() { ReadShelfTemplate(Theme(), &m_template); }

// Modes 0 and 2: the theme makes its icons at the zoom that fits the
// template's cell into the thumbnail size.
void CCtlList::SetThumbnailZoom(int size) {
  ShelfTemplate values;
  IKestruneTheme* theme = Theme();
  if (!ReadShelfTemplate(theme, &values)) return;
  // The larger half-extent decides, so that the picture fits both ways. A template of 200 by 256
  // gives 128, and a size of 64 then a zoom of 50 percent. A zoom of 0 is not passed on.
  const int base = std::max(values.baseWidth / 2, values.baseHeight / 2);
  const int zoom = base > 0 ? size * 100 / base : 0;
  if (zoom > 0) theme->PrepareShelfImages(zoom);
}

// The shelf cell: the template's cell and gaps; without a template the cell
// picture with a small gap.
void CCtlList::ApplyShelfSpacing() {
  QSize cell(m_template.width + m_template.hspace, m_template.height + m_template.vspace);
  // A cell picture of 96 by 120 gives a cell of 104 by 128. When there is neither template nor
  // picture the grid keeps the cell size it had.
  if (cell.isEmpty() && !m_pictures.Cell().isNull()) cell = m_pictures.Cell().size() + QSize(8, 8);
  if (!cell.isEmpty()) m_grid->SetCellSize(cell);
}

FieldId CCtlList::SortField() const {
  int index = -1;
  FieldId field = KFIELD_TITLE;
  // The controller knows the sort column by index, which m_fields translates to a field id. Any
  // failure answers FieldId{}, which the callers here treat as no field.
  if (!m_controller || FAILED(m_controller->GetInfo(ILC_INFO_SORTCOLUMN, &index)) || !m_fields ||
      FAILED(m_fields->GetFieldIdByIndex(index, &field)))
    return FieldId{};
  return field;
}

// Makes no label itself: it drops the cached ones and settles which field they show. ShelfLabel
// fills the cache while painting, and an empty field switches the labels off.
void CCtlList::BuildLabels() {
  m_labels.clear();
  const FieldId field = SortField();
  m_labelField = m_paint.mode == 3 && Option(InfoIntOption::PaintTitleLabelsOnDeck) && m_model->rowCount() > 0 &&
                         IsShelfLabelField(field)
                     ? field
                     : FieldId{};
}

// List mode shows its titles in columns of one width, that of the longest
// title, so that no title is cut while the pane has room for it.
void CCtlList::MeasureListTitles() {
  if (m_paint.mode != 1) return;
  const QFontMetrics metrics(m_rows->font());
  int widest = 0;
  // This walk over all titles is the costly part, so its result is kept in m_widestListItem and a
  // resize only runs FitListColumns.
  for (int row = 0; row < m_model->rowCount(); ++row)
    widest = std::max(widest, ListItemWidth(m_rows, metrics, m_rows->iconSize(),
                                            m_model->data(m_model->index(row, 0), Qt::DisplayRole).toString()));
  m_widestListItem = widest;
  FitListColumns();
}

// A title wider than the pane is cut at the pane's width.
void CCtlList::FitListColumns() {
  if (m_paint.mode != 1 || m_widestListItem <= 0) {
    // Mode 2 shares m_rows, so a grid size left over from list mode has to be taken away again.
    if (m_rows->gridSize().isValid()) m_rows->setGridSize(QSize());
    return;
  }
  const int height = m_rows->sizeHintForIndex(m_model->index(0, 0)).height();
  // With a longest title of 300 pixels, a pane of 220 gives columns of 220 and a pane of 700 gives
  // columns of 300. The lower bound of 1 keeps the width positive while the pane has none.
  const QSize grid(std::min(m_widestListItem, std::max(m_rows->viewport()->width(), 1)), height);
  // Setting the grid size makes the view lay out its items again, so an unchanged size is not set;
  // resize events call this often.
  if (grid != m_rows->gridSize()) m_rows->setGridSize(grid);
}

// Labels are made when a shelf row is painted, once per row until the next
// reload, change, column update or resize.
QString CCtlList::ShelfLabel(int shelfRow) {
  if (m_labelField == FieldId{}) return {};
  // The key is the shelf row, not the item row. Which items stand on a shelf depends on the column
  // count, so a resize has to clear the cache through BuildLabels.
  auto found = m_labels.find(shelfRow);
  if (found == m_labels.end())
    found = m_labels
                .emplace(shelfRow, ShelfLabelOfRow(shelfRow, m_model->rowCount(), m_grid->Columns(), [&](int row) {
                           return FieldText(m_model->RecordAt(row), m_labelField);
                         }))
                .first;
  return found->second;
}

QString CCtlList::DetailText(int row) {
  auto* pool = quor::Find<IKestruneCtlPool>();
  // The pool's lock guards m_detailCache, here and in ClearDetailCache. The text is taken into a
  // local before the unlock, because the entry may be cleared right after it.
  if (pool) pool->Lock();
  // Entries are keyed by display row and depend on the sort field, so whatever reorders or
  // replaces rows must call ClearDetailCache, or a row would show another item's text.
  auto found = m_detailCache.find(row);
  if (found == m_detailCache.end())
    found = m_detailCache.emplace(row, RowDetailText(m_model->RecordAt(row), SortField(), m_fields.get(), m_strings.get()))
                .first;
  const QString text = found->second;
  if (pool) pool->Unlock();
  return text;
}

void CCtlList::ClearDetailCache() {
  auto* pool = quor::Find<IKestruneCtlPool>();
  if (pool) pool->Lock();
  m_detailCache.clear();
  if (pool) pool->Unlock();
}

void CCtlList::ZoomBegin() {
  if (m_controller) m_controller->StopIconGeneration();
  m_zoom.Begin(*m_grid);
}

// Ends the interim stretching and has real pictures made at the reached percentage. Icon
// generation stops before the theme prepares the new size and restarts last, when the pictures,
// the spacing and the labels fit that size.
void CCtlList::ZoomEnd() {
  m_zoom.End();
  if (m_controller) m_controller->StopIconGeneration();
  if (IKestruneTheme* theme = Theme()) theme->PrepareShelfImages(m_zoom.Percent());
  ThemeChanged();
  ApplyShelfSpacing();
  BuildLabels();
  m_grid->viewport()->update();
  m_load.RestartIcons();
}

// Ctrl with the wheel on the shelf: one percent per wheel message.
bool CCtlList::WheelZoom(int steps) {
  // False lets the view scroll as usual, true swallows the wheel event. It is swallowed on the
  // shelf even when m_zoom reports no change, so that Ctrl with the wheel does not start to scroll
  // there.
  if (m_paint.mode != 3 || steps == 0) return false;
  if (!m_zoom.Wheel(steps)) return true;
  SendToControl(CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE, UWM_PANE_ZOOMCHANGED);
  SendMessageW(this, UWM_LIST_ZOOM, 0, 0);
  return true;
}

void CCtlList::SetViewMode(int mode) {
  if (m_controller) m_controller->StopIconGeneration();
  HideTooltip();
  // Mode 0 is not stored: it shows whatever mode the option holds. With 3 stored, SetViewMode(0)
  // shows the shelf, while SetViewMode(4) stores 4 first. The mode used afterwards is always the
  // one read back and clamped.
  if (mode != 0 && m_info) {
    int* cell = nullptr;
    if (SUCCEEDED(m_info->GetIntPtr(InfoIntOption::ViewType, &cell)) && cell) *cell = mode;
  }
  mode = ViewMode();
  m_paint.mode = mode;
  // Every mode starts with the title column alone; details mode puts its full set in place through
  // RebuildColumns.
  SetModelColumns({KFIELD_TITLE}, {QString()});
  switch (mode) {
    case 0:  // large thumbnails
      SetThumbnailZoom(2 * kIconSize);
      // Thumbnails of 64 pixels stand in cells 96 wide; with a text height of 15 a cell is 64 + 45
      // = 109 high, which leaves three lines for the title.
      m_grid->SetCellSize(QSize(2 * kIconSize + 32, 2 * kIconSize + 3 * m_textHeight));
      m_stack->setCurrentWidget(m_grid);
      ThemeChanged();
      break;
    case 1:  // list: columns of small rows with the category icon, top to bottom
      m_rows->setViewMode(QListView::ListMode);
      m_rows->setFlow(QListView::TopToBottom);
      m_rows->setWrapping(true);
      m_rows->setIconSize(QSize(kTreeIconSize, kTreeIconSize));
      m_stack->setCurrentWidget(m_rows);
      MeasureListTitles();
      break;
    case 2:  // medium rows as wide as the list
      SetThumbnailZoom(3 * kIconSize / 2);
      m_rows->setViewMode(QListView::ListMode);
      m_rows->setFlow(QListView::TopToBottom);
      m_rows->setWrapping(false);
      m_rows->setGridSize(QSize());
      m_stack->setCurrentWidget(m_rows);
      ThemeChanged();
      break;
    case 3:  // virtual shelf
      // The pictures are prepared at the current zoom before ThemeChanged fetches them; the other
      // way round the shelf would take those of the mode shown before.
      if (IKestruneTheme* theme = Theme()) theme->PrepareShelfImages(m_zoom.Percent());
      m_stack->setCurrentWidget(m_grid);
      ThemeChanged();
      ApplyShelfSpacing();
      BuildLabels();
      break;
    default:  // details
      m_stack->setCurrentWidget(m_details);
      RebuildColumns();
      break;
  }
  m_rows->doItemsLayout();
  m_model->RowsChanged(0, m_model->rowCount() - 1);
  update();
  SendToControl(CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE, UWM_PANE_REFRESH);
  // Only these three modes draw thumbnails, so in list and details mode the generation stopped
  // above stays stopped.
  if (mode == 0 || mode == 2 || mode == 3) m_load.RestartIcons();
}

// New columns reset the model, which empties the selection model: the same
// rows are selected again without publishing (the selection did not change).
void CCtlList::SetModelColumns(std::vector<FieldId> fields, std::vector<QString> names) {
  const int current = m_selection->currentIndex().row();
  const std::vector<int> rows = m_selectedRows;
  // Remembers whether a caller had already muted publishing. RowsLoaded gets here through
  // RebuildColumns with m_selecting set, and clearing it at the end would publish in the middle of
  // a load.
  const bool outer = !m_selecting;
  m_selecting = true;
  m_model->SetColumns(std::move(fields), std::move(names));
  if (!rows.empty()) m_selection->select(RowRanges(*m_model, rows), QItemSelectionModel::ClearAndSelect);
  // NoUpdate moves only the current row; another flag could alter the selection just restored.
  if (current >= 0) m_selection->setCurrentIndex(m_model->index(current, 0), QItemSelectionModel::NoUpdate);
  m_selecting = !outer;
}

// Drops what belongs to the old rows (dimming, tooltip, labels, detail texts, icon work) before
// the controller starts the load. m_load is stopped first and watches again only after that start.
// The new rows are selected later, in RowsLoaded.
void CCtlList::Reload(int count, const std::int64_t* ids, bool search) {
  m_dim.End();
  // Without ids the items selected now stay selected where the new rows
  // hold them (a search, a return that moves the view).
  if (count > 0 && ids) {
    m_keepSelected.assign(ids, ids + count);
    if (m_controller) m_controller->SetSelection(1, m_keepSelected.data(), count);
  }
  m_emptyButton->hide();
  HideTooltip();
  m_load.Stop();
  m_labels.clear();
  m_labelField = FieldId{};
  if (m_controller) m_controller->StopIconGeneration();
  if (CurrentView()) CurrentView()->scrollToTop();
  ClearDetailCache();
  if (m_controller) {
    if (search && m_searchPending)
      m_controller->Search(1, m_searchText.c_str());
    else
      m_controller->Load();
  }
  m_model->RowsChanged(0, m_model->rowCount() - 1);
  m_load.Watch();
  m_searchPending = false;
}

// The completed load's rows: the count, the empty state, the columns, the
// selection kept over the load (else the first row) and the labels.
void CCtlList::RowsLoaded(int count) {
  int notCurrent = 0;
  if (m_controller) m_controller->GetInfo(ILC_INFO_NOTCURRENT, &notCurrent);
  MarkNotCurrent(notCurrent != 0);
  if (notCurrent) {
    // A load that could not reach the library left the rows shown before,
    // with their pictures: they stay selected as they show (the item view
    // keeps its page until the library is back).
    m_model->RowsChanged(0, m_model->rowCount() - 1);
    BuildLabels();
    if (!m_keepSelected.empty()) {
      // Muted so that SelectItems does not publish as well; the one PublishSelection below serves
      // this path.
      m_selecting = true;
      SelectItems(m_keepSelected);
      m_selecting = false;
    }
    PublishSelection();  // the status bar with it
    return;
  }
  // The changed items' old icons are released only after a load that succeeded. The branch above
  // returns earlier, so after a failed load the pictures stay and m_changedPictures keeps its ids
  // for the next one.
  if (auto* theme = quor::Find<IKestruneTheme>(); theme && !m_changedPictures.empty())
    theme->ReleaseItemIcons(m_changedPictures.data(), static_cast<int>(m_changedPictures.size()));
  m_changedPictures.clear();
  ClearDetailCache();
  // From here to the reset below the row count, the columns and the selection all change. Muting
  // the whole stretch gives the controller and the panes one final selection instead of several
  // passing ones.
  m_selecting = true;
  m_model->SetRowCount(count);
  ShowEmptyState();
  // The columns come before the selection by ids, because rebuilding them resets the model and
  // with it what is selected.
  if (ViewMode() == 4) RebuildColumns();
  if (!m_keepSelected.empty()) SelectItems(m_keepSelected);
  // None of them among the rows: the first row, so that the page, the
  // highlight and the status bar show one item.
  if (!m_selection->hasSelection() && m_model->rowCount() > 0) {
    const QModelIndex first = m_model->index(0, 0);
    m_selection->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    CurrentView()->scrollTo(first);
  } else if (m_model->rowCount() == 0) {
    m_selection->clear();
  }
  m_selecting = false;
  BuildLabels();
  MeasureListTitles();
  if (count > 0) ReportFirstRowsPaint(this, CurrentView()->viewport());
  SendToFrame(WM_FRAME_HISTORYCHANGED);
  PublishSelection();  // the status bar with it
}

void CCtlList::MarkNotCurrent(bool notCurrent) {
  m_notCurrent->setVisible(notCurrent);
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(m_grid), static_cast<QAbstractItemView*>(m_rows),
                                  static_cast<QAbstractItemView*>(m_details)}) {
    // Only the text colour changes, so the list's own background stays. All three views are set,
    // so a mode switch during this state looks the same.
    QPalette palette = view->palette();
    palette.setColor(QPalette::Text, notCurrent ? palette.color(QPalette::Disabled, QPalette::Text)
                                                : QApplication::palette(view).color(QPalette::Text));
    view->setPalette(palette);
  }
}

void CCtlList::ItemsChanged(int count, const std::int64_t* ids) {
  m_dim.End();
  // With no rows shown there is nothing to update in place, so the change becomes a full load.
  if (m_model->rowCount() == 0) {
    Reload(0, nullptr, false);
    return;
  }
  const std::vector<std::int64_t> changed = count > 0 && ids ? std::vector<std::int64_t>(ids, ids + count)
                                                             : std::vector<std::int64_t>{};
  if (!changed.empty()) {
    // The changed items become the selection that the coming load restores. The controller gets
    // them before LoadSelection is called.
    m_keepSelected = changed;
    if (m_controller) m_controller->SetSelection(1, changed.data(), count);
  }
  m_labels.clear();
  m_labelField = FieldId{};
  HideTooltip();
  m_load.Stop();
  if (m_controller) {
    m_controller->StopIconGeneration();
    m_controller->LoadSelection();
  }
  m_model->RowsChanged(0, m_model->rowCount() - 1);
  m_load.Watch();
  m_changedPictures.insert(m_changedPictures.end(), changed.begin(), changed.end());
  ClearDetailCache();
  // The pane that organizes the library shows counts or tags that the change may have altered:
  // modes 0 and 1 refresh the tree, mode 2 the tag view, other modes neither.
  const int organize = Option(InfoIntOption::OrganizeMode);
  if (organize == 0 || organize == 1)
    SendToControl(CTLKIND_TREE, IDC_TREE, UWM_TREE_REFRESHCOUNTS);
  else if (organize == 2)
    SendToControl(CTLKIND_TAG, IDC_TAG, UWM_TAG_RELOAD);
}

// The rows of the ids, in any order (a sort reorders them), found in one
// walk over the display rows. The matches are one selection, published once,
// the last of them current and shown.
void CCtlList::SelectItems(const std::vector<std::int64_t>& ids) {
  // The rows of a load under way are not there to be found: the load's end
  // selects them (a change's reload, then its selection, come together).
  if (m_load.Loading() && !ids.empty()) {
    m_keepSelected = ids;
    return;
  }
  std::vector<std::int64_t> wanted = ids;
  // binary_search needs the ids sorted; this does not touch the row order. With ids 30 and 10
  // wanted and rows holding 10, 20, 30, the walk finds rows 0 and 2 and stops there, and row 2
  // becomes current.
  std::sort(wanted.begin(), wanted.end());
  std::vector<int> rows;
  for (int row = 0; row < m_model->rowCount() && rows.size() < wanted.size(); ++row) {
    std::int64_t id = 0;
    if (RecordId(m_model->RecordAt(row), &id) && std::binary_search(wanted.begin(), wanted.end(), id))
      rows.push_back(row);
  }
  const bool outer = !m_selecting;
  m_selecting = true;
  m_selection->clear();
  if (!rows.empty()) {
    m_selection->select(RowRanges(*m_model, rows), QItemSelectionModel::ClearAndSelect);
    m_selection->setCurrentIndex(m_model->index(rows.back(), 0), QItemSelectionModel::NoUpdate);
    CurrentView()->scrollTo(m_model->index(rows.back(), 0));
  }
  m_selecting = !outer;
  // A caller that muted publishing does its own at the end, so this publishes only when called
  // from outside such a stretch.
  if (outer) PublishSelection();
}

void CCtlList::SelectAll() {
  if (m_model->rowCount() == 0) return;
  m_selecting = true;
  // One range over all rows and columns is enough, whatever the count. The test for no rows comes
  // first because the last row's index would be -1.
  m_selection->select(QItemSelection(m_model->index(0, 0),
                                     m_model->index(m_model->rowCount() - 1, m_model->columnCount() - 1)),
                      QItemSelectionModel::ClearAndSelect);
  m_selecting = false;
  PublishSelection();
}

// Empties the list without publishing. m_keepSelected stays as it is, so a later load without ids
// can select the same items again.
void CCtlList::Clear() {
  m_load.Stop();
  if (m_controller) m_controller->StopIconGeneration();
  m_selecting = true;
  m_model->SetRowCount(0);
  m_selecting = false;
  if (m_controller) m_controller->AttachLibrary();
  SendToControl(CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE, UWM_PANE_REFRESH);
}

// A new sort order moves the rows: the selected items stay selected and
// shown at their new rows.
void CCtlList::UpdateColumns() {
  // The selection model holds row numbers, and after the sort those rows hold other items. The ids
  // are therefore put aside first, and SelectItems looks up their new rows.
  const std::vector<std::int64_t> selected = m_keepSelected;
  if (m_controller) m_controller->Sort();
  ClearDetailCache();
  BuildLabels();
  ShowSortColumn();
  m_model->RowsChanged(0, m_model->rowCount() - 1);
  if (!selected.empty()) SelectItems(selected);
}

// The details header marks the column the list is sorted by, and which way,
// as the sort menu and the header clicks set it.
void CCtlList::ShowSortColumn() {
  QHeaderView* header = m_details->header();
  const auto& columns = m_model->Columns();
  const auto found = std::find(columns.begin(), columns.end(), SortField());
  int descending = 0;
  if (m_controller) m_controller->GetInfo(ILC_INFO_SORTDIRECTION, &descending);
  header->setSortIndicatorShown(found != columns.end());
  // The indicator takes the logical section, which equals the model column, so columns the user
  // has moved do not matter. When the sort field is not among the columns the indicator is hidden.
  if (found != columns.end())
    header->setSortIndicator(static_cast<int>(found - columns.begin()),
                             descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// The details columns: the title is model column 0; the header shows the
// columns in the set's display order.
void CCtlList::RebuildColumns() {
  std::vector<int> ids, orders;
  int* fieldIds = nullptr;
  int* order = nullptr;
  int count = 0;
  if (m_controller && SUCCEEDED(m_controller->GetColumns(&fieldIds, &order, &count))) {
    if (fieldIds && order && count > 0) {
      ids.assign(fieldIds, fieldIds + count);
      orders.assign(order, order + count);
    }
    // The two arrays belong to this method once the call succeeds and are freed even when they
    // were not usable; CoTaskMemFree accepts null.
    CoTaskMemFree(fieldIds);
    CoTaskMemFree(order);
  }
  const std::vector<FieldId> display = ListColumnsInDisplayOrder(ids, orders);
  // The title is put first whatever its place on screen, because the other views show column 0. A
  // display order of A, title, B gives the model columns title, A, B.
  std::vector<FieldId> fields{KFIELD_TITLE};
  for (FieldId field : display)
    if (field != KFIELD_TITLE) fields.push_back(field);
  std::vector<QString> names;
  for (FieldId field : fields) {
    const char16_t* name = nullptr;
    names.push_back(m_fields && SUCCEEDED(m_fields->GetFieldName(field, 0, &name)) && name ? QString::fromUtf16(name)
                                                                                         : QString());
  }
  SetModelColumns(fields, names);
  QHeaderView* header = m_details->header();
  // Going left to right, each move leaves the places already filled alone, since the section
  // wanted still stands at or right of its position. For A, title, B the first pass moves A from 1
  // to 0, and the others then stand right.
  for (size_t position = 0; position < display.size(); ++position) {
    const auto logical = static_cast<int>(std::find(fields.begin(), fields.end(), display[position]) - fields.begin());
    header->moveSection(header->visualIndex(logical), static_cast<int>(position));
  }
  for (size_t column = 0; column < fields.size(); ++column) {
    if (fields[column] == KFIELD_RATING)
      header->resizeSection(static_cast<int>(column), kRatingColumnWidth);
    else
      header->setSectionResizeMode(static_cast<int>(column), QHeaderView::Interactive);
  }
  ShowSortColumn();
}

// Hands the selected ids, in display order, to the controller and tells the
// item view and the frame.
void CCtlList::PublishSelection() {
  std::vector<int> rows;
  for (const QItemSelectionRange& range : m_selection->selection())
    for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
  // The ranges come in the order in which they were selected and may overlap: 5 to 6 followed by 2
  // to 5 becomes 2, 3, 4, 5, 6, without a second 5.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<std::int64_t> ids;
  m_selectedRows.clear();
  for (int row : rows) {
    std::int64_t id = 0;
    // A row whose record gives no id is left out of both lists, so m_selectedRows and the
    // published ids stay in step, entry for entry.
    if (!RecordId(m_model->RecordAt(row), &id)) continue;
    m_selectedRows.push_back(row);
    ids.push_back(id);
  }
  if (m_controller) m_controller->SetSelection(1, ids.empty() ? nullptr : ids.data(), static_cast<int>(ids.size()));
  // What the user selected is what a load in progress keeps selected.
  m_keepSelected = ids;
  SendToControl(CTLKIND_HTML, IDC_HTML, UWM_HTML_REFRESH);
  SendToControl(CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE, UWM_PANE_REFRESH);  // the status bar's count
  SendToFrame(WM_FRAME_UPDATECOMMANDS);
}

void CCtlList::DoubleClicked(const QModelIndex& index) {
  std::int64_t id = 0;
  if (!RecordId(m_model->RecordAt(index.row()), &id)) return;
  // With behavior 1 the frame opens the item, and only in detail modes 0 and 2. Any other behavior
  // asks the item view for a window.
  if (Option(InfoIntOption::DoubleClickBehavior) == 1) {
    const int detail = Option(InfoIntOption::DetailMode);
    if (detail == 0 || detail == 2) SendToFrame(WM_COMMAND, ID_LIST_OPENITEM);
    return;
  }
  // The message carries the address of a local variable, so the receiver has to read the id before
  // the call returns.
  SendToControl(CTLKIND_HTML, IDC_HTML, UWM_HTML_OPENITEMWINDOW, 0, reinterpret_cast<LPARAM>(&id));
}

void CCtlList::ColumnClicked(int section) {
  const auto& columns = m_model->Columns();
  if (section < 0 || section >= static_cast<int>(columns.size()) || !m_fields) return;
  int index = -1;
  int command = 0;
  if (FAILED(m_fields->GetIndexOfFieldId(columns[static_cast<size_t>(section)], &index)) ||
      FAILED(m_fields->GetSortCommandByIndex(index, &command)))
    return;
  // A click on the column already sorted by turns the direction round; a click on another sends
  // that field's sort command to the frame. A field without an index or command is ignored.
  int current = -1;
  if (m_controller && SUCCEEDED(m_controller->GetInfo(ILC_INFO_SORTCOLUMN, &current)) && current == index)
    SendToControl(CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE, UWM_PANE_TOGGLESORTDIR);
  else
    SendToFrame(WM_COMMAND, static_cast<WPARAM>(command));
}

// Sees the events of all three views and of the details header, but onViewport holds only for the
// view now shown. Returning true ends an event here; after a break the view still gets it.
bool CCtlList::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = static_cast<QWidget*>(watched);
  QAbstractItemView* view = CurrentView();
  const bool onViewport = widget == view->viewport();
  switch (event->type()) {
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete)
        SendToFrame(WM_COMMAND, ID_LIST_DELETE);  // the view still handles the key
      break;
    case QEvent::FocusIn:
      if (widget == view) SendToControl(CTLKIND_TOOLBAR, IDC_TOOLBAR, UWM_TOOLBAR_UPDATEBUTTONS, 1);
      break;
    case QEvent::Paint:
      // Without rows the panel replaces the view's own painting, which would leave a bare
      // background.
      if (onViewport && m_model->rowCount() == 0) return PaintEmpty(widget);
      break;
    case QEvent::MouseButtonPress:
      // StartDrag needs the place of the press, not where the cursor is when the drag is
      // recognized, to find the grabbed cell and the hot spot.
      if (onViewport) m_pressPoint = static_cast<QMouseEvent*>(event)->position().toPoint();
      break;
    case QEvent::ToolTip:  // the hover: Qt's tooltip delay stands in for the hover time
      if (onViewport && TooltipsOn()) {
        HoverStep(static_cast<QHelpEvent*>(event)->pos());
        return true;
      }
      break;
    case QEvent::MouseMove:
      // Once the tooltip is up it follows the mouse from item to item without waiting for the
      // hover delay again.
      if (onViewport && TooltipsOn() && m_tooltip->isVisible())
        HoverStep(static_cast<QMouseEvent*>(event)->position().toPoint());
      break;
    case QEvent::Leave:
      if (onViewport) HideTooltip();
      break;
    case QEvent::Wheel: {
      const auto* wheel = static_cast<QWheelEvent*>(event);
      const int delta = wheel->angleDelta().y();
      if (onViewport && (wheel->modifiers() & Qt::ControlModifier) && delta != 0)
        return WheelZoom(delta > 0 ? 1 : -1);
      break;
    }
    case QEvent::ContextMenu: {
      const auto* menu = static_cast<QContextMenuEvent*>(event);
      if (widget == m_details->header()->viewport()) {
        ShowHeaderMenu(menu->globalPos());
        return true;
      }
      if (onViewport) {
        ShowItemMenu(view, menu->pos());
        return true;
      }
      break;
    }
    case QEvent::Resize:
      // A new width may change how many items stand on a shelf, which outdates the cached labels.
      if (onViewport && m_paint.mode == 3) BuildLabels();
      if (onViewport && m_paint.mode == 1) FitListColumns();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

bool CCtlList::TooltipsOn() const {
  return (m_paint.mode == 0 || m_paint.mode == 3) && Option(InfoIntOption::UseLVToolTips) != 0;
}

// Over a row the tooltip shows that item below its picture; elsewhere it hides.
void CCtlList::HoverStep(QPoint at) {
  QAbstractItemView* view = CurrentView();
  const QModelIndex index = view->indexAt(at);
  if (!index.isValid()) {
    HideTooltip();
    return;
  }
  if (!m_tooltip->isVisible()) m_tooltip->Forget();  // a hidden tooltip is built again
  m_tooltip->SetItem(index.row());
  const QRect cell = view->visualRect(index);
  // One pixel below the cell and centred on it: a cell centred at x = 200 and a tooltip 120 wide
  // put the tooltip's left edge at 140. The width is read after SetItem, which may change it.
  const QPoint anchor = view->viewport()->mapToGlobal(QPoint(cell.center().x(), cell.bottom() + 1));
  m_tooltip->move(anchor.x() - m_tooltip->width() / 2, anchor.y());
  m_tooltip->show();
}

void CCtlList::HideTooltip() {
  if (m_tooltip->isVisible()) m_tooltip->hide();
}

bool CCtlList::ShowsSearchResults() const {
  int searching = 0;
  return m_controller && SUCCEEDED(m_controller->GetInfo(ILC_INFO_SEARCHING, &searching)) && searching;
}

// A search that found nothing offers no items to add: it says so.
void CCtlList::ShowEmptyState() {
  m_emptyButton->setVisible(m_model->rowCount() == 0 && !ShowsSearchResults());
  if (m_emptyButton->isVisible()) m_emptyButton->raise();
}

// An empty list shows the panel in place of the view's own painting, and the
// button below it.
bool CCtlList::PaintEmpty(QWidget* viewport) {
  QPainter painter(viewport);
  painter.fillRect(viewport->rect(), kListBackground);
  const QString text = plat::ResText(Resources(), ShowsSearchResults() ? IDS_LIST_NOTHINGFOUND : IDS_LIST_EMPTY);
  const QRect panel = PaintEmptyPanel(painter, viewport->rect(), text, m_boldFont, m_textHeight);
  const QRect button = EmptyButtonRect(panel, m_textHeight);
  // The button is a child of the list, not of the viewport, so its place is translated between the
  // two; the "not current" bar above the stack can shift them against each other.
  m_emptyButton->setGeometry(QRect(viewport->mapTo(this, button.topLeft()), button.size()));
  return true;
}

void CCtlList::ShowAddItemsMenu() {
  std::unique_ptr<QMenu> menu = AddItemsMenu(Resources());
  if (!menu) return;
  const UINT chosen = plat::TrackPopupMenu(menu.get(), m_emptyButton->mapToGlobal(m_emptyButton->rect().bottomLeft()));
  // A result of 0 means that nothing was chosen. The command is posted, so it runs after this
  // method has returned and the menu object is gone.
  if (chosen && parentWidget()) PostMessageW(parentWidget(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
}

// The header's field menu; a chosen field goes to the frame.
void CCtlList::ShowHeaderMenu(QPoint global) {
  std::unique_ptr<QMenu> menu = ColumnHeaderMenu(Resources(), m_model->Columns());
  if (!menu) return;
  const UINT chosen = plat::TrackPopupMenu(menu.get(), global);
  HWND frame = nullptr;
  auto* frameObject = quor::Find<IKestruneFrame>();
  if (chosen && frameObject && SUCCEEDED(frameObject->GetWindowHandle(&frame)) && frame)
    PostMessageW(frame, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
}

// The context menu of a selected row, at the right edge of its picture a
// third down; a choice goes to the client window after the menu closed.
void CCtlList::ShowItemMenu(QAbstractItemView* view, QPoint at) {
  const QModelIndex index = view->indexAt(at);
  // No menu opens beside the items or on an unselected row, so its commands do not act on a
  // selection other than the one under the cursor.
  if (!index.isValid() || !m_selection->isRowSelected(index.row())) return;
  const bool readOnly = Option(InfoIntOption::ReadOnly) != 0;
  std::unique_ptr<QMenu> menu = ItemContextMenu(Resources(), readOnly);
  if (!menu) return;
  if (!readOnly) AddQuickEditBar(*menu, index.row());
  const QRect picture = view->visualRect(index.siblingAtColumn(0));
  // For a picture whose top is at 90 and whose height is 60, the menu opens at y = 110. Column 0
  // is asked for so that in details mode the place does not depend on the column clicked.
  const QPoint anchor = view->viewport()->mapToGlobal(QPoint(picture.right(), picture.top() + picture.height() / 3));
  const UINT chosen = plat::TrackPopupMenu(menu.get(), anchor);
  if (chosen && parentWidget()) PostMessageW(parentWidget(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
}

// The quick-edit bar above the menu's entries, loaded with the clicked row.
void CCtlList::AddQuickEditBar(QMenu& menu, int row) {
  auto* bar = new CQuickEditBar(m_paint.stars, Resources(), m_textHeight);
  const std::int64_t* ids = nullptr;
  int count = 0;
  if (m_controller) m_controller->GetSelection(1, &ids, &count);
  ShelfTemplate current;
  ReadShelfTemplate(Theme(), &current);
  bar->SetRecord(m_model->RecordAt(row), ids && count > 0 ? std::vector<std::int64_t>(ids, ids + count)
                                                           : std::vector<std::int64_t>{},
                 current.groups);
  // The bar holds a reference to the menu. That works because the menu owns the action and the
  // action owns the bar, so the bar cannot outlive it.
  bar->onDone = [&menu] { menu.close(); };
  bar->onCommand = [this](UINT command) {
    if (parentWidget()) SendMessageW(parentWidget(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
  };
  auto* action = new QWidgetAction(&menu);
  action->setDefaultWidget(bar);
  // Both insertions go in front of the old first entry, which gives bar, separator, entry. In an
  // empty menu the null makes them append.
  QAction* first = menu.actions().isEmpty() ? nullptr : menu.actions().front();
  menu.insertAction(first, action);
  menu.insertSeparator(first);
}

// A drag of the selected items; read-only libraries start none.
void CCtlList::StartDrag() {
  if (Option(InfoIntOption::ReadOnly) != 0 || m_selectedRows.empty()) return;
  QPoint hotSpot;
  // The picture is taken before the dragging flag is set, so it shows the items in their normal
  // look.
  const QPixmap picture = DragPicture(m_pressPoint, &hotSpot);
  m_paint.dragging = true;
  CurrentView()->viewport()->update();
  CtlDragData data;
  data.sourceKind = CTLDRAG_FROM_LIST;
  data.sourceWindow = IDC_LIST;
  // The source must be the list and not its inner view, because AcceptedCtlDrop compares it with
  // the pool's window for this kind and id. The call returns when the drag is over, so the flag
  // covers just its duration.
  StartCtlDrag(this, data, picture, hotSpot);
  m_paint.dragging = false;
  CurrentView()->viewport()->update();
}

QPixmap CCtlList::DragPicture(QPoint at, QPoint* hotSpot) {
  QAbstractItemView* view = CurrentView();
  QRect hot;
  for (size_t i = 0; i < m_selectedRows.size() && i < kMaxDragPictures && hot.isNull(); ++i) {
    const QRect rect = view->visualRect(m_model->index(m_selectedRows[i], 0));
    if (rect.contains(at)) hot = rect;
  }
  // The press may lie outside the first ten selected items; the first selected one then serves for
  // the hot spot.
  if (hot.isNull() && !m_selectedRows.empty()) hot = view->visualRect(m_model->index(m_selectedRows.front(), 0));
  *hotSpot = at - hot.topLeft();
  if (m_paint.mode != 3) return view->viewport()->grab(hot);
  // The shelf: up to ten thumbnails fanned out to the right, the first on top,
  // under the number of dragged items.
  const QSize cell = m_pictures.Cell().isNull() ? m_grid->CellSize() : m_pictures.Cell().size();
  const int n = static_cast<int>(std::min<size_t>(m_selectedRows.size(), kMaxDragPictures));
  const int widest = 5 * cell.width() / 3;
  // For a cell 96 wide, widest is 160 and step is 6. Three items make a picture of 96 + 12 = 108,
  // while ten or more get the full 160.
  const int step = (widest - cell.width()) / 10;
  QPixmap picture(n == kMaxDragPictures ? widest : cell.width() + step * (n - 1), cell.height());
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  IKestruneTheme* theme = Theme();
  // Painting goes from the last to the first, so the first item ends up on top at the left edge.
  for (int i = n - 1; i >= 0; --i) {
    const int icon = m_pictures.LookupIcon(theme, m_model->RecordAt(m_selectedRows[static_cast<size_t>(i)]));
    // An item without an icon uses icon 0, and when that gives no picture either, the blank cell
    // picture is drawn.
    const QPixmap thumbnail = CListPictures::IconPixmap(theme, std::max(icon, 0), cell);
    painter.drawPixmap(QRect(QPoint(step * i, 0), cell), thumbnail.isNull() ? m_pictures.Cell() : thumbnail);
  }
  // The number counts all the selected items, also those beyond the ten drawn.
  const QString text =
      plat::ResText(Resources(), IDS_LIST_DRAGCOUNT).replace(QStringLiteral("%d"), QString::number(m_selectedRows.size()));
  const RECT whole{0, 0, picture.width(), picture.height()};
  painter.setFont(m_boldFont);
  if (m_fx)
    m_fx->DrawHighlightedText(&painter, reinterpret_cast<const char16_t*>(text.utf16()), &whole, 160,
                              ColorRef(palette().color(QPalette::HighlightedText)), 0x101010,
                              ColorRef(palette().color(QPalette::Highlight)), 0x101010);
  return picture;
}

// The tip of the type-ahead search at the list's top left corner.
void CCtlList::ShowTypeAhead(const QString& typed) {
  m_typeTip->setText(plat::ResText(Resources(), IDS_LIST_TYPEAHEAD).replace(QStringLiteral("%s"), typed));
  // The tip is a window of its own, so it needs screen coordinates.
  m_typeTip->move(mapToGlobal(QPoint(0, 0)));
  m_typeTip->show();
  // Starting a running timer begins its interval anew, so the tip hides two seconds after the last
  // key and not after the first.
  m_tipHide.start();
}

QWidget* CListControl::CreateControlWindow(HWND parent, UINT, const ControlClass&) { return new CCtlList(parent); }

}  // namespace kestruneui
