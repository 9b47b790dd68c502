/*
 * The caption is shortened to the rectangle's width, measured with the painter's own font, and
 * drawn over a rounded box from ComputeHighlightBox. The box is filled and outlined first, then
 * the text is drawn twice: the shadow one pixel right and down, and the text colour over it. The
 * alpha is passed for fill and border but not for the two text colours.
 */
#include "FxPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "HighlightBox.h"
#include "platform/ui/gdi.h"

namespace QuorRTG {
namespace {

// The closed outline of four quarter arcs, clockwise from the left side.
QPainterPath BoxOutline(const HighlightBox& box) {
  QPainterPath path;
  path.arcMoveTo(box.arcs[0], 180);
  // Qt measures angles counter-clockwise from three o'clock, so 180 is the left side and a sweep
  // of -90 runs clockwise. Each arcTo also draws the straight side from the previous arc's end.
  path.arcTo(box.arcs[0], 180, -90);
  path.arcTo(box.arcs[1], 90, -90);
  path.arcTo(box.arcs[2], 0, -90);
  path.arcTo(box.arcs[3], 270, -90);
  path.closeSubpath();
  return path;
}

}  // namespace

HRESULT CFxPainter::DrawHighlightedText(HDC dc, const char16_t* text, const RECT* rect, BYTE alpha,
                                        COLORREF textColour, COLORREF shadowColour, COLORREF fillColour,
                                        COLORREF borderColour) {
  if (!dc || !text || !rect) return E_FAIL;
  const QFontMetrics metrics(dc->font(), dc->device());
  // The caption is fitted to the rectangle on a copy; the caller's text stays.
  const QString fitted =
      metrics.elidedText(QString::fromUtf16(text), Qt::ElideRight, std::max(0, rect->right - rect->left));
  const HighlightBox box = ComputeHighlightBox(*rect, metrics.horizontalAdvance(fitted), metrics.height());

  // Pen, brush and render hints change below; restore gives the caller's back.
  dc->save();
  dc->setRenderHint(QPainter::Antialiasing);
  dc->setRenderHint(QPainter::TextAntialiasing);
  dc->setBrush(plat::ToQColor(fillColour, alpha));
  dc->setPen(QPen(plat::ToQColor(borderColour, alpha), 1));
  dc->drawPath(BoxOutline(box));

  const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;
  dc->setPen(plat::ToQColor(shadowColour));
  dc->drawText(box.box.translated(1, 1), flags, fitted);
  dc->setPen(plat::ToQColor(textColour));
  dc->drawText(box.box, flags, fitted);
  dc->restore();
  return S_OK;
}

}  // namespace QuorRTG
