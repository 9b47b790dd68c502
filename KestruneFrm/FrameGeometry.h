#pragma once
// The frame's layout as plain arithmetic: caption and band heights from the
// text height, the band's child rectangles, the frame rectangle and the
// caption buttons with their hover/press states.
#include <QPoint>
#include <QRect>

#include <array>

namespace kestrunefrm {

struct FrameMetrics {
  int textHeight = 0;      // h
  int extendedCaption = 0; // E = MulDiv(18, h, 8)
  int caption = 0;         // K: the system caption, at least E when the frame draws its own
  int band = 0;            // B = MulDiv(19, h, 8)
  int padding = 0;         // p = h * 5 / 15
  int leftMargin = 0;      // m: 0 with window-manager decorations, h / 2 otherwise
};
FrameMetrics ComputeMetrics(int textHeight, int systemCaption, bool composition);

constexpr int kSearchBandWidth = 250;
constexpr int kBandGap = 16;
constexpr int kNavButtonWidth = 30;
constexpr int kNavButtonHeight = 29;

// The band's children, relative to the band's top left corner.
struct BandLayout {
  QRect back, forward, search, location;
};
BandLayout LayoutBand(const FrameMetrics& metrics, int clientWidth, int lineHeight);

// The frame rectangle R of a window rectangle (Windows edges: right and
// bottom exclusive) with frame sizes fx, fy.
QRect FrameRect(const QRect& window, int frameX, int frameY);

enum CaptionButton { kCloseButton = 0, kMaximizeButton = 1, kMinimizeButton = 2 };
enum CaptionHit { kHitNone = 0, kHitClose, kHitMaximize, kHitMinimize };
enum ButtonState { kButtonNormal = 0, kButtonHot = 1, kButtonPressed = 2 };
using ButtonStates = std::array<int, 3>;

// The button's rectangle in the coordinates of R.
QRect CaptionButtonRect(CaptionButton button, const QRect& frame, int textHeight);
// New states for the pointer at `point`: pressed under a held left button,
// hot under the pointer, normal elsewhere. True when any state changed.
bool TrackCaptionButtons(ButtonStates& states, const QRect& frame, int textHeight, QPoint point, bool leftDown);
// Close before maximise before minimise, by the states.
CaptionHit HitFromStates(const ButtonStates& states);

}  // namespace kestrunefrm
