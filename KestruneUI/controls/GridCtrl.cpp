/*
 * Lays out, paints and steers the grid. The outer window draws the header and handles column
 * resizing and commands; the inner scroll area paints the rows and takes their keys and clicks.
 * Both compute positions from the same column widths, row height and scroll offsets, so
 * UpdateLayout has to follow a change of rows or widths. Selection changes go through SelectRow,
 * which lets the listener refuse and closes an open edit first. Keys and the context menu reach
 * row commands through WM_COMMAND, so both take the same path.
 */
#include "GridCtrl.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include "AlphaMemDC.h"
#include "platform/atlthrow.h"
#include "platform/ui/commands.h"
#include "platform/ui/dc.h"
#include "platform/ui/modal.h"

namespace kestruneui {
namespace {

constexpr int kNumberWidth = 32;
// Applies to resizing with the mouse; AddColumn takes the width it is given.
constexpr int kMinColumnWidth = 20;

COLORREF FromQColor(const QColor& c) {
  return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

// A header button: a gradient from the highlight to the face colour with a
// one-pixel raised (or sunken) frame.
void DrawHeaderButton(QPainter& p, const QRect& r, bool sunken, const QPalette& palette) {
  QLinearGradient gradient(r.topLeft(), r.bottomLeft());
  gradient.setColorAt(0, palette.color(QPalette::Light));
  gradient.setColorAt(1, palette.color(QPalette::Button));
  p.fillRect(r, gradient);
  // A sunken button is the same frame with the light and dark edges exchanged.
  const QColor topLeft = palette.color(sunken ? QPalette::Mid : QPalette::Light);
  const QColor bottomRight = palette.color(sunken ? QPalette::Light : QPalette::Mid);
  p.setPen(topLeft);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(bottomRight);
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}

QString ToQString(const std::u16string& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// Centres the line vertically by its height: a cell from 0 to 30 with a text height of 20 puts it
// at 5. Text that is too wide is shortened and then starts at the left, whatever the alignment, so
// its beginning stays readable.
void DrawCellText(HDC dc, const RECT& rect, const QString& text, int alignment, int textHeight) {
  SetBkMode(dc, TRANSPARENT);
  const int width = rect.right - rect.left;
  const int top = rect.top + (rect.bottom - rect.top) / 2 - textHeight / 2;
  RECT box{rect.left, top, rect.right, top + textHeight};
  QString shown = text;
  UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;
  SIZE size{};
  const auto measure = [&](const QString& s) {
    GetTextExtentPoint32W(dc, reinterpret_cast<const char16_t*>(s.utf16()), static_cast<int>(s.size()), &size);
    return size.cx;
  };
  if (measure(shown) > width) {
    QString cut = text;
    // Drops one character at a time and measures with the dots included: "Customer" is tried as
    // "Custome...", then "Custom...". It stops at three remaining characters even if they do not
    // fit.
    do {
      cut.chop(1);
      shown = cut + QStringLiteral("...");
    } while (cut.size() > 3 && measure(shown) > width);
  } else {
    format |= alignment == 1 ? DT_CENTER : alignment == 2 ? DT_RIGHT : DT_LEFT;
  }
  DrawTextW(dc, reinterpret_cast<const char16_t*>(shown.utf16()), static_cast<int>(shown.size()), &box, format);
}

// ---- outer window ---------------------------------------------------------

CGridCtrl::CGridCtrl(QWidget* parent, UINT ctrlId) : MessageWindow(parent), m_ctrlId(ctrlId) {
  setFocusPolicy(Qt::StrongFocus);
  // Moves are needed without a pressed button too, to show the resize cursor over a column edge.
  setMouseTracking(true);
  setAutoFillBackground(false);
  m_grid = new CGrid(this);
  // A child of the inner viewport, so the line lies over the rows while a column is being resized.
  m_resizeLine = new QWidget(m_grid->viewport());
  m_resizeLine->setAutoFillBackground(true);
  QPalette palette = m_resizeLine->palette();
  palette.setColor(QPalette::Window, Qt::black);
  m_resizeLine->setPalette(palette);
  m_resizeLine->hide();
  setFocusProxy(m_grid);
}

CGridCtrl::~CGridCtrl() = default;

// The grid owns the column. The returned pointer stays valid as more columns are added, because
// the vector holds pointers, and the caller can use it to add choices.
CGridCtrl::CColumn* CGridCtrl::AddColumn(std::u16string name, std::u16string caption, int width, int kind, VARTYPE valueType,
                                         int alignment) {
  m_grid->m_columns.push_back(std::make_unique<CColumn>(m_grid, std::move(name), std::move(caption), width, kind, valueType, alignment));
  UpdateLayout();
  update();
  CColumn* column = m_grid->m_columns.back().get();
  column->CreateCell();
  return column;
}

// Throws E_INVALIDARG through AtlThrow. Only rows are checked; callers must pass a valid column
// index themselves.
void CGridCtrl::CheckRow(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= m_grid->m_rows.size()) AtlThrow(E_INVALIDARG);
}

// Appends a row of empty values without telling the listener or selecting it. While redrawing is
// off the layout is left to the WM_SETREDRAW that turns it on again, which makes bulk filling
// cheap.
int CGridCtrl::AddRow() {
  m_grid->m_rows.push_back(std::make_unique<CRow>(m_grid, m_grid->m_columns.size()));
  if (m_redraw) UpdateLayout();
  return static_cast<int>(m_grid->m_rows.size()) - 1;
}

void CGridCtrl::DeleteRow(int row) {
  if (m_grid->m_listener != nullptr && !m_grid->m_listener->OnRowDeleting(m_ctrlId, row)) return;
  // A refused change of selection (or of the open edit) keeps the row.
  if (!m_grid->SelectRow(-1)) return;
  // Checked only now, so the index is judged against the rows as the listener's callbacks left
  // them. The selection is already -1 and cannot point past the shortened list.
  CheckRow(row);
  m_grid->m_rows.erase(m_grid->m_rows.begin() + row);
  UpdateLayout();
  m_grid->viewport()->update();
}

// The value is copied, so the caller still has to clear its own. Empty and null are both stored as
// null; anything else is first converted to the column's type in a separate copy, which leaves the
// caller's string untouched.
void CGridCtrl::SetItem(int row, int column, VARIANT value) {
  CheckRow(row);
  CColumn& col = *m_grid->m_columns[static_cast<std::size_t>(column)];
  VARIANT& cell = m_grid->m_rows[static_cast<std::size_t>(row)]->values[static_cast<std::size_t>(column)];
  if (value.vt == VT_EMPTY || value.vt == VT_NULL) {
    VariantClear(&cell);
    cell.vt = VT_NULL;
  } else {
    plat::VariantHolder converted;
    VariantCopy(&converted, &value);
    if (ChangeVariantType(converted, col.valueType)) VariantCopy(&cell, &converted);
    else VariantCopy(&cell, &col.currentValue);
  }
  // Widens the text box to the full cell: for a column at 32 that is 100 wide, CellRect spans 34
  // to 128 and the repainted area 32 to 131.
  if (m_redraw) m_grid->viewport()->update(m_grid->CellRect(row, column).adjusted(-2, -1, 3, 3));
}

void CGridCtrl::GetItem(VARIANT* out, int row, int column) {
  CheckRow(row);
  m_grid->m_rows[static_cast<std::size_t>(row)]->GetCell(out, column);
}

void CGridCtrl::GetRowData(VARIANT* out, int row) {
  CheckRow(row);
  VariantCopy(out, &m_grid->m_rows[static_cast<std::size_t>(row)]->rowData);
}

// Sets the scroll bars from the content and viewport sizes. A page is a number of whole rows: 100
// rows of 22 pixels in a view 500 high give a page of 22 rows or 484 pixels and a range of 0 to
// 1700.
void CGridCtrl::UpdateLayout() {
  const int h = m_grid->RowHeight();
  const int W = m_grid->ContentWidth();
  const int totalHeight = std::max(static_cast<int>(m_grid->m_rows.size()) * h, 1);
  const QSize client = m_grid->viewport()->size();
  QScrollBar* horizontal = m_grid->horizontalScrollBar();
  QScrollBar* vertical = m_grid->verticalScrollBar();
  // Before the viewport has a size, a tenth of the content serves as the page.
  const int pageWidth = client.width() > 0 ? std::min(W, client.width()) : std::max(W / 10, 1);
  const int wholeRows = h > 0 ? client.height() / h : 0;
  const int pageHeight = wholeRows > 0 ? std::min(wholeRows * h, totalHeight) : std::max(totalHeight / 10, 1);
  horizontal->setSingleStep(std::min(W, 100));
  horizontal->setPageStep(pageWidth);
  horizontal->setRange(0, std::max(0, W - client.width()));
  vertical->setSingleStep(std::min(totalHeight, h));
  vertical->setPageStep(pageHeight);
  vertical->setRange(0, std::max(0, totalHeight - client.height()));  // a view past the end comes back
}

// Scrolls no further than needed: a row above the view goes to its top, one below to its bottom.
// With rows of 20, a view of 100 and offset 0, row 7 starts at 140 and the offset becomes 60.
void CGridCtrl::EnsureRowVisible(int row) {
  const int h = m_grid->RowHeight();
  const int top = row * h;
  const int offset = m_grid->verticalScrollBar()->value();
  const int client = m_grid->viewport()->height();
  if (top < offset) m_grid->verticalScrollBar()->setValue(top);
  else if (top > offset + client - h) m_grid->verticalScrollBar()->setValue(top + h - client);
}

bool CGridCtrl::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  result = 0;
  if (message == WM_SETREDRAW) {
    m_redraw = wParam != 0;
    // Catches up on the layout that AddRow skipped in the meantime.
    if (m_redraw) UpdateLayout();
    return true;
  }
  if (message != WM_COMMAND) return false;
  switch (LOWORD(wParam)) {
    case ID_GRID_ADDROW: {
      const int row = AddRow();
      // The listener is told before the edit begins, so values it puts into the new row are the
      // ones loaded into the editors.
      if (m_grid->m_listener != nullptr) m_grid->m_listener->OnRowAdded(m_ctrlId, row);
      m_grid->SelectRow(row);
      EnsureRowVisible(row);
      m_grid->BeginEdit(-1, -1);
      return true;
    }
    case ID_GRID_EDITROW:
      m_grid->BeginEdit(-1, -1);
      return true;
    case ID_GRID_DELETEROW:
      if (m_grid->m_selected >= 0) DeleteRow(m_grid->m_selected);
      return true;
    default:
      return false;
  }
}

void CGridCtrl::resizeEvent(QResizeEvent*) {
  const int h = m_grid->RowHeight();
  // The header takes a strip one row high at the top; the inner window gets the rest.
  m_grid->setGeometry(0, h, width(), std::max(0, height() - h));
  UpdateLayout();
  update();
}

void CGridCtrl::focusInEvent(QFocusEvent*) { m_grid->setFocus(); }

void CGridCtrl::paintEvent(QPaintEvent*) {
  if (!m_redraw) return;
  const int h = m_grid->RowHeight();
  // The inner block ends the buffer's life before that of the painter it draws to.
  QPainter painter(this);
  {
    CAlphaMemDC buffer(&painter, RECT{0, 0, width(), h});
    QPainter& p = *buffer.dc();
    p.fillRect(QRect(0, 0, width(), h), palette().color(QPalette::Button));
    p.setFont(m_grid->m_boldFont);
    const int offset = m_grid->horizontalScrollBar()->value();
    if (m_grid->m_flags & GRID_ROWNUMBERS) DrawHeaderButton(p, QRect(-offset, 0, kNumberWidth, h), false, palette());
    SetTextColor(&p, FromQColor(palette().color(QPalette::ButtonText)));
    for (std::size_t c = 0; c < m_grid->m_columns.size(); ++c) {
      const CColumn& column = *m_grid->m_columns[c];
      // The header has no scroll bar of its own and shifts by the inner window's horizontal
      // offset.
      const int left = m_grid->ColumnLeft(static_cast<int>(c)) - offset;
      DrawHeaderButton(p, QRect(left, 0, column.width, h), false, palette());
      // Set again for each column, after DrawHeaderButton has left its edge colour in the
      // painter's pen.
      SetTextColor(&p, FromQColor(palette().color(QPalette::ButtonText)));
      DrawCellText(&p, RECT{left + 2, 1, left + column.width - 2, 1 + m_grid->m_textHeight}, ToQString(column.caption),
                   column.alignment, m_grid->m_textHeight);
    }
  }
}

// Takes an x in window coordinates and answers the column whose right edge is at most one pixel
// away, or -1. With an edge at content position 132, 131 to 133 hit it. When several edges are
// that close, the leftmost column is answered.
int CGridCtrl::EdgeAt(int x) const {
  const int content = x + m_grid->horizontalScrollBar()->value();
  for (std::size_t c = 0; c < m_grid->m_columns.size(); ++c) {
    const int right = m_grid->ColumnLeft(static_cast<int>(c)) + m_grid->m_columns[c]->width;
    if (std::abs(content - right) < 2) return static_cast<int>(c);
  }
  return -1;
}

void CGridCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (m_resizeColumn >= 0) {
    // During the drag only the line moves; the width is set once, on release. The line stops at
    // the minimum width.
    m_resizeLine->setGeometry(std::max(pos.x(), m_resizeOrigin + kMinColumnWidth), 0, 1, m_grid->viewport()->height());
    return;
  }
  const bool onEdge = pos.y() < m_grid->RowHeight() && EdgeAt(pos.x()) >= 0;
  setCursor(onEdge ? Qt::SizeHorCursor : Qt::ArrowCursor);
}

void CGridCtrl::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const int column = event->button() == Qt::LeftButton && pos.y() < m_grid->RowHeight() ? EdgeAt(pos.x()) : -1;
  if (column < 0) return;
  setCursor(Qt::SizeHorCursor);
  m_resizeColumn = column;
  // The column's left side in window coordinates; the new width on release is the distance from
  // here.
  m_resizeOrigin = m_grid->ColumnLeft(column) - m_grid->horizontalScrollBar()->value();
  m_resizeLine->setGeometry(pos.x(), 0, 1, m_grid->viewport()->height());
  m_resizeLine->show();
  // Without the grab, a release outside the window would be lost and the drag would not end.
  grabMouse();
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (m_resizeColumn < 0) return;
  setCursor(Qt::ArrowCursor);
  // Remembered because UpdateLayout may move the scroll position; it is put back at the end as far
  // as the new range allows.
  const QPoint offset = m_grid->Offset();
  // With the origin at 132, a release at 140 counts as 152 and gives the minimum width of 20.
  const int x = std::max(static_cast<int>(event->position().x()), m_resizeOrigin + kMinColumnWidth);
  m_grid->m_columns[static_cast<std::size_t>(m_resizeColumn)]->width = x - m_resizeOrigin;
  releaseMouse();
  m_resizeColumn = -1;
  m_resizeLine->hide();
  // An open edit goes on, so its editors follow the new widths. Their geometry is set directly,
  // because MoveEditor with `show` set would refill the drop-downs in the middle of the edit.
  if (m_grid->m_editing)
    for (std::size_t c = 0; c < m_grid->m_columns.size(); ++c)
      if (CCell* cell = m_grid->m_columns[c]->cell.get())
        if (cell->Editor() != nullptr) cell->Editor()->setGeometry(m_grid->CellRect(m_grid->m_selected, static_cast<int>(c)));
  update();
  m_grid->viewport()->update();
  UpdateLayout();
  m_grid->horizontalScrollBar()->setValue(offset.x());
  m_grid->verticalScrollBar()->setValue(offset.y());
}

