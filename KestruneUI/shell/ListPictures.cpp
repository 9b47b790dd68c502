#include "ListPictures.h"

#include <QPainter>
#include <QPixmapCache>

#include "platform/ui/imagelist.h"

namespace kestruneui {

QPixmap CachedPixmap(const QImage& image, QSize size) {
  const QString key = QStringLiteral("kestrune-list:%1:%2x%3").arg(image.cacheKey()).arg(size.width()).arg(size.height());
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  pixmap = QPixmap::fromImage(image.size() == size ? image
                                                   : image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

void CListPictures::ThemeChanged(IKestruneTheme* theme) {
  QImage images[3];
  for (int kind = THEMEDATA_BACKGROUND; theme && kind <= THEMEDATA_LEVELLABEL; ++kind) {
    void* data = nullptr;
    if (SUCCEEDED(theme->GetThemeData(kind, nullptr, &data, nullptr)) && data) images[kind] = *static_cast<QImage*>(data);
  }
  SetShelfImages(images[0], images[1], images[2]);
}

void CListPictures::SetShelfImages(const QImage& tile, const QImage& cell, const QImage& label) {
  m_tile = QPixmap::fromImage(tile);
  m_cell = QPixmap::fromImage(cell);
  m_label = QPixmap::fromImage(label);
}

void CListPictures::PaintShelf(QPainter& painter, const QRect& dirty, int sx, int sy) const {
  if (m_tile.isNull()) return;
  const int w0 = m_tile.width();
  const int h0 = m_tile.height();
  painter.drawTiledPixmap(dirty, m_tile, QPoint((dirty.x() + sx) % w0, (dirty.y() + sy) % h0));
}

QPixmap CListPictures::Thumbnail(IKestruneTheme* theme, IKestruneRecord* record, QSize size) {
  int index = -1;
  HIMAGELIST icons = nullptr;
  ++m_lookups;
  if (!theme || !record || FAILED(theme->GenerateItemIcon(record, 0, 1, &index)) ||
      FAILED(theme->GetIconImageList(&icons)) || !icons)
    return {};
  const std::optional<QImage> image = icons->Image(index);
  return image && !image->isNull() ? CachedPixmap(*image, size) : QPixmap();
}

}  // namespace kestruneui
