/*
 * Draws and measures through the Win32-style text calls on a QPainter and checks the outcome by
 * Qt's own font metrics or by reading pixels back. Each test makes its own canvas, so pen,
 * background mode and saved states never leak between tests. Pixel checks need the painter ended
 * first, after which the canvas is only read.
 */
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "platform/ui/dc.h"

namespace {

// A white canvas with a painter whose font is pinned, so measures are stable.
struct Canvas {
  explicit Canvas(int width = 200, int height = 40) : image(width, height, QImage::Format_RGB32) {
    image.fill(Qt::white);
    painter.begin(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
  }
  // The leftmost and rightmost columns holding a non-white pixel (-1 when none).
  std::pair<int, int> InkColumns() {
    // Ending the painter completes the drawing before pixels are read, so nothing can be drawn on
    // this canvas afterwards.
    painter.end();
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
      for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) != qRgb(255, 255, 255)) {
          // Columns are visited left to right: the first one with ink sets `first` once, while
          // `last` moves on with each later one.
          if (first < 0) first = x;
          last = x;
          break;
        }
    return {first, last};
  }
  // The image is declared before the painter so that it is destroyed after it; a QPainter must not
  // outlive the device it paints on.
  QImage image;
  QPainter painter;
};

TEST(DrawingShim, MeasuresWithThePaintersFont) {
  Canvas canvas;
  const QFontMetrics metrics = canvas.painter.fontMetrics();
  // The rectangle starts empty and away from the origin, so the checks compare its width and
  // height rather than right and bottom alone.
  RECT rect{5, 7, 5, 7};
  const int height = DrawTextW(&canvas.painter, u"Kestrune", -1, &rect, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(height, metrics.height());
  EXPECT_EQ(rect.right - rect.left, metrics.horizontalAdvance(QStringLiteral("Kestrune")));
  EXPECT_EQ(rect.bottom - rect.top, metrics.height());
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32W(&canvas.painter, u"Kestrune", 8, &size));
  EXPECT_EQ(size.cx, rect.right - rect.left);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(&canvas.painter, &tm));
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);

  // "&" marks a mnemonic unless DT_NOPREFIX; "&&" stands for one "&".
  RECT plain{0, 0, 0, 0}, marked{0, 0, 0, 0}, literal{0, 0, 0, 0}, doubled{0, 0, 0, 0};
  DrawTextW(&canvas.painter, u"ab", -1, &plain, DT_SINGLELINE | DT_CALCRECT);
  DrawTextW(&canvas.painter, u"a&b", -1, &marked, DT_SINGLELINE | DT_CALCRECT);
  DrawTextW(&canvas.painter, u"a&b", -1, &literal, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
  DrawTextW(&canvas.painter, u"a&&b", -1, &doubled, DT_SINGLELINE | DT_CALCRECT);
  // "a&b" measures as wide as "ab" because the mark takes no room; with DT_NOPREFIX the "&" is a
  // character of its own and the text grows wider, just as "a&&b" does.
  EXPECT_EQ(marked.right, plain.right);
  EXPECT_GT(literal.right, plain.right);
  EXPECT_EQ(doubled.right, literal.right);
}

