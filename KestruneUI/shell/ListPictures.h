#pragma once
// The pictures the item list draws: item thumbnails from the theme's icon
// list, and the virtual shelf's three images as pixmaps made once per theme
// change on the GUI thread.
#include <QPixmap>
#include <QRect>

#include "IKestruneTheme.h"

class QPainter;

namespace kestruneui {

// A pixmap of the image at the drawn size from the process's pixmap cache.
// The key is the image's cache key, never a row or an icon slot: the theme
// replaces a released slot in place, and the new image has a new key.
QPixmap CachedPixmap(const QImage& image, QSize size);

class CListPictures {
public:
  // Reads shelf images 0-2 of the current theme; empty pixmaps when none.
  void ThemeChanged(IKestruneTheme* theme);
  // Copies the shelf images for tests and for callers that made them.
  void SetShelfImages(const QImage& tile, const QImage& cell, const QImage& label);

  const QPixmap& Tile() const { return m_tile; }
  const QPixmap& Cell() const { return m_cell; }
  const QPixmap& Label() const { return m_label; }

  // Fills `dirty` (viewport coordinates) with the tile, continued from the
  // content's origin scrolled by (sx, sy): the tile's pixel
  // ((x + sx) mod w0, (y + sy) mod h0) lands at (x, y).
  void PaintShelf(QPainter& painter, const QRect& dirty, int sx, int sy) const;

  // The row's thumbnail at `size` when its icon is made; a null pixmap
  // otherwise. Only looks up: it never makes an icon.
  QPixmap Thumbnail(IKestruneTheme* theme, IKestruneRecord* record, QSize size);
  int Lookups() const { return m_lookups; }

private:
  QPixmap m_tile;
  QPixmap m_cell;
  QPixmap m_label;
  int m_lookups = 0;
};

}  // namespace kestruneui
