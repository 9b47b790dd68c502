/*
 * Turns text height and window size into the frame's pixel layout, holding no state of its own.
 * The metrics from ComputeMetrics feed LayoutBand; the rectangle from FrameRect is what the
 * caption buttons are placed in. TrackCaptionButtons writes pointer states into the caller's
 * array, and HitFromStates reads them back, so a hit is only as fresh as the last tracking call.
 */
#include "FrameGeometry.h"

#include <algorithm>

#include "platform/muldiv.h"

namespace kestrunefrm {

FrameMetrics ComputeMetrics(int textHeight, int systemCaption, bool composition) {
  FrameMetrics metrics;
  metrics.textHeight = textHeight;
  metrics.extendedCaption = MulDiv(18, textHeight, 8);
  metrics.caption = composition ? systemCaption : std::max(systemCaption, metrics.extendedCaption);
  metrics.band = MulDiv(19, textHeight, 8);
  // Integer division truncates here, while MulDiv rounds to nearest: a text height of 16 gives
  // padding 5, band 38.
  metrics.padding = textHeight * 5 / 15;
  metrics.leftMargin = composition ? 0 : textHeight / 2;
  return metrics;
}

BandLayout LayoutBand(const FrameMetrics& metrics, int clientWidth, int lineHeight) {
  const int h = metrics.textHeight;
  const int p = metrics.padding;
  const int m = metrics.leftMargin;
  const int bandY = (metrics.band - 2 * p - lineHeight) / 2;
  const int navY = (metrics.band - kNavButtonHeight) / 2;
  BandLayout layout;
  layout.back = QRect(m, navY, kNavButtonWidth, kNavButtonHeight);
  layout.forward = QRect(m + kNavButtonWidth, navY, kNavButtonWidth, kNavButtonHeight);
  const int searchWidth = kSearchBandWidth + h + kBandGap + 2 * p;
  layout.search = QRect(clientWidth - m - searchWidth, bandY, searchWidth, lineHeight + 2 * p);
  // The 60 is the width of both navigation buttons. The width leaves one padding before the search
  // band: with h 16, p 5, m 8 and a client width of 1000, location spans 73 to 695 and search
  // starts at 700.
  layout.location = QRect(m + p + 60, bandY, clientWidth - 2 * m - 4 * p - 60 - kBandGap - h - kSearchBandWidth,
                          lineHeight + 2 * p);
  return layout;
}

QRect FrameRect(const QRect& window, int frameX, int frameY) {
  // Windows edges: right = left + width.
  const int left = window.left() + frameX - 1;
  const int top = window.top() + frameY - 1;
  const int right = window.left() + window.width() + 2 - frameX;
  const int bottom = window.top() + window.height() + 2 - frameY;
  // QRect's two-point constructor takes inclusive corners, hence the minus 1.
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRect CaptionButtonRect(CaptionButton button, const QRect& frame, int textHeight) {
  const int right = frame.left() + frame.width() - textHeight;  // R.right - h
  const int top = frame.top() + 1;
  switch (button) {
    case kCloseButton:
      // The three buttons abut without overlapping, so one point hits at most one of them.
      return QRect(right - 43, top, 43, 18);
    case kMaximizeButton:
      return QRect(right - 68, top, 25, 18);
    case kMinimizeButton:
      return QRect(right - 95, top, 27, 18);
  }
  return {};
}

bool TrackCaptionButtons(ButtonStates& states, const QRect& frame, int textHeight, QPoint point, bool leftDown) {
  bool changed = false;
  // No early exit: the button the pointer left must fall back to normal in the same pass.
  for (int button = kCloseButton; button <= kMinimizeButton; ++button) {
    const bool inside = CaptionButtonRect(static_cast<CaptionButton>(button), frame, textHeight).contains(point);
    const int state = inside ? (leftDown ? kButtonPressed : kButtonHot) : kButtonNormal;
    changed = changed || states[button] != state;
    states[button] = state;
  }
  return changed;
}

CaptionHit HitFromStates(const ButtonStates& states) {
  if (states[kCloseButton] != 0) return kHitClose;
  if (states[kMaximizeButton] != 0) return kHitMaximize;
  if (states[kMinimizeButton] != 0) return kHitMinimize;
  return kHitNone;
}

}  // namespace kestrunefrm