void CGridCtrl::contextMenuEvent(QContextMenuEvent* event) {
  if (!(m_grid->m_flags & GRID_EDITROWS)) {
    // Without row editing there is no menu here, and the event goes on to the parent.
    event->ignore();
    return;
  }
  QMenu menu(this);
  const bool selected = m_grid->m_selected >= 0;
  const struct {
    WORD id;
    const char* text;
    bool enabled;
  } entries[] = {{ID_GRID_ADDROW, "Add Row\tIns", true},
                 {ID_GRID_DELETEROW, "Delete Row\tDel", selected},
                 {ID_GRID_EDITROW, "Edit Row\tEnter", selected}};
  for (const auto& entry : entries) {
    QAction* action = menu.addAction(QString::fromLatin1(entry.text));
    plat::SetCommandId(action, entry.id);
    action->setEnabled(entry.enabled);
  }
  // A menu opened by key has no useful mouse position and appears near the window's corner.
  const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(10, 10)) : event->globalPos();
  if (const UINT command = plat::TrackPopupMenu(&menu, at); command != 0)
    SendMessageW(this, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
}

// ---- inner window ---------------------------------------------------------

CGridCtrl::CGrid::CGrid(CGridCtrl* owner) : MessageWindow(owner), m_owner(owner) {
  GetMenuLogFont(&m_normalFont);
  m_boldFont = m_normalFont;
  m_boldFont.setWeight(QFont::Bold);
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QComboBox measure;  // rows are as high as a drop-down list in the normal font
  measure.setFont(m_normalFont);
  m_textHeight = measure.sizeHint().height();
}

