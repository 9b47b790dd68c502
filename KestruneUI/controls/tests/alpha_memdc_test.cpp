/*
 * Checks an off-screen drawing surface and a saver of painter settings by the pixels and the
 * painter state they leave behind. Each test works in an inner block and looks at the outcome
 * after it, since by the end of that block the picture or the old settings must have reached the
 * target painter.
 */
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "controls/AlphaMemDC.h"

namespace kestruneui {
namespace {

QImage WhiteCanvas() {
  QImage image(60, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

TEST(AlphaMemDC, FullOpacityReplacesTheAreaAndNothingElse) {
  QImage image = WhiteCanvas();
  {
    QPainter target(&image);
    CAlphaMemDC memory(&target, RECT{10, 10, 30, 30});
    memory.dc()->fillRect(0, 0, 60, 60, QColor(255, 0, 0));  // reaches past the area
  }
  EXPECT_EQ(image.pixel(10, 10), qRgb(255, 0, 0));
  // RECT excludes its right and bottom edges, so 29 is the last covered pixel and 30 the first one
  // outside.
  EXPECT_EQ(image.pixel(29, 29), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(9, 9), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(30, 30), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(30, 15), qRgb(255, 255, 255));
}

TEST(AlphaMemDC, PartialOpacityBlendsOverACopyOfTheTarget) {
  QImage image = WhiteCanvas();
  {
    QPainter target(&image);
    target.fillRect(0, 0, 60, 60, QColor(0, 0, 255));
    CAlphaMemDC memory(&target, RECT{0, 0, 40, 40});
    // 128 of 255 is about half: red gives 128 and the blue beneath keeps 127, with a tolerance of
    // 2 for rounding.
    memory.opacity = 128;
    memory.dc()->fillRect(0, 0, 20, 40, QColor(255, 0, 0));  // the right half stays as it was
  }
  const QColor blended = image.pixelColor(5, 5);
  EXPECT_NEAR(blended.red(), 128, 2);
  EXPECT_NEAR(blended.blue(), 127, 2);
  EXPECT_EQ(image.pixel(30, 5), qRgb(0, 0, 255));
}

TEST(SavedDCObjects, GivesBackPenBrushAndFont) {
  QImage image = WhiteCanvas();
  QPainter painter(&image);
  painter.setPen(QColor(1, 2, 3));
  const QFont font = painter.font();
  {
    CSavedDCObjects saved(&painter);
    painter.setPen(QColor(9, 9, 9));
    painter.setBrush(Qt::red);
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(bold);
  }
  EXPECT_EQ(painter.pen().color(), QColor(1, 2, 3));
  EXPECT_EQ(painter.brush().style(), Qt::NoBrush);
  EXPECT_EQ(painter.font(), font);
}

}  // namespace
}  // namespace kestruneui
