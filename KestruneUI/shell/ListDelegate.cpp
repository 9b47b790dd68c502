#include "ListDelegate.h"

#include <QAbstractScrollArea>
#include <QIcon>
#include <QPainter>
#include <QStyle>

#include <algorithm>

#include "ListRowText.h"
#include "TreeIconSet.h"

namespace kestruneui {
namespace {

constexpr int kFrame = 4;         // the window frame's width the medium row's margins use
constexpr int kStarBoxWidth = 104;
constexpr int kStarSize = 16;
constexpr COLORREF kGlowColour = 0x00FFFF;  // yellow
const QColor kDragShade(0x40, 0x40, 0x40);
constexpr int kMediumRowHeight = 3 * 32 / 2 + 4;  // the medium thumbnail and a margin

// The margin left and right of a list item's icon and text.
int ListItemMargin(const QWidget* widget, const QStyleOption* option) {
  const QStyle* style = widget ? widget->style() : nullptr;
  return style ? style->pixelMetric(QStyle::PM_FocusFrameHMargin, option, widget) + 1 : 3;
}

}  // namespace

void PaintStars(IStarPainter* stars, QPainter& painter, const QRect& box, int spacing, int rating) {
  if (!stars || rating <= 0) return;
  const RECT rect{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
  stars->Paint(&painter, &rect, spacing, static_cast<float>(rating) / 10.0f, 5.0f);
}

CListItemDelegate::CListItemDelegate(const ListPaintState& state, CListModel& model, QObject* parent)
    : QStyledItemDelegate(parent), m_state(state), m_model(model) {}

// Medium rows are as wide as the list.
QSize CListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (m_state.mode != 2) return QStyledItemDelegate::sizeHint(option, index);
  const auto* view = qobject_cast<const QAbstractScrollArea*>(option.widget);
  return QSize(view ? view->viewport()->width() : option.rect.width(), kMediumRowHeight);
}

void CListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  switch (m_state.mode) {
    case 0:
      return PaintThumbnail(*painter, option, index);
    case 1:
      return PaintListItem(*painter, option, index);
    case 2:
      return PaintMediumRow(*painter, option, index);
    case 3:
      return PaintShelfItem(*painter, option, index);
    default:
      break;
  }
  const auto column = static_cast<size_t>(index.column());
  if (m_state.mode != 4 || column >= m_model.Columns().size() || m_model.Columns()[column] != KFIELD_RATING)
    return QStyledItemDelegate::paint(painter, option, index);
  // The rating column: the row's background, then stars in a 16-pixel band.
  QStyleOptionViewItem plain = option;
  initStyleOption(&plain, index);
  plain.text.clear();
  QStyle* style = plain.widget ? plain.widget->style() : nullptr;
  if (style) style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
  const QRect band(option.rect.x(), option.rect.center().y() - kStarSize / 2 + 1, option.rect.width(), kStarSize);
  PaintStars(m_state.stars, *painter, band, 1, ReadRowTexts(m_model.RecordAt(index.row())).rating);
}

// The row's icon, or the placeholder (image 0) until the icon worker made it.
QPixmap CListItemDelegate::Thumbnail(int row, QSize size) const {
  const QPixmap made = m_state.pictures->Thumbnail(m_state.theme, m_model.RecordAt(row), size);
  return made.isNull() ? CListPictures::IconPixmap(m_state.theme, 0, size) : made;
}

void CListItemDelegate::PaintThumbnail(QPainter& painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  const bool selected = option.state & QStyle::State_Selected;
  const QRect cell = option.rect.adjusted(2, 2, -2, -2);
  const int textLines = 2 * option.fontMetrics.height();
  const int box = std::max(1, std::min(cell.width(), cell.height() - textLines));
  const QRect picture(cell.x() + (cell.width() - box) / 2, cell.y(), box, box);
  if (selected) painter.fillRect(option.rect, option.palette.highlight());
  const QPixmap thumbnail = Thumbnail(index.row(), picture.size());
  if (!thumbnail.isNull()) {
    const QSize drawn = thumbnail.size();
    painter.drawPixmap(picture.x() + (picture.width() - drawn.width()) / 2,
                       picture.y() + (picture.height() - drawn.height()), thumbnail);
  }
  const QRect text(cell.x(), picture.bottom() + 3, cell.width(), cell.bottom() - picture.bottom() - 2);
  painter.setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  const QString title = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, 2 * text.width());
  painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, title);
}

// The list's small item: the category icon and the title, drawn directly
// rather than through the style's item layout, which lays the text out
// several times per item; the list shows hundreds of them at once.
int ListItemWidth(const QWidget* view, const QFontMetrics& metrics, QSize iconSize, const QString& title) {
  const int margin = ListItemMargin(view, nullptr);
  return margin + iconSize.width() + 2 * margin + metrics.horizontalAdvance(title) + margin;
}

void CListItemDelegate::PaintListItem(QPainter& painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  const bool selected = option.state & QStyle::State_Selected;
  if (selected) painter.fillRect(option.rect, option.palette.highlight());
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : nullptr;
  const int margin = ListItemMargin(widget, &option);
  QRect text = option.rect.adjusted(margin, 0, -margin, 0);
  const auto icon = index.data(Qt::DecorationRole).value<QIcon>();
  if (!icon.isNull()) {
    const QSize size = option.decorationSize;
    icon.paint(&painter, QRect(QPoint(text.left(), text.top() + (text.height() - size.height()) / 2), size));
    text.setLeft(text.left() + size.width() + 2 * margin);
  }
  painter.setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
  if ((option.state & QStyle::State_HasFocus) && style) {
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(option);
    focus.backgroundColor = option.palette.color(selected ? QPalette::Highlight : QPalette::Base);
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, widget);
  }
}

