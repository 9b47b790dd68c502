#pragma once
// The rounded box behind a highlighted caption.
#include <QRect>

#include <array>

#include "platform/geometry.h"

namespace QuorRTG {

struct HighlightBox {
  QRect box;
  int corner = 0;  // d: the size of the top-left arc's square
  // Bounding squares of the arcs: top-left, top-right, bottom-right, bottom-left.
  std::array<QRect, 4> arcs;
};

// The text's measured rectangle (rect's top-left, textWidth x textHeight)
// centred in rect, grown by 8 pixels left and right and 1 at top and bottom.
// Corners are min(30, box width, box height); a corner of exactly 20 gives the
// other three arcs squares of 21 over a box one pixel narrower and lower,
// as the drawing has always done.
HighlightBox ComputeHighlightBox(const RECT& rect, int textWidth, int textHeight);

}  // namespace QuorRTG
