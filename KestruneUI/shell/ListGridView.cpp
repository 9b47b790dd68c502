/*
 * Lays out, paints, hit-tests and selects equal cells by arithmetic on row numbers. CellRect
 * places a row in content coordinates; subtracting the scroll bar's value gives viewport
 * coordinates, and adding it to a mouse point, selection rectangle or dirty rectangle leads back.
 * Columns follows the viewport's width at each call, so a change of width or cell size moves the
 * cells and needs updateGeometries to fit the scroll range again. Painting hands each cell to the
 * item delegate with its rectangle and state.
 */
#include "ListGridView.h"

#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>

namespace kestruneui {

CListGridView::CListGridView(QWidget* parent) : QAbstractItemView(parent) {
  setSelectionMode(ExtendedSelection);
  setVerticalScrollMode(ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CListGridView::SetCellSize(QSize size) {
  // At least 1 by 1, because the cell's width and height are divisors throughout the view.
  m_cell = size.expandedTo(QSize(1, 1));
  updateGeometries();
  viewport()->update();
}

int CListGridView::RowCount() const { return model() ? model()->rowCount(rootIndex()) : 0; }

// A viewport narrower than one cell still gets one column, which keeps the divisions by the column
// count valid.
int CListGridView::Columns() const { return std::max(1, viewport()->width() / m_cell.width()); }

QRect CListGridView::CellRect(int row) const {
  const int columns = Columns();
  return QRect(QPoint((row % columns) * m_cell.width(), (row / columns) * m_cell.height()), m_cell);
}

// Rounds up to whole lines: 10 items in 4 columns give 13 / 4 = 3 lines, and no items give 3 / 4 =
// 0.
int CListGridView::ContentHeight() const { return (RowCount() + Columns() - 1) / Columns() * m_cell.height(); }

int CListGridView::verticalOffset() const { return verticalScrollBar()->value(); }

QRect CListGridView::visualRect(const QModelIndex& index) const {
  if (!index.isValid()) return {};
  return CellRect(index.row()).translated(0, -verticalOffset());
}

// The cell is measured in viewport coordinates, so each branch adds its distance to the current
// offset. A visible cell stays put under EnsureVisible, and an invalid index scrolls nothing.
void CListGridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  const QRect cell = visualRect(index);
  if (cell.isNull()) return;
  const int height = viewport()->height();
  if (hint == PositionAtTop || (hint == EnsureVisible && cell.top() < 0)) {
    verticalScrollBar()->setValue(verticalOffset() + cell.top());
  } else if (hint == PositionAtBottom || (hint == EnsureVisible && cell.bottom() >= height)) {
    // bottom() is the last pixel inside the cell, hence the 1. Unscrolled in a viewport 400 high,
    // a cell from 448 to 559 gives the offset 160 and then ends at pixel 399.
    verticalScrollBar()->setValue(verticalOffset() + cell.bottom() + 1 - height);
  } else if (hint == PositionAtCenter) {
    verticalScrollBar()->setValue(verticalOffset() + cell.center().y() - height / 2);
  }
}

QModelIndex CListGridView::indexAt(const QPoint& point) const {
  const QPoint content = point + QPoint(0, verticalOffset());
  // Integer division rounds towards zero, so without this test a point just left of or above the
  // content would hit the first column or line.
  if (content.x() < 0 || content.y() < 0) return {};
  const int column = content.x() / m_cell.width();
  // The strip right of the last column belongs to no item. With 4 columns of 96 in a width of 400,
  // x = 390 gives column 4, which would otherwise name the first item of the next line.
  if (column >= Columns()) return {};
  const int row = (content.y() / m_cell.height()) * Columns() + column;
  return row < RowCount() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

// Moves by row number alone, so left and right run on across line ends. Without a current item the
// move counts from row 0.
QModelIndex CListGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
  const int count = RowCount();
  if (count == 0) return {};
  const int columns = Columns();
  // A page is the number of whole lines that fit, at least one, times the columns: a height of 400
  // with cells of 112 gives 3 lines, 12 items in 4 columns.
  const int page = std::max(1, viewport()->height() / m_cell.height()) * columns;
  int row = currentIndex().isValid() ? currentIndex().row() : 0;
  switch (action) {
    case MoveLeft: case MovePrevious: row -= 1; break;
    case MoveRight: case MoveNext: row += 1; break;
    case MoveUp: row -= columns; break;
    case MoveDown: row += columns; break;
    case MovePageUp: row -= page; break;
    case MovePageDown: row += page; break;
    case MoveHome: row = 0; break;
    case MoveEnd: row = count - 1; break;
  }
  // A move past either end stops at the first or last item: with 10 items in 4 columns, down from
  // row 7 gives 11 and lands on 9.
  return model()->index(std::clamp(row, 0, count - 1), 0, rootIndex());
}

// Selects the block of cells the rectangle touches, as one range per line, because the columns of
// the grid are not columns of the model.
void CListGridView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) {
  const QRect content = rect.normalized().translated(0, verticalOffset());
  const int columns = Columns();
  const int count = RowCount();
  QItemSelection selection;
  const int firstLine = std::max(0, content.top() / m_cell.height());
  const int lastLine = std::max(0, content.bottom() / m_cell.height());
  const int firstColumn = std::clamp(content.left() / m_cell.width(), 0, columns - 1);
  const int lastColumn = std::clamp(content.right() / m_cell.width(), 0, columns - 1);
  for (int line = firstLine; line <= lastLine; ++line) {
    const int first = line * columns + firstColumn;
    const int last = std::min(line * columns + lastColumn, count - 1);
    if (first > last) break;
    selection.select(model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex()));
  }
  // Called with an empty selection too, so that flags which clear the old selection still take
  // effect.
  selectionModel()->select(selection, flags);
}

