/*
 * Collects drawing in an RGB32 image and blends it back in the destructor, so the target must
 * outlive the buffer and `opacity` may change until then.
 */
#include "AlphaMemDC.h"

#include <QApplication>
#include <QPixmap>

#include "platform/ui/dc.h"

namespace kestruneui {

// An empty area still gets a 1 by 1 image, because QPainter cannot begin on a null one.
CAlphaMemDC::CAlphaMemDC(HDC target, const RECT& area)
    : m_target(target), m_area(plat::ToQRect(area)),
      m_image(std::max(1, m_area.width()), std::max(1, m_area.height()), QImage::Format_RGB32) {
  m_image.fill(Qt::black);
  // Start from what lies under the area, where the target's pixels can be read.
  const QRect onDevice = target->transform().mapRect(m_area);
  // Under a scaling transform the device area differs in size: at scale 1.5, an area 100 wide
  // copies 150 pixels, scaled back to 100.
  if (auto* image = dynamic_cast<QImage*>(target->device()))
    m_image = image->copy(onDevice).convertToFormat(QImage::Format_RGB32).scaled(m_image.size());
  else if (auto* pixmap = dynamic_cast<QPixmap*>(target->device()))
    m_image = pixmap->copy(onDevice).toImage().convertToFormat(QImage::Format_RGB32).scaled(m_image.size());
  m_painter.begin(&m_image);
  m_painter.setFont(target->font());
  m_painter.setPen(target->pen());
  m_painter.setBrush(target->brush());
  m_painter.translate(-m_area.topLeft());
}

CAlphaMemDC::~CAlphaMemDC() {
  // Painting has to end before the image is read.
  m_painter.end();
  m_target->save();
  m_target->setOpacity(opacity / 255.0);
  m_target->drawImage(m_area.topLeft(), m_image, QRect(QPoint(0, 0), m_area.size()));
  m_target->restore();
}

void GetStatusLogFont(QFont* out) { *out = QApplication::font("QStatusBar"); }

void GetMenuLogFont(QFont* out) { *out = QApplication::font("QMenu"); }

}  // namespace kestruneui
