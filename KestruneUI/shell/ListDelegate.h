#pragma once
// Paints the item list's rows: thumbnails with their titles (mode 0), small
// items with the category icon (1), medium rows with stars, status icon and
// detail line (2), shelf thumbnails with glow, dimming and drag shading (3),
// and the rating stars of the details view's rating column (4). The other
// details columns keep Qt's own painting. What the list knows is read from one shared state.
#include <QStyledItemDelegate>

#include <functional>

#include "IImageListEx.h"
#include "IKestruneTheme.h"
#include "IStarPainter.h"
#include "ListModel.h"
#include "ListPictures.h"

namespace kestruneui {

struct ListPaintState {
  int mode = 0;
  IKestruneTheme* theme = nullptr;
  CListPictures* pictures = nullptr;
  IStarPainter* stars = nullptr;     // null: no stars
  IImageListEx* glow = nullptr;      // attached to the theme's icon list
  int dimAlpha = 255;                // unselected shelf thumbnails
  bool dragging = false;             // selected shelf thumbnails are shaded
  bool zooming = false;              // shelf thumbnails fill their zoomed box
  QSize zoomedBox;                   // that box while zooming
  std::function<QString(int)> detailText;  // the medium row's detail line
};

// Draws the rating (0-50) as five stars of `box`'s height.
void PaintStars(IStarPainter* stars, QPainter& painter, const QRect& box, int spacing, int rating);

class CListItemDelegate final : public QStyledItemDelegate {
public:
  CListItemDelegate(const ListPaintState& state, CListModel& model, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  QPixmap Thumbnail(int row, QSize size) const;
  void PaintThumbnail(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  void PaintListItem(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  void PaintMediumRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  void PaintShelfItem(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

  const ListPaintState& m_state;
  CListModel& m_model;
};

// List mode: the width a row needs to show its whole title beside an icon of
// `iconSize`, as PaintListItem lays them out in `view`.
int ListItemWidth(const QWidget* view, const QFontMetrics& metrics, QSize iconSize, const QString& title);

// The panel of an empty list in the upper half of `client`: the text in a
// rounded box; answers the panel's rectangle.
QRect PaintEmptyPanel(QPainter& painter, const QRect& client, const QString& text, const QFont& font, int textHeight);
// Where the empty list's button stands below that panel.
QRect EmptyButtonRect(const QRect& panel, int textHeight);

}  // namespace kestruneui