// The columns' cells delete their editors, which are also children of the viewport, so this must
// happen before the base class deletes its child widgets.
CGridCtrl::CGrid::~CGrid() {
  m_rows.clear();
  m_columns.clear();
}

// At least 1, so that layout and painting do not work with a zero width.
int CGridCtrl::CGrid::ContentWidth() const {
  int width = NumberWidth();
  for (const auto& column : m_columns) width += column->width;
  return std::max(width, 1);
}

// In content coordinates, before scrolling. With a number column of 32 and widths of 100 and 80,
// column 1 starts at 132.
int CGridCtrl::CGrid::ColumnLeft(int column) const {
  int left = NumberWidth();
  for (int c = 0; c < column; ++c) left += m_columns[static_cast<std::size_t>(c)]->width;
  return left;
}

QPoint CGridCtrl::CGrid::Offset() const { return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()); }

// The box for a cell's text and its editor in viewport coordinates. It leaves out the margins and
// the cell's last pixel column, where the vertical grid line runs.
QRect CGridCtrl::CGrid::CellRect(int row, int column) const {
  const QPoint offset = Offset();
  const int left = ColumnLeft(column) + 2 - offset.x();
  const int right = ColumnLeft(column) + m_columns[static_cast<std::size_t>(column)]->width - 3 - offset.x();
  const int top = row * RowHeight() + 1 - offset.y();
  return QRect(QPoint(left, top), QPoint(right - 1, top + m_textHeight - 1));
}

