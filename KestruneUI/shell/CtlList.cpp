#include "CtlList.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "FirstPaintReport.h"
#include "IKestruneFrame.h"
#include "IKestruneTheme.h"
#include "ListColumns.h"
#include "ListGridView.h"
#include "platform/diag.h"
#include "platform/resource.h"
#include "platform/taskmem.h"

namespace kestruneui {
namespace {

constexpr int kAcquireMs = 100;
constexpr int kRefreshMs = 150;
constexpr int kDimStepMs = 20;
constexpr int kDimStep = 50;
constexpr int kDimmedAlpha = 25;
constexpr int kIconSize = 32;  // the system's icon size the thumbnail sizes derive from

QString ResourceString(UINT id) {
  HMODULE module = nullptr;
  const char16_t* text = nullptr;
  if (FAILED(QuorGetResource(&module))) return {};
  const int length = LoadStringW(module, id, reinterpret_cast<char16_t*>(&text), 0);
  return length > 0 ? QString::fromUtf16(text, length) : QString();
}

// The selection of the given display rows (ascending), contiguous rows as one range.
QItemSelection RowRanges(const QAbstractItemModel& model, const std::vector<int>& rows) {
  QItemSelection selection;
  const int lastColumn = std::max(0, model.columnCount() - 1);
  for (size_t i = 0; i < rows.size();) {
    size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    selection.append(QItemSelectionRange(model.index(rows[i], 0), model.index(rows[j], lastColumn)));
    i = j + 1;
  }
  return selection;
}

// Draws the rows of the thumbnail, row and shelf modes: the item's
// thumbnail, looked up for the rows being painted only, and its title.
class CListItemDelegate final : public QStyledItemDelegate {
public:
  explicit CListItemDelegate(CCtlList* list) : QStyledItemDelegate(list), m_list(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int mode = m_list->ViewMode();
    if (mode != 0 && mode != 2 && mode != 3) return QStyledItemDelegate::paint(painter, option, index);
    const bool selected = option.state & QStyle::State_Selected;
    const QRect cell = option.rect.adjusted(2, 2, -2, -2);
    const int box = mode == 2 ? cell.height() : std::min(cell.width(), mode == 0 ? cell.height() - 2 * 16 : cell.height());
    const QRect picture = mode == 2 ? QRect(cell.topLeft(), QSize(box, box))
                                    : QRect(cell.x() + (cell.width() - box) / 2, cell.y(), box, box);
    if (selected && mode != 3) painter->fillRect(option.rect, option.palette.highlight());
    QPixmap thumbnail = m_list->Thumbnail(index.row(), picture.size());
    if (thumbnail.isNull() && mode == 3) thumbnail = m_list->Pictures().Cell();
    if (!thumbnail.isNull()) {
      const QSize drawn = thumbnail.size().scaled(picture.size(), Qt::KeepAspectRatio);
      const QRect target(picture.x() + (picture.width() - drawn.width()) / 2,
                         picture.y() + (picture.height() - drawn.height()) / 2, drawn.width(), drawn.height());
      const bool dimmed = mode == 3 && !selected && m_list->DimAlpha() < 255;
      if (dimmed) painter->setOpacity(m_list->DimAlpha() / 255.0);
      painter->drawPixmap(target, thumbnail);
      if (dimmed) painter->setOpacity(1.0);
      if (selected && mode == 3) painter->fillRect(target, QColor(255, 255, 0, 80));
    }
    if (mode == 3) return;
    const QRect text = mode == 2 ? cell.adjusted(box + 6, 0, 0, 0) : QRect(cell.x(), picture.bottom() + 2, cell.width(), cell.bottom() - picture.bottom() - 2);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QString title = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width());
    painter->drawText(text, mode == 2 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignHCenter | Qt::AlignTop, title);
  }

private:
  CCtlList* m_list;
};

}  // namespace

