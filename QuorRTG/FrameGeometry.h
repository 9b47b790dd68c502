#pragma once
// The nine-slice geometry of a frame part, computed once when it is loaded.
#include <QRect>

#include <array>

#include "IFramePainter.h"
#include "platform/geometry.h"

namespace QuorRTG {

// The nine slices in the order they are painted.
enum Slice {
  kTopLeft, kTopRight, kBottomLeft, kBottomRight, kLeftEdge, kRightEdge, kTopEdge, kBottomEdge, kCentre,
  kSliceCount
};

struct FrameGeometry {
  int width = 0;
  int height = 0;
  int frameCount = 0;  // 0: loaded without a valid FRAMEINFO, cannot be painted
  int left = 0, right = 0, top = 0, bottom = 0;
  int flag = 0;
  // Inside the first frame; all empty when the margins do not fit.
  std::array<RECT, kSliceCount> source{};
};

FrameGeometry ComputeFrameGeometry(int width, int height, const FRAMEINFO* info);

// Where each slice goes when the part is painted into (x, y, width, height);
// a slice whose target is not positive in both directions draws nothing.
std::array<QRect, kSliceCount> SliceTargets(const FrameGeometry& geometry, int x, int y, int width, int height);

// The first row of frame `frame`.
int FrameTop(const FrameGeometry& geometry, int frame);

}  // namespace QuorRTG