// Answers false, with the selection unchanged, if the listener refuses the new row or the end of
// the open edit. A row out of range deselects. OnRowChanging hears the requested row, OnRowChanged
// the one really selected.
bool CGridCtrl::CGrid::SelectRow(int row) {
  if (m_listener != nullptr && !m_listener->OnRowChanging(m_owner->CtrlId(), row)) return false;
  // Must come before m_selected changes, since CommitEdit writes to the selected row.
  if (!EndEdit(false)) return false;
  m_selected = row >= 0 && static_cast<std::size_t>(row) < m_rows.size() ? row : -1;
  if (m_selected >= 0) m_owner->EnsureRowVisible(m_selected);
  viewport()->update();
  if (m_listener != nullptr) m_listener->OnRowChanged(m_owner->CtrlId(), m_selected);
  return true;
}

void CGridCtrl::CGrid::ScrollTo(int y) { verticalScrollBar()->setValue(y); }

void CGridCtrl::CGrid::keyPressEvent(QKeyEvent* event) {
  const int rows = static_cast<int>(m_rows.size());
  const int h = RowHeight();
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      BeginEdit(-1, -1);
      break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      const int page = verticalScrollBar()->pageStep();
      ScrollTo(verticalScrollBar()->value() + (event->key() == Qt::Key_PageUp ? -page : page));
      // The first row in view, even if cut off. At offset 1700 with rows of 22 this is row 77, and
      // SelectRow then scrolls back to 1694 to show it whole.
      const int top = verticalScrollBar()->value() / h;
      if (top < rows) SelectRow(top);
      break;
    }
    case Qt::Key_Home:
      ScrollTo(0);
      if (rows > 0) SelectRow(0);
      break;
    case Qt::Key_End:
      ScrollTo(verticalScrollBar()->maximum());
      if (rows > 0) SelectRow(rows - 1);
      break;
    case Qt::Key_Up:
      if (m_selected > 0) SelectRow(m_selected - 1);
      else if (m_selected < 0) SelectRow(rows - 1);
      break;
    case Qt::Key_Down:
      if (m_selected < rows - 1) SelectRow(m_selected + 1);
      break;
    case Qt::Key_Insert:
    case Qt::Key_Delete:
      // Sent to the outer window, so these keys do the same as the menu's commands.
      if (m_flags & GRID_EDITROWS)
        SendMessageW(m_owner, WM_COMMAND, MAKEWPARAM(event->key() == Qt::Key_Insert ? ID_GRID_ADDROW : ID_GRID_DELETEROW, 0), 0);
      break;
    default:
      // Keys not used here go on to the parent.
      event->ignore();
      return;
  }
  event->accept();
}

