/*
 * Computes the client's view rectangles, splitter drags and pane animation from plain numbers,
 * with no state of its own. Widths are stored as shares and turned into pixels for the current
 * size; the drag functions do the reverse. Shares pass through ClampPaneWidths on the way in and,
 * after a drag, on the way out.
 */
#include "ClientLayout.h"

#include <algorithm>
#include <cstdlib>

#include "IKestruneTreeController.h"
#include "platform/muldiv.h"

namespace kestruneui {
namespace {

// The share below which a dragged left pane collapses completely.
constexpr int kCollapseBelow = 5000;
// The most the left and middle panes may take together by a drag.
constexpr int kMostForLeftAndMiddle = 95000;

QRect Span(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

}  // namespace

// The left share wins and the middle takes what remains: 70000 and 50000 become 70000 and 30000.
PaneWidths ClampPaneWidths(PaneWidths widths) {
  widths.left = std::clamp(widths.left, 0, kPaneWidthWhole);
  widths.middle = std::clamp(widths.middle, 0, kPaneWidthWhole - widths.left);
  return widths;
}

ClientLayout ComputeClientLayout(const ClientLayoutInput& in) {
  ClientLayout out;
  const int W = in.width, Y = in.height, T = in.top, H = in.bottomPaneHeight, S = in.splitter;
  const PaneWidths widths = ClampPaneWidths(in.paneWidths);
  const int inner = std::max(0, W - 2 * S);
  out.left = MulDiv(inner, widths.left, kPaneWidthWhole);
  out.middle = MulDiv(inner, widths.middle, kPaneWidthWhole);
  // The right pane takes the rest, so rounding loses no pixel. Width 1010 with splitters of 5
  // leaves 1000; shares 20000 and 30000 give 200, 300 and 500.
  out.right = inner - out.left - out.middle;
  const int L = out.left, M = out.middle, R = out.right;

  out.bottomPane = QRect(0, Y - H, W, H);
  out.splitter1 = Span(L, T, L + S, Y - H);
  out.splitter2 = Span(L + S + M, T, L + 2 * S + M, Y - H);
  // Leaves 8 pixels on each side and keeps 4:3: a left pane of 320 gives 304 x 228.
  out.previewWidth = L - 16;
  out.previewHeight = MulDiv(L - 16, 3, 4);

  int leftViewHeight = Y - H - T - in.treeToolbarHeight - 8;
  // The 16 are a gap of 8 above the preview and 8 below it.
  if (in.cameraOn) leftViewHeight -= out.previewHeight + 16;
  // The cast turns a negative view type into a large number, so only 0 to 2 get the gap above the
  // list.
  const bool listOffset = static_cast<unsigned>(in.viewType) <= 2;
  const int listTop = listOffset ? T + 8 : T;
  const int listHeight = listOffset ? Y - H - T - 8 : Y - H - T;
  // The content toolbar stands on the bottom pane's top edge at every height
  // of that pane, so an open import pane never covers it.
  const int rightHeight = Y - H - T - in.contentToolbarHeight;

  // Set before the early returns, so these two have their place in every state.
  out.itemExtra = QRect(L + 2 * S + M, T, R, rightHeight);
  out.copyMan = out.itemExtra;
  if (!in.libraryOpen) {
    out.html = QRect(0, T, W, Y - H - T);
    return out;  // every other view 0 x 0 at (0, 0)
  }
  out.tree = QRect(2, T + 8, L - 4, leftViewHeight);
  out.tag = out.tree;
  out.treeToolbar = QRect(0, Y - H - in.treeToolbarHeight, L + S, in.treeToolbarHeight);
  if (in.pageOnly) {
    // The page takes the list's and second splitter's room as well, up to the right edge.
    out.html = QRect(L + S, T, S + M + R, Y - H - T);
    return out;
  }
  out.list = QRect(L + S, listTop, M, listHeight);
  out.html = QRect(L + 2 * S + M, T, R, rightHeight);
  out.contentToolbar = QRect(L + S + M, Y - H - in.contentToolbarHeight, R + S, in.contentToolbarHeight);
  return out;
}

bool IsPageOnly(int organizeMode, int selectedNode, bool searchMode) {
  return organizeMode == 0 && !searchMode &&
         (selectedNode == 0 || selectedNode == NODE_PAGE_A || selectedNode == NODE_PAGE_B);
}

// Keeps the ratio of middle to right pane. From 20000 and 40000, a drag to x 400 of 1000 gives
// left 40000 and middle 40000 * 60000 / 80000 = 30000. At x 40 the share 4000 collapses the left
// pane and the middle becomes 50000.
PaneWidths DragLeftSplitter(int x, int width, int splitter, PaneWidths old) {
  old = ClampPaneWidths(old);
  const int inner = width - 2 * splitter;
  if (inner <= 0) return old;
  x = std::clamp(x, 0, inner);
  PaneWidths now;
  now.left = MulDiv(x, kPaneWidthWhole, inner);
  const int rightOfOld = kPaneWidthWhole - old.left;
  if (now.left < kCollapseBelow) {
    // The left pane collapses completely; the middle keeps its share of the rest.
    now.left = 0;
    now.middle = rightOfOld > 0 ? MulDiv(old.middle, kPaneWidthWhole, rightOfOld) : old.middle;
  } else {
    now.middle = rightOfOld > 0 ? MulDiv(old.middle, kPaneWidthWhole - now.left, rightOfOld) : 0;
  }
  return ClampPaneWidths(now);
}

PaneWidths DragRightSplitter(int x, int width, int splitter, PaneWidths old) {
  old = ClampPaneWidths(old);
  const int inner = width - 2 * splitter;
  if (inner <= 0) return old;
  x = std::clamp(x, 0, inner);
  const int left = MulDiv(inner, old.left, kPaneWidthWhole);
  // An x left of the middle pane gives a negative share, which the final clamp turns into 0.
  PaneWidths now{old.left, MulDiv(x - left - splitter, kPaneWidthWhole, inner)};
  // Past the limit the right pane closes completely.
  if (now.left + now.middle > kMostForLeftAndMiddle) now.middle = kPaneWidthWhole - now.left;
  return ClampPaneWidths(now);
}

int NextBottomPaneHeight(int current, int target) {
  // The last step lands on the target instead of passing it: 50, 65, 80, 95, 110, 125, 132.
  if (std::abs(target - current) <= kBottomPaneStep) return target;
  return current + (target > current ? kBottomPaneStep : -kBottomPaneStep);
}

}  // namespace kestruneui