QRegion CListGridView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  const QRect visible = viewport()->rect();
  for (const QItemSelectionRange& range : selection) {
    for (int row = range.top(); row <= range.bottom(); ++row) {
      const QRect cell = visualRect(model()->index(row, 0, rootIndex()));
      // Cell tops never decrease with the row number, so the rest of this range lies below the
      // viewport as well.
      if (cell.top() > visible.bottom()) break;
      if (cell.intersects(visible)) region += cell;
    }
  }
  return region;
}

void CListGridView::updateGeometries() {
  verticalScrollBar()->setSingleStep(m_cell.height() / 4 + 1);
  verticalScrollBar()->setPageStep(viewport()->height());
  // The largest offset puts the last line at the viewport's bottom; content that fits leaves a
  // range of 0.
  verticalScrollBar()->setRange(0, std::max(0, ContentHeight() - viewport()->height()));
  QAbstractItemView::updateGeometries();
}

void CListGridView::resizeEvent(QResizeEvent* event) {
  QAbstractItemView::resizeEvent(event);
  updateGeometries();
}

// Only the cells that meet the dirty rectangle are asked for.
void CListGridView::paintEvent(QPaintEvent* event) {
  if (!model()) return;
  QPainter painter(viewport());
  // Painted before the cells so that they lie on top, and even when the model has no rows.
  if (m_background) m_background(painter, event->rect(), verticalOffset());
  const QRect dirty = event->rect().translated(0, verticalOffset());
  const int columns = Columns();
  const int count = RowCount();
  const int firstLine = std::max(0, dirty.top() / m_cell.height());
  const int lastLine = dirty.bottom() / m_cell.height();
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.decorationPosition = QStyleOptionViewItem::Top;
  option.displayAlignment = Qt::AlignHCenter | Qt::AlignBottom;
  option.features |= QStyleOptionViewItem::WrapText;
  for (int line = firstLine; line <= lastLine; ++line) {
    for (int column = 0; column < columns; ++column) {
      const int row = line * columns + column;
      if (row >= count) return;
      const QModelIndex index = model()->index(row, 0, rootIndex());
      option.rect = visualRect(index);
      // Set afresh for each cell, since one option serves them all and would carry over the
      // selection or focus of the cell before.
      option.state = QStyle::State_Enabled;
      if (selectionModel() && selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
      if (index == currentIndex() && hasFocus()) option.state |= QStyle::State_HasFocus;
      itemDelegateForIndex(index)->paint(&painter, option, index);
    }
  }
}

}  // namespace kestruneui
