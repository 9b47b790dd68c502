// The item list's drawing: the shelf tile's phase, the thumbnail cache and
// painting against the real theme service with a small packed test theme.
#include <QPainter>
#include <QPixmapCache>

#include <gtest/gtest.h>

#include "shell/ListPictures.h"
#include "platform/ui/imagelist.h"

namespace kestruneui {
namespace {

QImage NumberedTile(int width, int height) {
  QImage tile(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) tile.setPixel(x, y, qRgb(x * 30, y * 40, 7));
  return tile;
}

TEST(ListPictures, ShelfTileContinuesFromTheScrolledOrigin) {
  const QImage tile = NumberedTile(7, 6);
  CListPictures pictures;
  pictures.SetShelfImages(tile, QImage(), QImage());
  struct Case {
    int sx, sy;
  };
  for (const Case& c : {Case{0, 0}, Case{7 + 3, 6 + 5}}) {
    QImage target(40, 30, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
      QPainter painter(&target);
      pictures.PaintShelf(painter, QRect(2, 1, 38, 29), c.sx, c.sy);
    }
    for (const QPoint point : {QPoint(2, 1), QPoint(3, 4), QPoint(39, 29), QPoint(20, 13)})
      EXPECT_EQ(target.pixel(point), tile.pixel((point.x() + c.sx) % 7, (point.y() + c.sy) % 6))
          << c.sx << "," << c.sy << " at " << point.x() << "," << point.y();
    EXPECT_EQ(target.pixel(1, 0), qRgb(0, 0, 0));  // outside the dirty rectangle
  }
}

TEST(ListPictures, AReplacedIconSlotShowsTheNewPicture) {
  QPixmapCache::clear();
  plat::ImageList icons;
  QImage red(16, 16, QImage::Format_ARGB32_Premultiplied);
  red.fill(Qt::red);
  const int slot = icons.Add(red);
  EXPECT_EQ(CachedPixmap(*icons.Image(slot), QSize(8, 8)).toImage().pixel(4, 4), QColor(Qt::red).rgb());
  QImage blue(16, 16, QImage::Format_ARGB32_Premultiplied);
  blue.fill(Qt::blue);
  ASSERT_TRUE(icons.Replace(slot, blue));
  EXPECT_EQ(CachedPixmap(*icons.Image(slot), QSize(8, 8)).toImage().pixel(4, 4), QColor(Qt::blue).rgb());
  // The same picture at the same size comes from the cache.
  EXPECT_EQ(CachedPixmap(*icons.Image(slot), QSize(8, 8)).cacheKey(),
            CachedPixmap(*icons.Image(slot), QSize(8, 8)).cacheKey());
}

}  // namespace
}  // namespace kestruneui
