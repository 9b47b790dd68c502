#pragma once
// The pictures the item list draws: item thumbnails from the theme's icon
// list, and the virtual shelf's three images as pixmaps made once per theme
// change on the GUI thread.
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>

#include <functional>
#include <vector>

#include "IKestruneTheme.h"

class QPainter;

namespace kestruneui {

// A pixmap of the image at the drawn size from the process's pixmap cache.
// The key is the image's cache key, never a row or an icon slot: the theme
// replaces a released slot in place, and the new image has a new key.
QPixmap CachedPixmap(const QImage& image, QSize size, Qt::AspectRatioMode aspect = Qt::KeepAspectRatio);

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
  // While zooming the tile is stretched to `tileSize` first (empty: as it is).
  void PaintShelf(QPainter& painter, const QRect& dirty, int sx, int sy, QSize tileSize = {}) const;
  // The label of every tile row meeting `dirty`: the text centred across
  // `width` in a band ending h0 / 10 above the row's end, on the label strip
  // (drawn from the row's top, as wide as the text and one text height more).
  // `label(i)` gives tile row i's text (empty: none).
  void PaintLabels(QPainter& painter, const QRect& dirty, int sy, int width,
                   const std::function<QString(int)>& label, const QColor& colour, int textHeight) const;
  // The label font: bold, h0 / 15 pixels high (0 when there is no tile).
  QFont LabelFont() const;

  // The row's thumbnail at `size` when its icon is made; a null pixmap
  // otherwise. Only looks up: it never makes an icon.
  QPixmap Thumbnail(IKestruneTheme* theme, IKestruneRecord* record, QSize size);
  // The icon list index of the record's made icon; -1 when none is made yet.
  int LookupIcon(IKestruneTheme* theme, IKestruneRecord* record);
  // The icon at `index` of the theme's icon list at `size`; null when missing.
  static QPixmap IconPixmap(IKestruneTheme* theme, int index, QSize size);
  int Lookups() const { return m_lookups; }

private:
  QImage m_tileImage;  // kept for the stretched tile's cache key
  QPixmap m_tile;
  QPixmap m_cell;
  QPixmap m_label;
  int m_lookups = 0;
};

}  // namespace kestruneui
