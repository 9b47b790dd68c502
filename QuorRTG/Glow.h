#pragma once
// The glow of an image: opaque pixels tinted 20/255 towards the colour,
// translucent ones turned into the colour with doubled opacity, so an icon's
// soft edge shines in it.
#include <QImage>

#include "platform/geometry.h"

namespace QuorRTG {

// One premultiplied pixel; the result is premultiplied too.
QRgb GlowPixel(QRgb pixel, COLORREF colour);
// A glowing copy of a 32-bit image with alpha.
QImage GlowImage(const QImage& image, COLORREF colour);

}  // namespace QuorRTG
