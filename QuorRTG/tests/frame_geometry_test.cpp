/*
 * Source slices are compared with rectangles worked out by hand, for margins that fit, margins
 * that do not and records that are invalid. A second test checks the row at which a frame begins
 * and where the slices land in a larger and in a too small target. The cases share no state, so a
 * new one can be added to the table alone.
 */
#include <gtest/gtest.h>

#include "FrameGeometry.h"

namespace QuorRTG {
namespace {

// In info the values stand in the order field count, left, right, top, bottom and frame count,
// followed by a last field whose result is not checked here.
struct GeometryCase {
  const char* what;
  int width, height;
  // When false, a null pointer is passed and info is ignored.
  bool hasInfo;
  FRAMEINFO info;
  // Margins that do not fit still keep their frame count; an invalid record gives 0.
  int frameCount;
  // TL, TR, BL, BR, left, right, top, bottom edges, centre
  std::array<RECT, kSliceCount> source;
};

// Rectangles are left, top, right, bottom within the first frame. With two frames in 40 rows a
// frame is 20 high, so the bottom slices end at 20. A corner with one zero margin collapses in
// both directions: L 4 with T 0 expects an empty top-left, not one 4 wide. Empty slices are
// compared by position too, and {} stands for nine all-zero rectangles.
const GeometryCase kCases[] = {
    {"zero margins: only the centre", 16, 16, true, {6, 0, 0, 0, 0, 1, 0}, 1,
     {RECT{0, 0, 0, 0}, {16, 0, 16, 0}, {0, 16, 0, 16}, {16, 16, 16, 16}, {0, 0, 0, 16}, {16, 0, 16, 16},
      {0, 0, 16, 0}, {0, 16, 16, 16}, {0, 0, 16, 16}}},
    {"L 0, T 3: top edge from the left border", 10, 20, true, {6, 0, 0, 3, 1, 1, 0}, 1,
     {RECT{0, 0, 0, 0}, {10, 0, 10, 0}, {0, 20, 0, 20}, {10, 20, 10, 20}, {0, 0, 0, 20}, {10, 0, 10, 20},
      {0, 0, 10, 3}, {0, 19, 10, 20}, {0, 3, 10, 19}}},
    {"margins 2, two frames", 20, 40, true, {6, 2, 2, 2, 2, 2, 0}, 2,
     {RECT{0, 0, 2, 2}, {18, 0, 20, 2}, {0, 18, 2, 20}, {18, 18, 20, 20}, {0, 2, 2, 18}, {18, 2, 20, 18},
      {2, 0, 18, 2}, {2, 18, 18, 20}, {2, 2, 18, 18}}},
    {"L 4, T 0: left edge from the top border", 12, 12, true, {6, 4, 1, 0, 2, 1, 1}, 1,
     {RECT{0, 0, 0, 0}, {12, 0, 12, 0}, {0, 10, 4, 12}, {11, 10, 12, 12}, {0, 0, 4, 10}, {11, 0, 12, 10},
      {0, 0, 12, 0}, {4, 10, 11, 12}, {4, 0, 11, 10}}},
    {"L + R equal to the width: nothing", 8, 8, true, {6, 4, 4, 1, 1, 1, 0}, 1, {}},
    {"T + B equal to one frame's height: nothing", 8, 16, true, {6, 1, 1, 4, 4, 2, 0}, 2, {}},
    {"a negative margin: nothing", 8, 8, true, {6, -1, 1, 1, 1, 1, 0}, 1, {}},
    {"more frames than rows: nothing", 8, 2, true, {6, 0, 0, 0, 0, 4, 0}, 4, {}},
    {"huge margins do not overflow", 8, 8, true, {6, INT32_MAX, INT32_MAX, 1, 1, 1, 0}, 1, {}},
    {"field count other than 6: size only", 8, 8, true, {5, 1, 1, 1, 1, 1, 0}, 0, {}},
    {"frame count 0: size only", 8, 8, true, {6, 1, 1, 1, 1, 0, 0}, 0, {}},
    {"frame count below 0: size only", 8, 8, true, {6, 1, 1, 1, 1, -2, 0}, 0, {}},
    {"no record: size only", 8, 8, false, {}, 0, {}},
};

TEST(FrameGeometry, SourceRectanglesFollowTheMargins) {
  for (const GeometryCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const FrameGeometry g = ComputeFrameGeometry(c.width, c.height, c.hasInfo ? &c.info : nullptr);
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
    EXPECT_EQ(g.frameCount, c.frameCount);
    for (int slice = 0; slice < kSliceCount; ++slice) {
      const RECT& want = c.source[slice];
      const RECT& got = g.source[slice];
      EXPECT_EQ(got, want) << "slice " << slice << ": got " << got.left << "," << got.top << "," << got.right
                           << "," << got.bottom;
    }
  }
}

TEST(FrameGeometry, FrameTopsAndTargets) {
  const FRAMEINFO three{6, 0, 0, 0, 0, 3, 0};
  const FrameGeometry stacked = ComputeFrameGeometry(16, 48, &three);
  // 48 rows in 3 frames make 16 rows each, so frame 2 begins at 32.
  EXPECT_EQ(FrameTop(stacked, 0), 0);
  EXPECT_EQ(FrameTop(stacked, 2), 32);

  const FRAMEINFO margins{6, 2, 3, 4, 5, 1, 0};
  const FrameGeometry g = ComputeFrameGeometry(20, 20, &margins);
  // The target spans x 10 to 40 and y 100 to 140. The right margin of 3 therefore starts at 37 and
  // the bottom margin of 5 at 135, leaving 30 - 2 - 3 = 25 by 40 - 4 - 5 = 31 for the centre.
  const auto t = SliceTargets(g, 10, 100, 30, 40);
  EXPECT_EQ(t[kTopLeft], QRect(10, 100, 2, 4));
  EXPECT_EQ(t[kTopRight], QRect(37, 100, 3, 4));
  EXPECT_EQ(t[kBottomLeft], QRect(10, 135, 2, 5));
  EXPECT_EQ(t[kBottomRight], QRect(37, 135, 3, 5));
  EXPECT_EQ(t[kLeftEdge], QRect(10, 104, 2, 31));
  EXPECT_EQ(t[kRightEdge], QRect(37, 104, 3, 31));
  EXPECT_EQ(t[kTopEdge], QRect(12, 100, 25, 4));
  EXPECT_EQ(t[kBottomEdge], QRect(12, 135, 25, 5));
  EXPECT_EQ(t[kCentre], QRect(12, 104, 25, 31));

  // A target smaller than the margins leaves edges and centre without size.
  const auto small = SliceTargets(g, 0, 0, 4, 6);
  // The margins need 5 columns and 9 rows but get 4 and 6. The bound is loose because the painter
  // skips zero and negative sizes alike.
  EXPECT_LE(small[kCentre].width(), 0);
  EXPECT_LE(small[kLeftEdge].height(), 0);
}

}  // namespace
}  // namespace QuorRTG
