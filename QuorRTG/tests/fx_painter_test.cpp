/*
 * Checks the geometry of the highlight box behind a caption, then the painter that draws it. The
 * first test compares ComputeHighlightBox with worked numbers. The second calls the same function
 * to find which pixels of a painted image to sample, so it relies on the first. The last covers a
 * caption too wide for its rectangle and the refusal of null arguments.
 */
#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

#include "FxPainter.h"
#include "HighlightBox.h"

namespace QuorRTG {
namespace {

TEST(HighlightBox, CentredGrownAndRounded) {
  struct Case {
    const char* what;
    RECT rect;
    int textWidth, textHeight;
    QRect box;
    int corner;
    // In the order top left, top right, bottom right, bottom left. The right and lower squares sit
    // one pixel further in than the box edge asks: 22 + 56 - 15 - 1 gives 62 in the first row.
    std::array<QRect, 4> arcs;
  };
  // The text is centred, then grown by 8 pixels at the left and right and by 1 above and below. In
  // the first row (100 - 40) / 2 - 8 gives left 22 and (40 - 13) / 2 - 1 gives top 12. The corner
  // is the smallest of width, height and 30.
  const Case cases[] = {
      {"13-pixel text: 15 high, corners 15", {0, 0, 100, 40}, 40, 13, QRect(22, 12, 56, 15), 15,
       {QRect(22, 12, 15, 15), QRect(62, 12, 15, 15), QRect(62, 11, 15, 15), QRect(22, 11, 15, 15)}},
      {"large box: corners 30", {10, 10, 210, 110}, 100, 40, QRect(52, 39, 116, 42), 30,
       {QRect(52, 39, 30, 30), QRect(137, 39, 30, 30), QRect(137, 50, 30, 30), QRect(52, 50, 30, 30)}},
      {"corner of exactly 20: larger arcs on a smaller box", {0, 0, 60, 20}, 30, 18, QRect(7, 0, 46, 20), 20,
       {QRect(7, 0, 20, 20), QRect(31, 0, 21, 21), QRect(31, -2, 21, 21), QRect(7, -2, 21, 21)}},
      {"narrow box: corners follow the width", {0, 0, 4, 40}, 0, 30, QRect(-6, 4, 16, 32), 16,
       {QRect(-6, 4, 16, 16), QRect(-7, 4, 16, 16), QRect(-7, 19, 16, 16), QRect(-6, 19, 16, 16)}},
      {"odd differences round towards zero", {0, 0, 11, 11}, 20, 14, QRect(-12, -2, 36, 16), 16,
       {QRect(-12, -2, 16, 16), QRect(7, -2, 16, 16), QRect(7, -3, 16, 16), QRect(-12, -3, 16, 16)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HighlightBox box = ComputeHighlightBox(c.rect, c.textWidth, c.textHeight);
    EXPECT_EQ(box.box, c.box);
    EXPECT_EQ(box.corner, c.corner);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(box.arcs[i], c.arcs[i]) << "arc " << i;
  }
}

TEST(FxPainter, DrawsFilledBoxBehindTheCaption) {
  QImage target(200, 60, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::white);
  QPainter dc(&target);
  QFont font = dc.font();
  font.setPixelSize(12);
  dc.setFont(font);
  const RECT rect{0, 0, 200, 60};
  CQuorObject<CFxPainter> fx;
  ASSERT_EQ(fx.DrawHighlightedText(&dc, u"Shelf", &rect, 255, RGB(0, 0, 0), RGB(128, 128, 128), RGB(0, 0, 255),
                                   RGB(255, 0, 0)),
            S_OK);
  // Measured with the font and device used for drawing, so that this box matches the painted one.
  const QFontMetrics metrics(font, &target);
  const HighlightBox box = ComputeHighlightBox(rect, metrics.horizontalAdvance("Shelf"), metrics.height());
  dc.end();

  const int middle = box.box.center().y();
  EXPECT_EQ(target.pixel(box.box.left() + 3, middle), qRgb(0, 0, 255)) << "fill inside the box";
  EXPECT_EQ(target.pixel(box.box.left() - 2, middle), qRgb(255, 255, 255)) << "nothing outside";
  EXPECT_EQ(target.pixel(box.box.left(), box.box.top()), qRgb(255, 255, 255)) << "the corner is rounded off";
  // The fill has no red, so a high red value cannot be the fill alone.
  EXPECT_GT(qRed(target.pixel(box.box.left(), middle)), 100) << "border on the left side";
}

TEST(FxPainter, LongCaptionIsFittedAndNullInputsRefused) {
  QImage target(60, 30, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::white);
  QPainter dc(&target);
  const RECT rect{0, 0, 60, 30};
  CQuorObject<CFxPainter> fx;
  const char16_t caption[] = u"A caption much wider than sixty pixels";
  EXPECT_EQ(fx.DrawHighlightedText(&dc, caption, &rect, 200, 0, 0, RGB(0, 255, 0), 0), S_OK);
  // Fitting the caption must leave the caller's text unchanged.
  EXPECT_EQ(std::u16string(caption), u"A caption much wider than sixty pixels");
  EXPECT_EQ(fx.DrawHighlightedText(nullptr, caption, &rect, 200, 0, 0, 0, 0), E_FAIL);
  EXPECT_EQ(fx.DrawHighlightedText(&dc, nullptr, &rect, 200, 0, 0, 0, 0), E_FAIL);
  EXPECT_EQ(fx.DrawHighlightedText(&dc, caption, nullptr, 200, 0, 0, 0, 0), E_FAIL);
  EXPECT_EQ(fx.Reserved(), E_NOTIMPL);
}

}  // namespace
}  // namespace QuorRTG
