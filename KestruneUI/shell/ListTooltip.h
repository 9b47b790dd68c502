#pragma once
// The item tooltip of the thumbnail and shelf modes: the title (with media)
// in bold, a row of rating stars when the item is rated, and a few details.
// It never takes the focus.
#include <QFont>
#include <QWidget>

#include "IKestruneDataLayerInfo.h"
#include "IStarPainter.h"
#include "IStringUtil.h"
#include "ListModel.h"

namespace kestruneui {

class CItemTooltip final : public QWidget {
public:
  CItemTooltip(const CListModel& model, IKestruneDataLayerInfo* fields, IStringUtil* strings, int textHeight,
               QWidget* parent);

  void SetStars(IStarPainter* stars) { m_stars = stars; }
  // Fills and sizes the tooltip for a display row; nothing when it is the
  // current row. A row whose record cannot be read empties the texts and
  // keeps the size.
  void SetItem(int row);
  // Forgets the current row, so the next hover builds the tooltip again.
  void Forget() { m_row = -1; }
  int Row() const { return m_row; }
  const QString& Title() const { return m_title; }
  const QString& Details() const { return m_details; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QRect TitleRect() const;

  const CListModel& m_model;
  IKestruneDataLayerInfo* m_fields;
  IStringUtil* m_strings;
  IStarPainter* m_stars = nullptr;
  int m_textHeight;
  int m_margin;
  QFont m_bold;
  int m_row = -1;
  QString m_title;
  QString m_details;
  int m_rating = 0;
};

}  // namespace kestruneui
