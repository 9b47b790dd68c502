/*
 * Prepares and paints the item list's pictures. A theme change runs through ThemeChanged into
 * SetShelfImages, which fills the pixmaps that the shelf painting reads; the tile's height also
 * sets the label font and the label bands. Thumbnails take another path: LookupIcon asks the theme
 * for an index, IconPixmap fetches that image, and CachedPixmap scales it. A failure along that
 * path ends in a null pixmap.
 */
#include "ListPictures.h"

#include <QPainter>
#include <QPixmapCache>

#include <algorithm>

#include "platform/ui/imagelist.h"

namespace kestruneui {

// Size and aspect mode are part of the key, so one image drawn at two sizes has two entries. With
// the default aspect mode the result can be smaller than `size`: a 200x100 image asked for at
// 50x50 comes back as 50x25.
QPixmap CachedPixmap(const QImage& image, QSize size, Qt::AspectRatioMode aspect) {
  const QString key = QStringLiteral("kestrune-list:%1:%2x%3:%4")
                          .arg(image.cacheKey())
                          .arg(size.width())
                          .arg(size.height())
                          .arg(static_cast<int>(aspect));
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  pixmap = QPixmap::fromImage(image.size() == size ? image : image.scaled(size, aspect, Qt::SmoothTransformation));
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

void CListPictures::ThemeChanged(IKestruneTheme* theme) {
  // Indexed by kind, so the loop's kinds must stay within 0-2. A null theme or a failed read
  // leaves a null image, which clears the previous theme's picture.
  QImage images[3];
  for (int kind = THEMEDATA_BACKGROUND; theme && kind <= THEMEDATA_LEVELLABEL; ++kind) {
    void* data = nullptr;
    if (SUCCEEDED(theme->GetThemeData(kind, nullptr, &data, nullptr)) && data) images[kind] = *static_cast<QImage*>(data);
  }
  SetShelfImages(images[0], images[1], images[2]);
}

void CListPictures::SetShelfImages(const QImage& tile, const QImage& cell, const QImage& label) {
  m_tileImage = tile;
  m_tile = QPixmap::fromImage(tile);
  m_cell = QPixmap::fromImage(cell);
  m_label = QPixmap::fromImage(label);
}

void CListPictures::PaintShelf(QPainter& painter, const QRect& dirty, int sx, int sy, QSize tileSize) const {
  if (m_tile.isNull()) return;
  QPixmap tile = m_tile;
  if (!tileSize.isEmpty() && tileSize != m_tile.size())
    tile = CachedPixmap(m_tileImage, tileSize, Qt::IgnoreAspectRatio);
  const int w0 = tile.width();
  const int h0 = tile.height();
  // The modulo turns the scrolled position into an offset inside one tile: dirty.x() 10 with sx
  // 250 and a 100-pixel tile starts at tile pixel 60.
  painter.drawTiledPixmap(dirty, tile, QPoint((dirty.x() + sx) % w0, (dirty.y() + sy) % h0));
}

QFont CListPictures::LabelFont() const {
  QFont font;
  font.setBold(true);
  if (m_tile.height() / 15 > 0) font.setPixelSize(m_tile.height() / 15);
  return font;
}

void CListPictures::PaintLabels(QPainter& painter, const QRect& dirty, int sy, int width,
                                const std::function<QString(int)>& labelOf, const QColor& colour,
                                int textHeight) const {
  const int h0 = m_tile.height();
  // Also keeps a height of 0 from reaching the divisions by h0 below.
  if (h0 / 15 <= 0) return;
  const QFont font = LabelFont();
  const QFontMetrics metrics(font);
  painter.save();
  painter.setFont(font);
  painter.setPen(colour);
  // Starts at the row that holds the top dirty pixel: with h0 300, sy 700 and dirty top 50, 750 /
  // 300 gives row 2, whose top is at -100.
  for (int row = std::max(0, (dirty.top() + sy) / h0); row * h0 - sy <= dirty.bottom(); ++row) {
    const QString label = labelOf(row);
    if (label.isEmpty()) continue;
    const int top = row * h0 - sy;
    // For h0 300 the band starts 250 below the row's top and is 20 high, which leaves 30 below it.
    const QRect band(0, top + h0 - h0 / 10 - h0 / 15, width, h0 / 15);
    const int stripWidth = metrics.horizontalAdvance(label) + textHeight;
    if (!m_label.isNull())
      painter.drawPixmap(QRect(band.center().x() - stripWidth / 2, top, stripWidth, m_label.height()), m_label);
    painter.drawText(band, Qt::AlignCenter | Qt::TextSingleLine, label);
  }
  painter.restore();
}

int CListPictures::LookupIcon(IKestruneTheme* theme, IKestruneRecord* record) {
  int index = -1;
  // Counted before the checks, so failed lookups count too.
  ++m_lookups;
  if (!theme || !record || FAILED(theme->GenerateItemIcon(record, 0, 1, &index))) return -1;
  return index;
}

QPixmap CListPictures::IconPixmap(IKestruneTheme* theme, int index, QSize size) {
  HIMAGELIST icons = nullptr;
  if (!theme || index < 0 || FAILED(theme->GetIconImageList(&icons)) || !icons) return {};
  const std::optional<QImage> image = icons->Image(index);
  return image && !image->isNull() ? CachedPixmap(*image, size) : QPixmap();
}

QPixmap CListPictures::Thumbnail(IKestruneTheme* theme, IKestruneRecord* record, QSize size) {
  const int index = LookupIcon(theme, record);
  return index < 0 ? QPixmap() : IconPixmap(theme, index, size);
}

}  // namespace kestruneui
