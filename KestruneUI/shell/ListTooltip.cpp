/*
 * Shows an item's title, stars and details in a small window of its own. SetItem reads the texts
 * through the model, keeps them and sizes the window; paintEvent draws only from those kept values
 * and does not touch the record. Measuring and painting must use the same fonts, flags and
 * margins, or the text would wrap differently from the size reserved for it.
 */
#include "ListTooltip.h"

#include <QPainter>

#include <algorithm>

#include "ListDelegate.h"
#include "ListRowText.h"

namespace kestruneui {
namespace {
constexpr int kStarRow = 16;
constexpr int kTextFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
}  // namespace

// The model is a QObject and cannot be copied, so the tooltip refers to the caller's model, which
// must outlive it.
CItemTooltip::CItemTooltip(const CListModel& model, IKestruneDataLayerInfo* fields, IStringUtil* strings,
                           int textHeight, QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint),
      m_model(model), m_fields(fields), m_strings(strings), m_textHeight(textHeight), m_margin(4), m_bold(font()) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  m_bold.setBold(true);
}

void CItemTooltip::SetItem(int row) {
  // Calling again with the same row keeps the texts already read, even if the record has changed
  // since.
  if (row == m_row) return;
  m_row = row;
  m_title.clear();
  m_details.clear();
  m_rating = 0;
  IKestruneRecord* record = m_model.RecordAt(row);
  if (!record) return;
  const RowTexts texts = ReadRowTexts(record);
  m_title = texts.title;
  m_rating = texts.rating;
  m_details = TooltipDetailText(record, m_fields, m_strings);
  const QRect box(0, 0, 20 * m_textHeight, 50 * m_textHeight);
  const QRect title = QFontMetrics(m_bold).boundingRect(box, kTextFlags, m_title);
  const QRect details = fontMetrics().boundingRect(box, kTextFlags, m_details);
  // The first measurement finds the natural widths, up to 20 text heights; the wider one then sets
  // the width at which both heights are measured again.
  const int width = std::max(title.width(), details.width());
  const int titleHeight = QFontMetrics(m_bold).boundingRect(0, 0, width, box.height(), kTextFlags, m_title).height();
  const int detailHeight =
      m_details.isEmpty() ? 0 : fontMetrics().boundingRect(0, 0, width, box.height(), kTextFlags, m_details).height();
  // With a width of 200, a title 18 high, details 54 high and a rating, the window is 216 x 96: 16
  // for the side margins, and 8 for top and bottom plus 16 for the stars.
  resize(width + 4 * m_margin, titleHeight + detailHeight + 2 * m_margin + (m_rating >= 1 ? kStarRow : 0));
  update();
}

QRect CItemTooltip::TitleRect() const {
  const QRect inner = rect().adjusted(2 * m_margin, m_margin, -2 * m_margin, -m_margin);
  return QFontMetrics(m_bold).boundingRect(inner, kTextFlags, m_title);
}

void CItemTooltip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().toolTipBase());
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.setPen(palette().color(QPalette::ToolTipText));
  const QRect inner = rect().adjusted(2 * m_margin, m_margin, -2 * m_margin, -m_margin);
  painter.setFont(m_bold);
  painter.drawText(inner, kTextFlags, m_title);
  // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first free one. The
  // stars then move the details down by the same 16 pixels that SetItem reserved.
  int y = TitleRect().bottom() + 1;
  if (m_rating > 0) {
    PaintStars(m_stars, painter, QRect(inner.left(), y, inner.width(), kStarRow), 2, m_rating);
    y += kStarRow;
  }
  painter.setFont(font());
  painter.drawText(QRect(inner.left(), y, inner.width(), inner.bottom() - y), kTextFlags, m_details);
}

}  // namespace kestruneui
