/*
 * Moves the shelf's zoom option and stretches what is already drawn to match. Wheel changes the
 * option and keeps the end timer running, Begin saves the scroll share, and Apply uses that share,
 * so it must run after Begin. The zooming flag in the shared paint state is set by Begin and
 * cleared by End.
 */
#include "ListZoom.h"

#include <QScrollBar>

#include <algorithm>

#include "IKestruneCtlPool.h"
#include "ListGridView.h"
#include "platform/muldiv.h"
#include "platform/ui/message.h"

namespace kestruneui {
namespace {

constexpr int kZoomEndMs = 800;

}  // namespace

CListZoom::CListZoom(QWidget* list, IKestruneInfo* info, ListPaintState& paint)
    : m_list(list), m_info(info), m_paint(paint) {
  m_end.setSingleShot(true);
  m_end.setInterval(kZoomEndMs);
  QObject::connect(&m_end, &QTimer::timeout, &m_end, [this] { SendMessageW(m_list, UWM_LIST_ZOOMEND, 0, 0); });
}

int* CListZoom::Cell() const {
  int* cell = nullptr;
  return m_info && SUCCEEDED(m_info->GetIntPtr(InfoIntOption::VSZoomPercentage, &cell)) ? cell : nullptr;
}

int CListZoom::Percent() const {
  const int* cell = Cell();
  const int zoom = cell ? *cell : 0;
  return zoom > 0 ? std::clamp(zoom, kShelfZoomMin, kShelfZoomMax) : 100;
}

void CListZoom::ImagesMade() { m_imagesZoom = Percent(); }

// With images made at 100 and the zoom now at 150, a length of 80 becomes 120.
int CListZoom::Stretched(int length) const { return MulDiv(length, Percent(), m_imagesZoom); }

bool CListZoom::Wheel(int steps) {
  // Restarted before any early return, so a step that is stopped at a limit still puts off the end
  // message.
  m_end.start();
  if (!m_paint.zooming) SendMessageW(m_list, UWM_LIST_ZOOMBEGIN, 0, 0);
  int* cell = Cell();
  if (!cell) return false;
  const int zoom = std::clamp(Percent() + steps, kShelfZoomMin, kShelfZoomMax);
  if (zoom == *cell) return false;
  *cell = zoom;
  return true;
}

void CListZoom::Begin(const CListGridView& grid) {
  // At position 300 of a height of 1200 the share is 2500; if Apply finds the height grown to
  // 1500, it scrolls to 375. The divisor is at least 1 for an empty grid.
  m_scrollRatio = MulDiv(grid.verticalScrollBar()->value(), 10000, std::max(1, grid.ContentHeight()));
  m_paint.zooming = true;
}

void CListZoom::Apply(CListGridView& grid, QSize cell, const ShelfTemplate& shelf) {
  m_paint.zoomedBox = QSize(Stretched(cell.width()), Stretched(cell.height()));
  const QSize spacing = ZoomedShelfSpacing(shelf, Percent());
  if (!spacing.isEmpty()) grid.SetCellSize(spacing);
  grid.verticalScrollBar()->setValue(MulDiv(grid.ContentHeight(), m_scrollRatio, 10000));
  grid.viewport()->update();
}

void CListZoom::End() {
  m_end.stop();
  m_paint.zooming = false;
}

}  // namespace kestruneui