CCtlList::CCtlList(QWidget* parent)
    : MessageWindow(parent),
      m_controller(quor::FindReference<IKestruneItemListController>(u"IKestruneItemListController")),
      m_info(quor::FindReference<IKestruneInfo>(u"IKestruneInfo")),
      m_fields(quor::CreateObject<IKestruneDataLayerInfo>(u"KestruneDL", u"IKestruneDataLayerInfo")) {
  m_model = new CListModel(m_controller, ResourceString(IDS_LIST_LOADING), this);
  m_selection = new QItemSelectionModel(m_model, this);
  m_stack = new QStackedWidget(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_stack);

  m_grid = new CListGridView(m_stack);
  m_rows = new QListView(m_stack);
  m_rows->setUniformItemSizes(true);
  m_rows->setLayoutMode(QListView::Batched);
  m_details = new QTreeView(m_stack);
  m_details->setUniformRowHeights(true);
  m_details->setRootIsDecorated(false);
  m_details->setItemsExpandable(false);
  m_details->setAllColumnsShowFocus(true);
  m_details->header()->setSectionsClickable(true);
  m_details->header()->setSortIndicatorShown(false);
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(m_grid), static_cast<QAbstractItemView*>(m_rows),
                                  static_cast<QAbstractItemView*>(m_details)}) {
    view->setModel(m_model);
    QItemSelectionModel* own = view->selectionModel();
    view->setSelectionModel(m_selection);
    delete own;
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setDragEnabled(false);  // the drag starts from the list's own handler
    view->setAcceptDrops(false);  // nothing may be dropped on the list
    view->installEventFilter(this);
    m_stack->addWidget(view);
    connect(view, &QAbstractItemView::doubleClicked, this, &CCtlList::DoubleClicked);
  }
  auto* delegate = new CListItemDelegate(this);
  m_grid->setItemDelegate(delegate);
  m_rows->setItemDelegate(delegate);
  m_grid->SetBackgroundPainter([this](QPainter& painter, const QRect& dirty, int sy) {
    if (ViewMode() == 3) m_pictures.PaintShelf(painter, dirty, 0, sy);
  });
  connect(m_details->header(), &QHeaderView::sectionClicked, this, &CCtlList::ColumnClicked);
  connect(m_selection, &QItemSelectionModel::selectionChanged, this, [this] {
    if (!m_selecting) PublishSelection();
  });
  m_acquire.setInterval(kAcquireMs);
  m_refresh.setInterval(kRefreshMs);
  connect(&m_acquire, &QTimer::timeout, this, &CCtlList::AcquireTick);
  connect(&m_refresh, &QTimer::timeout, this, &CCtlList::RefreshTick);
  m_dim.setInterval(kDimStepMs);
  connect(&m_dim, &QTimer::timeout, this, &CCtlList::DimTick);
}

CCtlList::~CCtlList() {
  if (m_controller) m_controller->StopLoad();
}

int CCtlList::Option(InfoIntOption id) const {
  int* cell = nullptr;
  return m_info && SUCCEEDED(m_info->GetIntPtr(id, &cell)) && cell ? *cell : 0;
}

int CCtlList::ViewMode() const { return std::clamp(Option(InfoIntOption::ViewType), 0, 4); }

QAbstractItemView* CCtlList::CurrentView() const {
  return static_cast<QAbstractItemView*>(m_stack->currentWidget());
}

void CCtlList::SendToFrame(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND frame = nullptr;
  auto* frameObject = quor::FindReference<IKestruneFrame>(u"IKestruneFrame");
  if (frameObject && SUCCEEDED(frameObject->GetWindowHandle(&frame)) && frame)
    SendMessageW(frame, message, wParam, lParam);
}

void CCtlList::SendToControl(CtlKind kind, UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
  if (auto* pool = quor::FindReference<IKestruneCtlPool>(u"IKestruneCtlPool"))
    pool->SendControlMessage(kind, id, message, wParam, lParam);
}

