/*
 * GlowPixel recolours the pixels one by one in a copy, so the source image stays as it was.
 */
#include "Glow.h"

namespace QuorRTG {

QRgb GlowPixel(QRgb pixel, COLORREF colour) {
  const int a = qAlpha(pixel);
  const int cr = GetRValue(colour), cg = GetGValue(colour), cb = GetBValue(colour);
  if (a == 255) {
    // The weights 235 and 20 add up to 255, so no channel can overflow.
    auto tint = [](int v, int c) { return v * 235 / 255 + c * 20 / 255; };
    return qRgba(tint(qRed(pixel), cr), tint(qGreen(pixel), cg), tint(qBlue(pixel), cb), 255);
  }
  // An alpha of 100 becomes 200; from 128 on, doubling would pass 255, so it is capped.
  const int a2 = a > 127 ? 255 : 2 * a;
  return qRgba(cr * a2 / 255, cg * a2 / 255, cb * a2 / 255, a2);
}

QImage GlowImage(const QImage& image, COLORREF colour) {
  QImage glow = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < glow.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(glow.scanLine(y));
    for (int x = 0; x < glow.width(); ++x) row[x] = GlowPixel(row[x], colour);
  }
  return glow;
}

}  // namespace QuorRTG
