// The client's geometry: the pane layout for each state, the splitter drags
// with their clamping, and the bottom pane's animation steps.
#include <gtest/gtest.h>

#include <vector>

#include "shell/ClientLayout.h"
#include "IKestruneTreeController.h"

namespace kestruneui {
namespace {

// A 1000 x 700 client under a 40-pixel rebar, splitters 4 wide, toolbars 30
// high, widths 20000 / 50000: L = 198, M = 496, R = 298.
ClientLayoutInput OpenLibrary() {
  // Pane widths are shares of 100000 of what the two splitters leave, 1000 - 2 * 4 = 992 pixels.
  // 20000 gives 198.4 and so 198, 50000 gives 496, and the right pane takes the remaining 298.
  ClientLayoutInput in;
  in.width = 1000;
  in.height = 700;
  in.top = 40;
  in.bottomPaneHeight = 50;
  in.splitter = 4;
  in.paneWidths = {20000, 50000};
  in.viewType = 0;
  in.libraryOpen = true;
  in.treeToolbarHeight = 30;
  in.contentToolbarHeight = 30;
  return in;
}

TEST(ClientLayout, OpenLibraryPlacesThreePanesBetweenSplitters) {
  const ClientLayout out = ComputeClientLayout(OpenLibrary());
  EXPECT_EQ(out.left, 198);
  EXPECT_EQ(out.middle, 496);
  EXPECT_EQ(out.right, 298);
  // The band of panes runs from the rebar at 40 to the bottom pane at 650, hence 610 high. The
  // second splitter starts at 198 + 4 + 496 = 698.
  EXPECT_EQ(out.splitter1, QRect(198, 40, 4, 610));
  EXPECT_EQ(out.splitter2, QRect(698, 40, 4, 610));
  EXPECT_EQ(out.bottomPane, QRect(0, 650, 1000, 50));
  // The tree is inset by 2 at each side and 8 at the top, and ends 48 + 572 = 620 pixels down,
  // where its toolbar begins.
  EXPECT_EQ(out.tree, QRect(2, 48, 194, 700 - 50 - 40 - 30 - 8));
  EXPECT_EQ(out.tag, out.tree);
  EXPECT_EQ(out.treeToolbar, QRect(0, 620, 202, 30));
  EXPECT_EQ(out.list, QRect(202, 48, 496, 602)) << "view types 0-2 sit 8 pixels down";
  EXPECT_EQ(out.html, QRect(702, 40, 298, 610 - 30)) << "the content toolbar is taken off at H = 50";
  EXPECT_EQ(out.itemExtra, out.html);
  // This toolbar starts on the second splitter, not beside it, so its width is 4 + 298 = 302.
  EXPECT_EQ(out.contentToolbar, QRect(698, 700 - 50 - 30, 302, 30));
  EXPECT_EQ(out.previewWidth, 182);
  EXPECT_EQ(out.previewHeight, 137);  // 182 * 3 / 4 = 136.5, rounded up
}

TEST(ClientLayout, ListOffsetOnlyForViewTypesUpToTwo) {
  struct Case {
    int viewType;
    QRect list;
  } cases[] = {{0, {202, 48, 496, 602}}, {2, {202, 48, 496, 602}}, {3, {202, 40, 496, 610}},
               {4, {202, 40, 496, 610}}, {-1, {202, 40, 496, 610}}};  // unsigned test: -1 is large
  for (const Case& c : cases) {
    ClientLayoutInput in = OpenLibrary();
    in.viewType = c.viewType;
    EXPECT_EQ(ComputeClientLayout(in).list, c.list) << "view type " << c.viewType;
  }
}

TEST(ClientLayout, NoLibraryShowsOnlyTheStartPageAcrossTheWidth) {
  ClientLayoutInput in = OpenLibrary();
  in.libraryOpen = false;
  const ClientLayout out = ComputeClientLayout(in);
  EXPECT_EQ(out.html, QRect(0, 40, 1000, 610));
  for (const QRect& empty : {out.tree, out.tag, out.treeToolbar, out.list, out.contentToolbar})
    EXPECT_EQ(empty, QRect(0, 0, 0, 0));
}

TEST(ClientLayout, PageOnlyGivesTheMiddleAndRightToThePage) {
  ClientLayoutInput in = OpenLibrary();
  in.pageOnly = true;
  const ClientLayout out = ComputeClientLayout(in);
  // The page takes over the second splitter's 4 pixels too, so it is 798 wide from x = 202.
  EXPECT_EQ(out.html, QRect(202, 40, 4 + 496 + 298, 610));
  EXPECT_EQ(out.list, QRect());
  EXPECT_EQ(out.contentToolbar, QRect());
  EXPECT_EQ(out.tree, QRect(2, 48, 194, 572)) << "the left pane stays";
}

TEST(ClientLayout, PageOnlyStateByModeNodeAndSearch) {
  for (int node : {0, NODE_PAGE_A, NODE_PAGE_B}) {
    EXPECT_TRUE(IsPageOnly(0, node, false)) << node;
    EXPECT_FALSE(IsPageOnly(0, node, true)) << "a search shows the list again";
    EXPECT_FALSE(IsPageOnly(1, node, false));
    EXPECT_FALSE(IsPageOnly(2, node, false));
  }
  EXPECT_FALSE(IsPageOnly(0, 17, false));
}

TEST(ClientLayout, ContentToolbarStandsOnTheBottomPaneAtEveryHeight) {
  for (int height : {50, 51, 132}) {
    ClientLayoutInput in = OpenLibrary();
    in.bottomPaneHeight = height;
    const ClientLayout out = ComputeClientLayout(in);
    // QRect::bottom() is the last row inside the rectangle, so the rectangle below it starts at
    // bottom() + 1.
    EXPECT_EQ(out.contentToolbar.bottom() + 1, out.bottomPane.top()) << "pane height " << height;
    EXPECT_EQ(out.html.bottom() + 1, out.contentToolbar.top()) << "pane height " << height;
    EXPECT_EQ(out.itemExtra, out.html);
  }
}

TEST(ClientLayout, CameraPreviewShortensTheLeftView) {
  ClientLayoutInput in = OpenLibrary();
  in.cameraOn = true;
  const ClientLayout out = ComputeClientLayout(in);
  EXPECT_EQ(out.tree.height(), 572 - (137 + 16));
}

TEST(ClientLayout, StoredWidthsOutOfRangeGiveSaneWidths) {
  struct Case {
    PaneWidths stored, clamped;
  } cases[] = {{{100000, 55000}, {100000, 0}}, {{-500, -7}, {0, 0}}, {{60000, 60000}, {60000, 40000}},
               {{18000, 55000}, {18000, 55000}}};
  for (const Case& c : cases) {
    // The left share is limited first and the middle gets at most the rest: 60000 and 60000 become
    // 60000 and 40000.
    EXPECT_EQ(ClampPaneWidths(c.stored), c.clamped);
    ClientLayoutInput in = OpenLibrary();
    in.paneWidths = c.stored;
    const ClientLayout out = ComputeClientLayout(in);
    EXPECT_GE(out.left, 0);
    EXPECT_GE(out.middle, 0);
    EXPECT_GE(out.right, 0);
    // The right pane absorbs the rounding, so the three widths add up to the 992 pixels exactly.
    EXPECT_EQ(out.left + out.middle + out.right, 992);
  }
}

TEST(ClientLayout, LeftSplitterDrag) {
  // Width 1000, splitters 4: 992 pixels share the panes.
  EXPECT_EQ(DragLeftSplitter(248, 1000, 4, {20000, 50000}), (PaneWidths{25000, 46875}))
      << "the middle keeps its share of what lies right of the left pane";
  EXPECT_EQ(DragLeftSplitter(40, 1000, 4, {20000, 50000}), (PaneWidths{0, 62500}))
      << "below 5000 the left pane collapses to exactly 0 and the middle grows";
  EXPECT_EQ(DragLeftSplitter(-300, 1000, 4, {20000, 50000}), (PaneWidths{0, 62500})) << "x left of the client";
  EXPECT_EQ(DragLeftSplitter(5000, 1000, 4, {20000, 50000}), (PaneWidths{100000, 0})) << "x right of the client";
  // A left pane of 100000 leaves a rest of 0 from which to work out the middle's share, so the
  // middle stays 0.
  EXPECT_EQ(DragLeftSplitter(496, 1000, 4, {100000, 0}), (PaneWidths{50000, 0})) << "no division by zero";
  EXPECT_EQ(DragLeftSplitter(10, 1000, 4, {100000, 0}), (PaneWidths{0, 0}));
  // Two splitters need 8 pixels and the client has 6, so there is no width to turn x into a share
  // of.
  EXPECT_EQ(DragLeftSplitter(10, 6, 4, {20000, 50000}), (PaneWidths{20000, 50000})) << "no room: unchanged";
}

TEST(ClientLayout, RightSplitterDrag) {
  // L = 198 with 20000.
  EXPECT_EQ(DragRightSplitter(698, 1000, 4, {20000, 50000}), (PaneWidths{20000, 50000}));
  // 980 - 198 - 4 = 778 pixels is about 78427, and with 20000 that passes 95000, so the middle
  // gets the full 80000 and the right pane closes.
  EXPECT_EQ(DragRightSplitter(980, 1000, 4, {20000, 50000}), (PaneWidths{20000, 80000}))
      << "a sum above 95000 gives the middle the rest";
  EXPECT_EQ(DragRightSplitter(100, 1000, 4, {20000, 50000}), (PaneWidths{20000, 0})) << "x left of the left pane";
  EXPECT_EQ(DragRightSplitter(99999, 1000, 4, {20000, 50000}), (PaneWidths{20000, 80000}));
  EXPECT_EQ(DragRightSplitter(500, 1000, 4, {100000, 100000}), (PaneWidths{100000, 0}));
}

TEST(ClientLayout, BottomPaneAnimationSteps) {
  std::vector<int> up;
  // The loop ends only on the exact target, so the last step has to be clamped: 125 + 15 would be
  // 140, and 132 is returned.
  for (int h = 50; h != 132;) up.push_back(h = NextBottomPaneHeight(h, 132));
  EXPECT_EQ(up, (std::vector<int>{65, 80, 95, 110, 125, 132}));
  std::vector<int> down;
  for (int h = 132; h != 50;) down.push_back(h = NextBottomPaneHeight(h, 50));
  EXPECT_EQ(down, (std::vector<int>{117, 102, 87, 72, 57, 50}));
  EXPECT_EQ(NextBottomPaneHeight(50, 50), 50);
}

}  // namespace
}  // namespace kestruneui