void CGridCtrl::CGrid::mousePressEvent(QMouseEvent* event) {
  // The right button selects too, so that the context menu's commands act on the row under the
  // mouse.
  if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
  const int row = (Offset().y() + static_cast<int>(event->position().y())) / RowHeight();
  const int target = row < static_cast<int>(m_rows.size()) ? row : -1;
  // A click on the selected row leaves an open edit and the focus alone; a click below the last
  // row deselects.
  if (target == m_selected) return;
  SelectRow(target);
  setFocus();
}

void CGridCtrl::CGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint content = event->position().toPoint() + Offset();
  int column = -1;
  for (std::size_t c = 0; c < m_columns.size(); ++c) {
    const int left = ColumnLeft(static_cast<int>(c));
    if (content.x() >= left && content.x() < left + m_columns[c]->width) column = static_cast<int>(c);
  }
  const int row = content.y() / RowHeight();
  // -1 for a click outside the rows or columns, which BeginEdit takes as the selected row and the
  // first column.
  BeginEdit(row < static_cast<int>(m_rows.size()) ? row : -1, column);
}

void CGridCtrl::CGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  m_owner->UpdateLayout();
}

void CGridCtrl::CGrid::scrollContentsBy(int, int) {
  // Rows are painted from the current offset, so the whole viewport is repainted and no pixels are
  // shifted.
  viewport()->update();
  m_owner->update();  // the header follows the horizontal offset
  if (m_editing) MoveEditors(false);
}

