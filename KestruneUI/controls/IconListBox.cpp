/*
 * Paints list rows as an icon beside two lines of text, and rewrites a plain decimal string in the
 * default locale's notation. The constructor installs the delegate; a row then takes its height
 * from ItemHeight() and its text and icon from the item data that AddEntry() stores. The text
 * stays one string and is split at its first line feed only while painting.
 */
#include "IconListBox.h"

#include <QApplication>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QStyledItemDelegate>

#include "platform/ui/dc.h"

namespace kestruneui {
namespace {

constexpr int kTextLeft = 36;
const QColor kGrey(128, 128, 128);

COLORREF FromQColor(const QColor& c) {
  return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

void DrawLine(QPainter* p, const QString& text, RECT box, UINT format) {
  DrawTextW(p, reinterpret_cast<const char16_t*>(text.utf16()), static_cast<int>(text.size()), &box, format);
}

class IconEntryDelegate final : public QStyledItemDelegate {
public:
  explicit IconEntryDelegate(CIconListBoxCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), m_list->ItemHeight());
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QPalette& palette = m_list->palette();
    const bool enabled = m_list->isEnabled();
    // A disabled list shows no highlight even on a selected row; both of its text lines are then
    // grey.
    const bool selected = enabled && (option.state & QStyle::State_Selected);
    const QColor back = palette.color(selected ? QPalette::Highlight : QPalette::Base);
    const QColor text = selected ? palette.color(QPalette::HighlightedText) : enabled ? palette.color(QPalette::Text) : kGrey;
    const QColor description = selected ? palette.color(QPalette::HighlightedText) : kGrey;
    const QRect r = option.rect;
    p->save();
    p->fillRect(r, back);
    const QString all = index.data(Qt::DisplayRole).toString();
    const qsizetype feed = all.indexOf(u'\n');
    QFont regular = QApplication::font();
    QFont bold = regular;
    bold.setWeight(QFont::Bold);
    SetBkMode(p, TRANSPARENT);
    // The title is bottom-aligned in the upper half and the description top-aligned in the lower,
    // so they meet here: a row at 0 of height 32 splits at 16. The + 1 terms below turn QRect's
    // inclusive edges into a RECT's exclusive ones.
    const int middle = r.top() + r.height() / 2;
    p->setFont(bold);
    SetTextColor(p, FromQColor(text));
    DrawLine(p, feed < 0 ? all : all.left(feed), RECT{r.left() + kTextLeft, r.top(), r.right() + 1, middle},
             DT_SINGLELINE | DT_BOTTOM | DT_NOPREFIX | DT_END_ELLIPSIS);
    p->setFont(regular);
    SetTextColor(p, FromQColor(description));
    DrawLine(p, feed < 0 ? QString() : all.mid(feed + 1), RECT{r.left() + kTextLeft, middle, r.right() + 1, r.bottom() + 1},
             DT_SINGLELINE | DT_TOP | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (option.state & QStyle::State_HasFocus) {
      p->setPen(QPen(palette.color(QPalette::Text), 1, Qt::DotLine));
      // A one-pixel pen reaches one pixel past the rectangle's width and height, so it is shrunk
      // to stay inside the row.
      p->drawRect(r.adjusted(0, 0, -1, -1));
    }
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) {
      const int size = m_list->style()->pixelMetric(QStyle::PM_LargeIconSize);
      icon.paint(p, QRect(r.left() + 1, r.top(), size, size));
    }
    p->restore();
  }

private:
  CIconListBoxCtrl* m_list;
};

}  // namespace

CIconListBoxCtrl::CIconListBoxCtrl(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new IconEntryDelegate(this));
  setUniformItemSizes(true);
}

void CIconListBoxCtrl::SetItemHeight(int height) {
  m_itemHeight = height;
  // Rows are laid out with the height known at the time, so entries already present need a new
  // layout.
  doItemsLayout();
}

int CIconListBoxCtrl::AddEntry(const QString& text, const QIcon& icon) {
  auto* item = new QListWidgetItem(text, this);
  // Without an icon the role stays unset, and paint() reads a null icon and skips it.
  if (!icon.isNull()) item->setData(Qt::DecorationRole, icon);
  return count() - 1;
}

// Example with "," and "." as separators: "-001234.50" loses its leading zeros, gets a separator
// where three digits remain, and becomes "-1,234.50". ".5" becomes "0.5" and "5." becomes "5".
std::u16string& FormatLocaleNumber(std::u16string& out, const std::u16string& value) {
  out = value;
  const QString text = QString::fromStdU16String(value);
  static const QRegularExpression number(QStringLiteral(R"(^(-?)(\d*)(?:\.(\d*))?$)"));
  const QRegularExpressionMatch m = number.match(text);
  // The pattern also matches "", "-" and ".", which hold no digit; they go back unchanged.
  if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) return out;
  const QLocale locale;
  QString whole = m.captured(2);
  whole.remove(QRegularExpression(QStringLiteral("^0+(?=\\d)")));
  if (whole.isEmpty()) whole = QStringLiteral("0");
  QString grouped;
  for (qsizetype i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += locale.groupSeparator();
    grouped += whole[i];
  }
  QString formatted = (m.captured(1).isEmpty() ? QString() : locale.negativeSign()) + grouped;
  if (!m.captured(3).isEmpty()) formatted += locale.decimalPoint() + m.captured(3);  // digits after "."
  out = formatted.toStdU16String();
  return out;
}

}  // namespace kestruneui