bool CCtlList::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  const auto* ids = reinterpret_cast<const std::int64_t*>(lParam);
  const int count = static_cast<int>(wParam);
  switch (message) {
    case UWM_LIST_INIT:
      if (m_controller) m_controller->AttachLibrary();
      return true;
    case UWM_LIST_SETVIEWMODE:
      SetViewMode(static_cast<int>(wParam));
      return true;
    case UWM_LIST_RELOAD:
      Reload(count, ids, false);
      return true;
    case UWM_LIST_SEARCH:
      m_searchText = lParam ? reinterpret_cast<const char16_t*>(lParam) : u"";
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
      if (m_controller) m_controller->AttachLibrary();
      if (wParam)
        Reload(0, nullptr, false);
      else
        Clear();
      return true;
    case UWM_LIST_CLEAR:
      Clear();
      return true;
    case UWM_LIST_DIMITEMS:
      StartDim(-kDimStep);
      return true;
    case UWM_LIST_UNDIMITEMS:
      StartDim(kDimStep);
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

void CCtlList::ThemeChanged() {
  plat::DebugPrint(u"CCtlList::OnKestruneThemeChange\n");
  m_pictures.ThemeChanged(quor::FindReference<IKestruneTheme>(u"IKestruneTheme"));
  if (ViewMode() == 3 && !m_pictures.Cell().isNull()) m_grid->SetCellSize(m_pictures.Cell().size() + QSize(8, 8));
  CurrentView()->viewport()->update();
}

QPixmap CCtlList::Thumbnail(int row, QSize size) {
  return m_pictures.Thumbnail(quor::FindReference<IKestruneTheme>(u"IKestruneTheme"), m_model->RecordAt(row), size);
}

void CCtlList::SetViewMode(int mode) {
  if (m_controller) m_controller->StopIconGeneration();
  if (mode != 0 && m_info) {
    int* cell = nullptr;
    if (SUCCEEDED(m_info->GetIntPtr(InfoIntOption::ViewType, &cell)) && cell) *cell = mode;
  }
  mode = ViewMode();
  switch (mode) {
    case 0:  // large thumbnails
      m_grid->SetCellSize(QSize(2 * kIconSize + 32, 2 * kIconSize + 3 * m_textHeight));
      m_stack->setCurrentWidget(m_grid);
      break;
    case 1:  // list: columns of small rows, top to bottom
      m_rows->setViewMode(QListView::ListMode);
      m_rows->setFlow(QListView::TopToBottom);
      m_rows->setWrapping(true);
      m_rows->setGridSize(QSize());
      m_stack->setCurrentWidget(m_rows);
      break;
    case 2:  // medium rows as wide as the list
      m_rows->setViewMode(QListView::ListMode);
      m_rows->setFlow(QListView::TopToBottom);
      m_rows->setWrapping(false);
      m_rows->setGridSize(QSize(0, 3 * kIconSize / 2 + 4));
      m_stack->setCurrentWidget(m_rows);
      break;
    case 3:  // virtual shelf
      m_grid->SetCellSize(QSize(2 * kIconSize + 40, 2 * kIconSize + 56));
      m_stack->setCurrentWidget(m_grid);
      break;
    default:  // details
      m_stack->setCurrentWidget(m_details);
      break;
  }
  if (mode == 0 || mode == 2 || mode == 3) ThemeChanged();
  if (mode == 4)
    RebuildColumns();
  else
    m_model->SetColumns({KFIELD_TITLE}, {QString()});
  m_model->RowsChanged(0, m_model->rowCount() - 1);
  update();
  SendToControl(CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE, UWM_PANE_REFRESH);
  if (mode == 0 || mode == 2 || mode == 3) {
    if (m_controller) m_controller->RestartIconGeneration();
    m_refresh.start();
  }
}

void CCtlList::StopTimers() {
  m_acquire.stop();
  m_refresh.stop();
}

void CCtlList::StartDim(int step) {
  m_dimStep = step;
  m_dim.start();
}

// Steps the alpha until it reaches the dimmed or the resting value.
void CCtlList::DimTick() {
  m_dimAlpha = std::clamp(m_dimAlpha + m_dimStep, kDimmedAlpha, 255);
  if (m_dimAlpha == kDimmedAlpha || m_dimAlpha == 255) m_dim.stop();
  CurrentView()->viewport()->update();
}

void CCtlList::EndDim() {
  m_dim.stop();
  m_dimAlpha = 255;
}

void CCtlList::Reload(int count, const std::int64_t* ids, bool search) {
  EndDim();
  m_keepSelected.clear();
  if (count > 0 && ids) {
    m_keepSelected.assign(ids, ids + count);
    if (m_controller) m_controller->SetSelection(1, m_keepSelected.data(), count);
  }
  StopTimers();
  if (m_controller) m_controller->StopIconGeneration();
  if (CurrentView()) CurrentView()->scrollToTop();
  if (m_controller) {
    if (search && m_searchPending)
      m_controller->Search(1, m_searchText.c_str());
    else
      m_controller->Load();
  }
  m_model->RowsChanged(0, m_model->rowCount() - 1);
  m_acquire.start();
  m_searchPending = false;
}

// Completes a load once the worker is idle.
void CCtlList::AcquireTick() {
  int bits = 0;
  if (m_controller) m_controller->GetBusyState(&bits, nullptr);
  plat::DebugPrint(u"Timer TIMERID_ACQUIRERECORDS. State: %#x , %#x\n", bits, 0);
  if (bits & ILC_BUSY_LOADING) return;
  m_acquire.stop();
  int count = -1;
  if (!m_controller || FAILED(m_controller->GetItemCount(&count))) count = -1;
  m_selecting = true;
  m_model->SetRowCount(count);
  if (ViewMode() == 4) RebuildColumns();
  if (!m_keepSelected.empty()) {
    SelectItems(m_keepSelected);
  } else if (m_model->rowCount() > 0) {
    const QModelIndex first = m_model->index(0, 0);
    m_selection->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    CurrentView()->scrollTo(first);
  } else {
    m_selection->clear();
  }
  m_selecting = false;
  if (count > 0) ReportFirstRowsPaint(this, CurrentView()->viewport());
  SendToFrame(WM_FRAME_HISTORYCHANGED);
  SendToControl(CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE, UWM_PANE_REFRESH);
  PublishSelection();
  if (m_controller) m_controller->RestartIconGeneration();
  m_refresh.start();
}

// Repaints while the icon worker makes thumbnails.
void CCtlList::RefreshTick() {
  int bits = 0;
  if (m_controller) m_controller->GetBusyState(&bits, nullptr);
  plat::DebugPrint(u"Timer TIMERID_REFRESHVSTHUMBNAIL. State: %#x , %#x\n", bits, 0);
  if (!(bits & ILC_BUSY_ICONS)) m_refresh.stop();
  CurrentView()->viewport()->update();
}

void CCtlList::ItemsChanged(int count, const std::int64_t* ids) {
  EndDim();
  if (m_model->rowCount() == 0) {
    Reload(0, nullptr, false);
    return;
  }
  const std::vector<std::int64_t> changed = count > 0 && ids ? std::vector<std::int64_t>(ids, ids + count)
                                                             : std::vector<std::int64_t>{};
  if (!changed.empty()) {
    m_keepSelected = changed;
    if (m_controller) m_controller->SetSelection(1, changed.data(), count);
  }
  StopTimers();
  if (m_controller) {
    m_controller->StopIconGeneration();
    m_controller->LoadSelection();
  }
  m_model->RowsChanged(0, m_model->rowCount() - 1);
  m_acquire.start();
  if (!changed.empty()) {
    if (auto* theme = quor::FindReference<IKestruneTheme>(u"IKestruneTheme"))
      theme->ReleaseItemIcons(changed.data(), count);
  }
  const int organize = Option(InfoIntOption::OrganizeMode);
  if (organize == 0 || organize == 1)
    SendToControl(CTLKIND_TREE, IDC_TREE, UWM_TREE_REFRESHCOUNTS);
  else if (organize == 2)
    SendToControl(CTLKIND_TAG, IDC_TAG, UWM_TAG_RELOAD);
}

// Walks the display rows once: an id that does not match at its turn is not
// looked for again, so the ids must come in display order. The matches are
// one selection, published once.
void CCtlList::SelectItems(const std::vector<std::int64_t>& ids) {
  std::vector<int> rows;
  size_t wanted = 0;
  for (int row = 0; row < m_model->rowCount() && wanted < ids.size(); ++row) {
    std::int64_t id = 0;
    if (RecordId(m_model->RecordAt(row), &id) && id == ids[wanted]) {
      rows.push_back(row);
      ++wanted;
    }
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
  if (outer) PublishSelection();
}

void CCtlList::SelectAll() {
  if (m_model->rowCount() == 0) return;
  m_selecting = true;
  m_selection->select(QItemSelection(m_model->index(0, 0),
                                     m_model->index(m_model->rowCount() - 1, m_model->columnCount() - 1)),
                      QItemSelectionModel::ClearAndSelect);
  m_selecting = false;
  PublishSelection();
}

void CCtlList::Clear() {
  StopTimers();
  if (m_controller) m_controller->StopIconGeneration();
  m_selecting = true;
  m_model->SetRowCount(0);
  m_selecting = false;
  if (m_controller) m_controller->AttachLibrary();
  SendToControl(CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE, UWM_PANE_REFRESH);
}

void CCtlList::UpdateColumns() {
  if (m_controller) m_controller->Sort();
  m_model->RowsChanged(0, m_model->rowCount() - 1);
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
    CoTaskMemFree(fieldIds);
    CoTaskMemFree(order);
  }
  const std::vector<FieldId> display = ListColumnsInDisplayOrder(ids, orders);
  std::vector<FieldId> fields{KFIELD_TITLE};
  for (FieldId field : display)
    if (field != KFIELD_TITLE) fields.push_back(field);
  std::vector<QString> names;
  for (FieldId field : fields) {
    const char16_t* name = nullptr;
    names.push_back(m_fields && SUCCEEDED(m_fields->GetFieldName(field, 0, &name)) && name ? QString::fromUtf16(name)
                                                                                         : QString());
  }
  m_model->SetColumns(fields, names);
  QHeaderView* header = m_details->header();
  for (size_t position = 0; position < display.size(); ++position) {
    const auto logical = static_cast<int>(std::find(fields.begin(), fields.end(), display[position]) - fields.begin());
    header->moveSection(header->visualIndex(logical), static_cast<int>(position));
  }
  for (size_t column = 0; column < fields.size(); ++column) {
    if (fields[column] == KFIELD_RATING)
      header->resizeSection(static_cast<int>(column), 92);
    else
      header->setSectionResizeMode(static_cast<int>(column), QHeaderView::Interactive);
  }
}

// Hands the selected ids, in display order, to the controller and tells the
// item view and the frame.
void CCtlList::PublishSelection() {
  std::vector<int> rows;
  for (const QItemSelectionRange& range : m_selection->selection())
    for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<std::int64_t> ids;
  m_selectedRows.clear();
  for (int row : rows) {
    std::int64_t id = 0;
    if (!RecordId(m_model->RecordAt(row), &id)) continue;
    m_selectedRows.push_back(row);
    ids.push_back(id);
  }
  if (m_controller) m_controller->SetSelection(1, ids.empty() ? nullptr : ids.data(), static_cast<int>(ids.size()));
  SendToControl(CTLKIND_HTML, IDC_HTML, UWM_HTML_REFRESH);
  SendToFrame(WM_FRAME_UPDATECOMMANDS);
}

void CCtlList::DoubleClicked(const QModelIndex& index) {
  std::int64_t id = 0;
  if (!RecordId(m_model->RecordAt(index.row()), &id)) return;
  if (Option(InfoIntOption::DoubleClickBehavior) == 1) {
    const int detail = Option(InfoIntOption::DetailMode);
    if (detail == 0 || detail == 2) SendToFrame(WM_COMMAND, ID_LIST_OPENITEM);
    return;
  }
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
  int current = -1;
  if (m_controller && SUCCEEDED(m_controller->GetInfo(ILC_INFO_SORTCOLUMN, &current)) && current == index)
    SendToControl(CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE, UWM_PANE_TOGGLESORTDIR);
  else
    SendToFrame(WM_COMMAND, static_cast<WPARAM>(command));
}

bool CCtlList::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete)
    SendToFrame(WM_COMMAND, ID_LIST_DELETE);  // the view still handles the key
  if (event->type() == QEvent::FocusIn) SendToControl(CTLKIND_TOOLBAR, IDC_TOOLBAR, UWM_TOOLBAR_UPDATEBUTTONS, 1);
  return QWidget::eventFilter(watched, event);
}

QWidget* CListControl::CreateControlWindow(HWND parent, UINT, const ControlClass&) { return new CCtlList(parent); }

}  // namespace kestruneui