// Places the editors on the selected row, so m_selected must be valid. Columns of kind 0 have a
// cell but no editor, and their MoveEditor returns at once.
void CGridCtrl::CGrid::MoveEditors(bool show) {
  for (std::size_t c = 0; c < m_columns.size(); ++c)
    if (m_columns[c]->cell) m_columns[c]->cell->MoveEditor(CellRect(m_selected, static_cast<int>(c)), show);
}

bool CGridCtrl::CGrid::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Paint) {
    // Reported as handled, but nothing is drawn while redrawing is off.
    if (!m_owner->m_redraw) return true;
    QPainter painter(viewport());
    PaintRows(&painter, static_cast<QPaintEvent*>(event)->rect());
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

// Paint events are answered in viewportEvent, so nothing is left to do here.
void CGridCtrl::CGrid::paintEvent(QPaintEvent*) {}

// Paints the part of the rows that falls into `area`, given in viewport coordinates. After the
// translation everything is drawn in content coordinates. A non-negative onlyRow or onlyColumn
// limits the cells drawn, though background and grid lines are still painted.
void CGridCtrl::CGrid::PaintRows(HDC target, const QRect& area, int onlyRow, int onlyColumn) {
  const QPoint offset = Offset();
  const int h = RowHeight();
  const int L = NumberWidth();
  const int W = ContentWidth();
  const int rows = static_cast<int>(m_rows.size());
  const QPalette& pal = palette();
  CAlphaMemDC buffer(target, plat::ToRect(area));
  QPainter& p = *buffer.dc();
  p.translate(-offset);
  const QRect content = area.translated(offset);
  // Reaches at least to the viewport's far edges, so the space beside and below the cells is
  // cleared too.
  p.fillRect(QRect(0, 0, std::max(W, viewport()->width() + offset.x()), std::max(rows * h, viewport()->height() + offset.y())),
             pal.color(QPalette::Base));
  p.setFont(m_normalFont);
  // Visits only rows touching the area: with rows of 22 and content from 50 to 149 these are rows
  // 2 to 6.
  for (int r = std::max(0, content.top() / h); r < rows && r * h <= content.bottom(); ++r) {
    if (onlyRow >= 0 && r != onlyRow) continue;
    const bool selected = r == m_selected;
    if (L > 0) {
      DrawHeaderButton(p, QRect(0, r * h, kNumberWidth, h), selected, pal);
      SetTextColor(&p, FromQColor(pal.color(QPalette::Text)));
      DrawCellText(&p, RECT{4, r * h + 1, kNumberWidth - 4, r * h + 1 + m_textHeight}, QString::number(r + 1), 2, m_textHeight);
    }
    if (selected) p.fillRect(QRect(L, r * h, W - L, h), pal.color(QPalette::Highlight));
    const COLORREF text = FromQColor(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
      if (onlyColumn >= 0 && static_cast<int>(c) != onlyColumn) continue;
      const CColumn& column = *m_columns[c];
      const int left = ColumnLeft(static_cast<int>(c));
      // The listener's colours are not asked for in the selected row, so the highlight stays
      // visible.
      if (!selected && m_listener != nullptr) {
        const COLORREF back = m_listener->GetCellBackColor(m_owner->CtrlId(), r, column.name.c_str());
        if (back != GRID_NOCOLOR) FillSolidRect(&p, RECT{left, r * h, left + column.width, r * h + h}, back);
      }
      if (column.cell) {
        SetTextColor(&p, text);
        // The same box as CellRect, so an editor lies exactly over the text it replaces.
        const RECT cell{left + 2, r * h + 1, left + column.width - 3, r * h + 1 + m_textHeight};
        column.cell->DrawCell(&p, cell, m_rows[static_cast<std::size_t>(r)]->values[c]);
      }
    }
  }
  // Grid lines.
  const QColor shadow = pal.color(QPalette::Mid);
  // The lines come after the cells, whose backgrounds would otherwise cover them. Without the flag
  // only the right border of the last column is drawn.
  if (m_flags & GRID_VERTLINES) {
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
      const int x = ColumnLeft(static_cast<int>(c)) + m_columns[c]->width - 1;
      p.fillRect(QRect(x, 0, 1, std::max(rows * h, 1)), shadow);
    }
  } else {
    p.fillRect(QRect(W - 1, 0, 1, std::max(rows * h, 1)), shadow);
  }
  if (m_flags & GRID_HORZLINES) {
    // Each line takes the last pixel of its row and starts after the number column, whose buttons
    // have frames of their own.
    for (int r = 0; r < rows; ++r) p.fillRect(QRect(L, (r + 1) * h - 1, W - L, 1), pal.color(QPalette::Button));
  } else if (rows > 0) {
    p.fillRect(QRect(L, rows * h - 1, W - L, 1), shadow);
  }
}

}  // namespace kestruneui
