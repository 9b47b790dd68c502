/*
 * Cuts a frame into corners, edges and a centre so that it can be drawn at another size.
 * ComputeFrameGeometry checks the margins and fills the source rectangles for the topmost frame of
 * a vertical stack. SliceTargets places the same pieces in a target: corners keep their size, and
 * the rest stretches between them.
 */
#include "FrameGeometry.h"

#include <cstdint>

namespace QuorRTG {

FrameGeometry ComputeFrameGeometry(int width, int height, const FRAMEINFO* info) {
  FrameGeometry g;
  g.width = width;
  g.height = height;
  // A record with another field count, or without a frame, keeps only the size.
  if (!info || info->Count != 6 || info->FrameCount < 1) return g;
  g.left = info->Left;
  g.right = info->Right;
  g.top = info->Top;
  g.bottom = info->Bottom;
  g.frameCount = info->FrameCount;
  g.flag = info->Flag;

  const int w = width, fh = height / g.frameCount, l = g.left, r = g.right, t = g.top, b = g.bottom;
  // The strict comparison leaves the centre at least one pixel: at width 10, margins 4 and 5 fit
  // but 4 and 6 do not. The sums are 64-bit so that large margins cannot overflow.
  const bool fits = l >= 0 && r >= 0 && t >= 0 && b >= 0 && std::int64_t{l} + r < w && std::int64_t{t} + b < fh;
  if (!fits) return g;

  // A corner is a real rectangle only when both its margins are above 0;
  // otherwise it stays empty at its corner point and the edges reach the border.
  auto& s = g.source;
  s[kTopLeft] = (l > 0 && t > 0) ? RECT{0, 0, l, t} : RECT{0, 0, 0, 0};
  s[kTopRight] = (r > 0 && t > 0) ? RECT{w - r, 0, w, t} : RECT{w, 0, w, 0};
  s[kBottomLeft] = (l > 0 && b > 0) ? RECT{0, fh - b, l, fh} : RECT{0, fh, 0, fh};
  s[kBottomRight] = (r > 0 && b > 0) ? RECT{w - r, fh - b, w, fh} : RECT{w, fh, w, fh};
  // Edges run between the corners, which must be set first. With l = 4, t = 0, b = 5 and fh = 30
  // the left edge covers rows 0 to 24.
  s[kLeftEdge] = {0, s[kTopLeft].bottom, l, s[kBottomLeft].top};
  s[kTopEdge] = {s[kTopLeft].right, 0, s[kTopRight].left, t};
  s[kRightEdge] = {w - r, s[kTopRight].bottom, w, s[kBottomRight].top};
  s[kBottomEdge] = {s[kBottomLeft].right, fh - b, s[kBottomRight].left, fh};
  s[kCentre] = {l, t, w - r, fh - b};
  return g;
}

std::array<QRect, kSliceCount> SliceTargets(const FrameGeometry& g, int x, int y, int width, int height) {
  const int l = g.left, r = g.right, t = g.top, b = g.bottom;
  const int innerWidth = width - l - r, innerHeight = height - t - b;
  std::array<QRect, kSliceCount> targets;
  // Targets are position and size, whereas the source rectangles hold edges.
  targets[kTopLeft] = {x, y, l, t};
  targets[kTopRight] = {x + width - r, y, r, t};
  targets[kBottomLeft] = {x, y + height - b, l, b};
  targets[kBottomRight] = {x + width - r, y + height - b, r, b};
  targets[kLeftEdge] = {x, y + t, l, innerHeight};
  targets[kRightEdge] = {x + width - r, y + t, r, innerHeight};
  targets[kTopEdge] = {x + l, y, innerWidth, t};
  targets[kBottomEdge] = {x + l, y + height - b, innerWidth, b};
  targets[kCentre] = {x + l, y + t, innerWidth, innerHeight};
  return targets;
}

int FrameTop(const FrameGeometry& g, int frame) {
  // Multiplying first spreads the remainder: at height 101 with 3 frames, frame 2 starts at 202 /
  // 3 = 67, not at 2 * 33 = 66.
  return static_cast<int>(static_cast<std::int64_t>(g.height) * frame / g.frameCount);
}

}  // namespace QuorRTG