void CListItemDelegate::PaintMediumRow(QPainter& painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  const bool selected = option.state & QStyle::State_Selected;
  if (selected) painter.fillRect(option.rect, option.palette.highlight());
  const QRect icon(option.rect.x() + 2, option.rect.y() + 2, option.rect.height() - 4, option.rect.height() - 4);
  IKestruneRecord* record = m_model.RecordAt(index.row());
  const QPixmap thumbnail = Thumbnail(index.row(), icon.size());
  if (!thumbnail.isNull())
    painter.drawPixmap(icon.x() + (icon.width() - thumbnail.width()) / 2,
                       icon.y() + (icon.height() - thumbnail.height()) / 2, thumbnail);
  const QRect label(icon.right() + 1 + kFrame, option.rect.y(), option.rect.right() - icon.right(),
                    option.rect.height());
  const int half = label.height() / 2;
  const QRect titleRect(QPoint(label.left() + kFrame, label.top()),
                        QPoint(option.rect.right() - 3 * kFrame - kStarBoxWidth, label.top() + half - 1));
  const QRect detailRect(QPoint(label.left() + kFrame, label.top() + half),
                         QPoint(option.rect.right() - kFrame, label.bottom()));
  const QColor text = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
  RowTexts texts = ReadRowTexts(record);
  if (!record) texts.title = index.data().toString();  // the loading text
  if (!texts.title.isEmpty()) {
    painter.setPen(text);
    const QString title = option.fontMetrics.elidedText(texts.title, Qt::ElideRight, std::max(0, titleRect.width()));
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, title);
    const int titleEnd = titleRect.left() + option.fontMetrics.horizontalAdvance(title);
    const QRect stars(titleEnd + 2 * kFrame + kStarSize, titleRect.bottom() + 1 - kStarSize, kStarBoxWidth, kStarSize);
    PaintStars(m_state.stars, painter, stars, 2, texts.rating);
    if (!texts.statusText.isEmpty())
      TreeIcon(texts.statusIcon).paint(&painter, QRect(stars.left() - kStarSize - kFrame, stars.top(), 16, 16));
  }
  const QString detail = m_state.detailText ? m_state.detailText(index.row()) : QString();
  if (!detail.isEmpty()) {
    painter.setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
    QString shown = detail;
    shown.replace(QLatin1Char('\t'), QStringLiteral("    "));
    painter.drawText(detailRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     option.fontMetrics.elidedText(shown, Qt::ElideRight, detailRect.width()));
  }
}

void CListItemDelegate::PaintShelfItem(QPainter& painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  const QPixmap& cellPicture = m_state.pictures->Cell();
  const QSize cellSize = cellPicture.isNull() ? option.rect.size() : cellPicture.size();
  const QRect box = m_state.zooming ? QRect(option.rect.topLeft(), m_state.zoomedBox)
                                    : QRect(option.rect.x() + (option.rect.width() - cellSize.width()) / 2,
                                            option.rect.y(), cellSize.width(), cellSize.height());
  if (box.bottom() < 0 || box.top() > painter.device()->height()) return;
  const bool selected = option.state & QStyle::State_Selected;
  const int icon = m_state.pictures->LookupIcon(m_state.theme, m_model.RecordAt(index.row()));
  if (selected && !m_state.zooming && !(icon >= 0 && m_state.dragging)) {
    if (m_state.glow) m_state.glow->DrawGlow(&painter, std::max(icon, 0), box.x(), box.y(), box.width(), box.height(),
                                             0, kGlowColour);
    return;
  }
  const QPixmap picture = icon < 0 ? cellPicture
                                   : CListPictures::IconPixmap(m_state.theme, icon, box.size());
  if (picture.isNull()) return;
  const bool dimmed = !selected && m_state.dimAlpha < 255;
  if (dimmed) painter.setOpacity(m_state.dimAlpha / 255.0);
  painter.drawPixmap(box, picture);
  painter.setOpacity(1.0);
  if (selected && m_state.dragging) painter.fillRect(box, QColor(kDragShade.red(), kDragShade.green(), kDragShade.blue(), 64));
}

QRect PaintEmptyPanel(QPainter& painter, const QRect& client, const QString& text, const QFont& font, int textHeight) {
  const QRect upper(client.x(), client.y(), client.width(), client.height() / 2);
  const QFontMetrics metrics(font);
  QRect panel(0, 0, metrics.horizontalAdvance(text) + 2 * textHeight, metrics.height() + 4 * textHeight / 3);
  panel.moveCenter(upper.center());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1));
  painter.setBrush(QColor(0xE6, 0xE6, 0xE6));
  painter.drawRoundedRect(panel, textHeight / 5, textHeight / 5);
  painter.setFont(font);
  painter.setPen(QColor(0x20, 0x20, 0x20));
  painter.drawText(panel, Qt::AlignCenter | Qt::TextSingleLine, text);
  painter.restore();
  return panel;
}

QRect EmptyButtonRect(const QRect& panel, int textHeight) {
  return QRect(panel.center().x() - 3 * textHeight, panel.bottom() + 1 + panel.height() / 3, 6 * textHeight,
               2 * textHeight);
}

}  // namespace kestruneui
