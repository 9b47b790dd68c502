#include "FrameConversion.h"

#include <QImage>
#include <algorithm>

namespace quorms {

bool CopyBgrRows(const QImage& image, std::vector<BYTE>& buffer) {
  if (image.isNull()) return false;
  const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
  const std::size_t rowBytes = static_cast<std::size_t>(bgr.width()) * 3;
  buffer.resize(rowBytes * static_cast<std::size_t>(bgr.height()));
  // Qt pads each row to a multiple of four bytes; the frame has no padding.
  for (int y = 0; y < bgr.height(); ++y) std::copy_n(bgr.constScanLine(y), rowBytes, buffer.data() + rowBytes * y);
  return true;
}

}  // namespace quorms
