#pragma once
// Off-screen drawing blended back with one constant opacity, and a guard that
// gives a device context back its pen, brush and font.
#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>

#include "platform/geometry.h"
#include "platform/ui/handles.h"

namespace kestruneui {

// A buffer over `area` of the target, drawn into with the target's
// coordinates. It starts as a copy of what the target's image holds there
// (black where the target is no image), is opaque (pixel alpha plays no
// part) and is blended onto the target with `opacity` when destroyed: 255
// replaces the area exactly.
class CAlphaMemDC {
public:
  CAlphaMemDC(HDC target, const RECT& area);
  ~CAlphaMemDC();
  CAlphaMemDC(const CAlphaMemDC&) = delete;
  CAlphaMemDC& operator=(const CAlphaMemDC&) = delete;

  HDC dc() { return &m_painter; }
  operator HDC() { return &m_painter; }

  BYTE opacity = 255;

private:
  HDC m_target;
  QRect m_area;
  QImage m_image;
  QPainter m_painter;
};

// Records the pen, brush and font of a device context and selects them back
// on Restore() or at the end of the scope.
class CSavedDCObjects {
public:
  explicit CSavedDCObjects(HDC dc) : m_dc(dc), m_pen(dc->pen()), m_brush(dc->brush()), m_font(dc->font()) {}
  ~CSavedDCObjects() { Restore(); }
  CSavedDCObjects(const CSavedDCObjects&) = delete;
  CSavedDCObjects& operator=(const CSavedDCObjects&) = delete;
  void Restore() {
    m_dc->setPen(m_pen);
    m_dc->setBrush(m_brush);
    m_dc->setFont(m_font);
  }

private:
  HDC m_dc;
  QPen m_pen;
  QBrush m_brush;
  QFont m_font;
};

// The system's status-bar and menu fonts (the application fonts Qt uses for
// those widgets).
void GetStatusLogFont(QFont* out);
void GetMenuLogFont(QFont* out);

}  // namespace kestruneui
