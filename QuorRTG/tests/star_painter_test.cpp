/*
 * Checks how a rating becomes a row of full, half and empty stars, how many of them fit a width,
 * and how the painter draws them. The arithmetic is tested on plain numbers. The painter tests use
 * a picture of three solid frames, red, green and blue, so that sampled colours can be read back
 * as a string of letters.
 */
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FramePainter.h"
#include "QuorRTG/tests/frames.h"
#include "StarPainter.h"
#include "StarRow.h"

namespace QuorRTG {
namespace {

TEST(StarRow, SequenceForRatingAndMaximum) {
  struct Case {
    float rating, maximum;
    StarRow row;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The values are full, half and empty stars. Any fraction gives a half star, so 0.1 and 4.9 both
  // have one. The rating is held between 0 and the maximum; a rating that is not a number counts
  // as 0, and such a maximum gives no stars.
  const Case cases[] = {
      {3.5f, 5, {3, 1, 1}}, {7, 5, {5, 0, 0}},     {0, 5, {0, 0, 5}},       {-2, 5, {0, 0, 5}},
      {2.5f, 2.5f, {2, 1, 0}}, {5, 5, {5, 0, 0}},  {0.1f, 5, {0, 1, 4}},    {4.9f, 5, {4, 1, 0}},
      {3, 0, {0, 0, 0}},    {3, -1, {0, 0, 0}},    {nan, 5, {0, 0, 5}},     {3, nan, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rating << " of " << c.maximum);
    EXPECT_EQ(ComputeStarRow(c.rating, c.maximum), c.row);
  }
}

TEST(StarRow, StarsThatStartInsideTheRow) {
  struct Case {
    int width, side, spacing, fit;
  };
  // Stars start every 18 pixels with side 16 and spacing 2. The sixth would start at 90, so width
  // 90 holds five and width 91 six. A spacing that would step backwards counts as a step of one
  // pixel.
  const Case cases[] = {{88, 16, 2, 5}, {90, 16, 2, 5}, {91, 16, 2, 6}, {40, 16, 2, 3}, {0, 16, 2, 0},
                        {-5, 16, 2, 0}, {40, 0, 2, 0},  {10, 16, -20, 10}};
  for (const Case& c : cases) EXPECT_EQ(StarsThatFit(c.width, c.side, c.spacing), c.fit) << c.width;
}

class StarPainterTest : public ::testing::Test {
protected:
  void SetUp() override {
    using namespace kestrune::testing;
    const FRAMEINFO info{6, 0, 0, 0, 0, 3, 0};
    const auto path = SavePng(QDir(folder.path()), "star16", StackedFrames(16, 16, {Qt::red, Qt::green, Qt::blue}));
    ASSERT_EQ(frames.LoadFromFile(u"Star16", path.c_str(), &info), S_OK);
    target.fill(Qt::white);
  }

  // The colour at the left of each 18-pixel step along the row, as letters.
  std::string Row() const {
    std::string row;
    // The step matches a 16-pixel star plus spacing 2, which gives ten letters for the 180-pixel
    // target.
    for (int x = 0; x < target.width(); x += 18) {
      const QRgb c = target.pixel(x, 8);
      row += c == qRgb(255, 0, 0) ? 'F' : c == qRgb(0, 255, 0) ? 'H' : c == qRgb(0, 0, 255) ? 'E' : '.';
    }
    return row;
  }

  QTemporaryDir folder;
  // Declared before stars, so it is still alive when the painter that was given its address is
  // destroyed.
  CQuorObject<CFramePainter> frames;
  CQuorObject<CStarPainter> stars;
  QImage target{180, 16, QImage::Format_ARGB32_Premultiplied};
};

TEST_F(StarPainterTest, DrawsSquaresOfTheRowHeightSpacedApart) {
  ASSERT_EQ(stars.SetFrame(&frames, u"Star16"), S_OK);
  QPainter dc(&target);
  const RECT rect{0, 0, 180, 16};
  ASSERT_EQ(stars.Paint(&dc, &rect, 2, 3.5f, 5), S_OK);
  dc.end();
  EXPECT_EQ(Row(), "FFFHE.....");
  EXPECT_EQ(target.pixel(15, 8), qRgb(255, 0, 0));
  EXPECT_EQ(target.pixel(16, 8), qRgb(255, 255, 255)) << "the spacing stays clear";
  EXPECT_EQ(target.pixel(17, 8), qRgb(255, 255, 255));
}

TEST_F(StarPainterTest, StarsBeyondTheRectangleAreLeftOut) {
  ASSERT_EQ(stars.SetFrame(&frames, u"Star16"), S_OK);
  QPainter dc(&target);
  const RECT narrow{0, 0, 40, 16};
  // Stars start at 0, 18 and 36; the third is drawn although it passes the edge at 40. The huge
  // maximum shows that the width limits the row.
  ASSERT_EQ(stars.Paint(&dc, &narrow, 2, 1, 1e9f), S_OK);
  dc.end();
  EXPECT_EQ(Row(), "FEE.......");
}

TEST_F(StarPainterTest, NothingBeforeSetFrame) {
  QPainter dc(&target);
  const RECT rect{0, 0, 180, 16};
  EXPECT_EQ(stars.Paint(&dc, &rect, 2, 3, 5), E_FAIL);
  dc.end();
  EXPECT_EQ(Row(), "..........");
}

}  // namespace
}  // namespace QuorRTG
