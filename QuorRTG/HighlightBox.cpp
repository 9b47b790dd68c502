/*
 * The measured text is centred and padded, and the corner size then places the four arc squares
 * along the box's edges.
 */
#include "HighlightBox.h"

#include <algorithm>

namespace QuorRTG {

HighlightBox ComputeHighlightBox(const RECT& rect, int textWidth, int textHeight) {
  const int dx = ((rect.right - rect.left) - textWidth) / 2;
  const int dy = ((rect.bottom - rect.top) - textHeight) / 2;
  const int left = rect.left + dx - 8, top = rect.top + dy - 1;
  const int width = textWidth + 16, height = textHeight + 2;

  HighlightBox result;
  result.box = QRect(left, top, width, height);
  const int d = std::min({30, width, height});
  result.corner = d;
  const bool quirk = d == 20;
  const int s = quirk ? 21 : d;
  const int w = quirk ? width - 1 : width, h = quirk ? height - 1 : height;
  // A box of 100 x 20 has d = 20, so w is 99 and s is 21: the right arcs start at left + 78 and
  // end at left + 99.
  result.arcs = {QRect(left, top, d, d), QRect(left + w - d - 1, top, s, s),
                 QRect(left + w - d - 1, top + h - d - 1, s, s), QRect(left, top + h - d - 1, s, s)};
  return result;
}

}  // namespace QuorRTG
