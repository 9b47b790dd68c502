/*
 * Lays items out in rows like words in a text, starting a new row when the next would not fit. One
 * routine does the arithmetic both for measuring the height a width needs and for placing the
 * items, so the two agree. Empty items, such as hidden widgets, take no room. Each placed item
 * gets its hinted width and the height of its row.
 */
#include "WrapLayout.h"

#include <QWidget>

#include <algorithm>

namespace kestruneui {

CWrapLayout::CWrapLayout(Qt::Alignment rowAlignment, QWidget* parent) : QLayout(parent), m_rowAlignment(rowAlignment) {}

CWrapLayout::~CWrapLayout() {
  // The layout owns its items; one removed by takeAt passes to the caller and is not deleted here.
  for (QLayoutItem* item : m_items) delete item;
}

void CWrapLayout::addItem(QLayoutItem* item) { m_items.push_back(item); }

int CWrapLayout::count() const { return static_cast<int>(m_items.size()); }

QLayoutItem* CWrapLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? m_items[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem* CWrapLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = m_items[static_cast<std::size_t>(index)];
  m_items.erase(m_items.begin() + index);
  return item;
}

Qt::Orientations CWrapLayout::expandingDirections() const { return {}; }

bool CWrapLayout::hasHeightForWidth() const { return true; }

// The height passed is 0 because the rows depend on the width alone.
int CWrapLayout::heightForWidth(int width) const { return Arrange(QRect(0, 0, width, 0), false); }

// At the least as wide as the widest widget: a row of one never cuts it.
QSize CWrapLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : m_items) size = size.expandedTo(item->minimumSize());
  const QMargins margins = contentsMargins();
  return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// Wished for: everything on one row.
QSize CWrapLayout::sizeHint() const {
  int width = 0, height = 0, shown = 0;
  for (const QLayoutItem* item : m_items) {
    if (item->isEmpty()) continue;
    width += item->sizeHint().width();
    height = std::max(height, item->sizeHint().height());
    ++shown;
  }
  const QMargins margins = contentsMargins();
  const int gap = spacing() >= 0 ? spacing() : 6;
  return QSize(width + std::max(0, shown - 1) * gap + margins.left() + margins.right(),
               height + margins.top() + margins.bottom());
}

void CWrapLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  Arrange(rect, true);
}

int CWrapLayout::Arrange(const QRect& rect, bool place) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  const int gap = spacing() >= 0 ? spacing() : 6;
  // Each row's items and width, then the rows placed one under the other.
  std::vector<std::vector<QLayoutItem*>> rows(1);
  int rowWidth = 0;
  for (QLayoutItem* item : m_items) {
    if (item->isEmpty()) continue;
    const int width = item->sizeHint().width();
    // An item too wide for the area still goes in as the first of its row. With an area of 100 and
    // a gap of 6, widths 40 and 50 take 96; a 30 would make 132, so it starts a new row.
    if (!rows.back().empty() && rowWidth + gap + width > area.width()) {
      rows.emplace_back();
      rowWidth = 0;
    }
    rowWidth += (rows.back().empty() ? 0 : gap) + width;
    rows.back().push_back(item);
  }
  // Starting one gap early cancels the gap added before the first row; with no rows the return
  // clamps the result to 0.
  int y = area.y() - gap;
  for (const auto& row : rows) {
    if (row.empty()) continue;
    int width = -gap, height = 0;
    for (const QLayoutItem* item : row) {
      width += gap + item->sizeHint().width();
      height = std::max(height, item->sizeHint().height());
    }
    y += gap;
    // QRect::right() is x + width - 1, hence the added 1.
    int x = m_rowAlignment & Qt::AlignRight ? area.right() + 1 - width : area.x();
    x = std::max(area.x(), x);
    for (QLayoutItem* item : row) {
      const int itemWidth = item->sizeHint().width();
      if (place) item->setGeometry(QRect(x, y, itemWidth, height));
      x += itemWidth + gap;
    }
    y += height;
  }
  const QMargins margins = contentsMargins();
  return std::max(0, y - area.y()) + margins.top() + margins.bottom();
}

}  // namespace kestruneui