TEST(DrawingShim, WordBreakMeasuresSeveralLines) {
  Canvas canvas;
  const int line = canvas.painter.fontMetrics().height();
  // The width of 40 is the limit for wrapping and the height starts at 0, so the bottom edge must
  // come from the measured lines.
  RECT rect{0, 0, 40, 0};
  DrawTextW(&canvas.painter, u"one two three four", -1, &rect, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_GE(rect.bottom, 2 * line);
  EXPECT_LE(rect.right, 40);
}

TEST(DrawingShim, AlignmentPlacesTheInk) {
  int firstInk[3] = {};
  const UINT aligns[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
  for (int i = 0; i < 3; ++i) {
    Canvas canvas;
    RECT rect{10, 0, 190, 40};
    DrawTextW(&canvas.painter, u"III", -1, &rect, aligns[i] | DT_SINGLELINE | DT_VCENTER);
    const auto [first, last] = canvas.InkColumns();
    firstInk[i] = first;
    // The box begins at column 10, which leaves the first letter up to three columns of side
    // bearing.
    if (i == 0) {
      EXPECT_LT(first, 14);
    }
    // The box ends at column 190, so right-aligned ink has to reach at least column 186.
    if (i == 2) {
      EXPECT_GT(last, 185);
    }
  }
  EXPECT_LT(firstInk[0], firstInk[1]);
  EXPECT_LT(firstInk[1], firstInk[2]);
}

TEST(DrawingShim, EllipsisStaysInsideAndLeavesTheCallersTextAlone) {
  Canvas canvas;
  char16_t text[] = u"a rather long caption for a narrow box";
  const std::u16string before = text;
  RECT rect{0, 0, 60, 40};
  // DT_NOCLIP keeps clipping from hiding an overrun: ink left of column 60 means the text itself
  // was shortened. DT_MODIFYSTRING would let the call write the shortened text back, which the
  // comparison with the copy rules out.
  DrawTextW(&canvas.painter, text, -1, &rect, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING | DT_NOCLIP);
  EXPECT_EQ(std::u16string(text), before);
  EXPECT_LT(canvas.InkColumns().second, 60);
}

TEST(DrawingShim, TextColourIsThePenAndOpaqueModeFillsTheBackground) {
  Canvas canvas;
  // The setters answer the value they replace, so these lines also pin the starting state: black
  // text and a transparent background.
  EXPECT_EQ(SetTextColor(&canvas.painter, RGB(255, 0, 0)), RGB(0, 0, 0));
  EXPECT_EQ(GetTextColor(&canvas.painter), RGB(255, 0, 0));
  EXPECT_EQ(SetBkMode(&canvas.painter, OPAQUE), TRANSPARENT);
  SetBkColor(&canvas.painter, RGB(0, 0, 255));
  RECT rect{0, 0, 200, 40};
  DrawTextW(&canvas.painter, u"HHHH", -1, &rect, DT_SINGLELINE);
  canvas.painter.end();
  bool red = false;
  // High red with low green matches the letters alone, since the white canvas has green 255 and
  // the blue background has red 0.
  for (int x = 0; x < 30; ++x)
    for (int y = 0; y < 14; ++y) red |= qRed(canvas.image.pixel(x, y)) > 200 && qGreen(canvas.image.pixel(x, y)) < 50;
  EXPECT_TRUE(red);
  EXPECT_EQ(canvas.image.pixel(1, 1), qRgb(0, 0, 255));      // background behind the text
  EXPECT_EQ(canvas.image.pixel(150, 30), qRgb(255, 255, 255));  // outside the text's box
}

TEST(DrawingShim, SaveAndRestoreKeepPositionAndColours) {
  Canvas canvas;
  HDC dc = &canvas.painter;
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 200);
  MoveToEx(dc, 3, 4, nullptr);
  const int level = SaveDC(dc);
  EXPECT_EQ(level, 1);
  MoveToEx(dc, 50, 60, nullptr);
  SetTextColor(dc, RGB(1, 2, 3));
  EXPECT_EQ(SaveDC(dc), 2);
  // Two levels are saved, so level 3 does not exist; the refusal must leave the stack as it was
  // for the next restore to work.
  EXPECT_FALSE(RestoreDC(dc, 3));
  EXPECT_TRUE(RestoreDC(dc, level));  // pops both levels
  POINT position{};
  GetCurrentPositionEx(dc, &position);
  EXPECT_EQ(position, (POINT{3, 4}));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  // A negative level counts back from the latest save, and here none is left.
  EXPECT_FALSE(RestoreDC(dc, -1));
}

}  // namespace
