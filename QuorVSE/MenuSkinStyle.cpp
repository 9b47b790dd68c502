#include "MenuSkinStyle.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include "IVisualStyleMan.h"
#include "platform/ui/commands.h"

namespace QuorVSE {
namespace {

constexpr char16_t kBackground[] = u"MenuBkgnd";
constexpr char16_t kCheckmarks[] = u"MenuCheckmark";
constexpr char16_t kIcons[] = u"MenuBitmaps";
constexpr int kBackgroundFrame = 0, kHighlightFrame = 1, kCheckFrame = 0, kRadioFrame = 2;
const QColor kSeparator(210, 210, 210);
// Icons and text are laid out from the item's left by the thickness of the
// popup border the skin was drawn for; Qt's menu items start at the panel's edge.
constexpr int kBorder = 3;
// Between an item's text and its key text.
constexpr int kKeyGap = 24;

bool HighlightsRange(const QMenu& menu) { return (plat::MenuData(&menu) & MENUDATA_HIGHLIGHTRANGE) != 0; }

}  // namespace

CommandIconMap MapCommandIcons(const UINT* commandIds, int count) {
  CommandIconMap icons;
  for (int i = 0; commandIds && i < count; ++i) icons[commandIds[i]] = i;
  return icons;
}

CMenuSkinStyle::CMenuSkinStyle(QStyle* base, IFramePainter* painter, const CommandIconMap* icons)
    : QProxyStyle(base), m_painter(painter), m_icons(icons) {}

bool CMenuSkinStyle::PaintPart(const char16_t* part, int frame, QPainter* painter, const QRect& rect) const {
  const FRAMESTATE state{1, frame};
  painter->save();
  const HRESULT hr = m_painter->Paint(part, painter, rect.x(), rect.y(), rect.width(), rect.height(), &state);
  painter->restore();
  return SUCCEEDED(hr);
}

void CMenuSkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
  const bool menu = qobject_cast<const QMenu*>(widget) != nullptr;
  // The skin's background covers the border too; without it the base style draws.
  if (menu && element == PE_PanelMenu && PaintPart(kBackground, kBackgroundFrame, painter, option->rect)) return;
  if (menu && element == PE_FrameMenu) return;
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void CMenuSkinStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
  const auto* menu = qobject_cast<const QMenu*>(widget);
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (menu && element == CE_MenuEmptyArea) return;  // the panel already holds the skin there
  if (menu && item && element == CE_MenuItem) return PaintItem(*item, *menu, painter);
  QProxyStyle::drawControl(element, option, painter, widget);
}

void CMenuSkinStyle::PaintItem(const QStyleOptionMenuItem& item, const QMenu& menu, QPainter* painter) const {
  const QRect r = item.rect;
  const QList<QAction*> actions = menu.actions();
  QAction* const action = menu.actionAt(r.center());
  const qsizetype index = actions.indexOf(action);
  const qsizetype selected = actions.indexOf(menu.activeAction());
  const bool enabled = item.state & State_Enabled;
  const bool separator = item.menuItemType == QStyleOptionMenuItem::Separator;

  const bool inRange = HighlightsRange(menu) && selected >= 0 && index >= 0 && index <= selected;
  const bool current = (item.state & State_Selected) && !separator && !item.text.isEmpty() && enabled;
  if (inRange || current) PaintPart(kBackground, kHighlightFrame, painter, r);

  // Icons and marks sit at the left, indented by the border; an icon-only item centres its icon.
  const int icon = pixelMetric(PM_SmallIconSize, &item, &menu);
  const int arrow = pixelMetric(PM_ScrollBarExtent, &item, &menu);
  const int iconLeft = item.text == QLatin1String(" ") ? r.left() + (r.width() - icon) / 2 : r.left() + kBorder;
  const QRect iconRect(iconLeft, r.top() + (r.height() - icon) / 2, icon, icon);
  if (action) {
    const auto mapped = m_icons->find(plat::CommandId(action));
    if (mapped != m_icons->end()) PaintPart(kIcons, mapped->second, painter, iconRect);
  }
  if (item.checked) {
    const bool radio = item.checkType == QStyleOptionMenuItem::Exclusive;
    PaintPart(kCheckmarks, radio ? kRadioFrame : kCheckFrame, painter, iconRect);
  }

  const QRect textArea(QPoint(r.left() + icon + 3 * kBorder, r.top()), QPoint(r.right() - arrow, r.bottom()));
  painter->save();
  if (separator) {
    painter->setPen(QPen(kSeparator, 1));
    const int middle = r.top() + r.height() / 2;
    painter->drawLine(textArea.left(), middle, textArea.right(), middle);
  } else {
    const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
    painter->setPen(item.palette.color(group, QPalette::WindowText));
    const qsizetype tab = item.text.indexOf(u'\t');
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    painter->drawText(textArea, flags | Qt::AlignLeft, item.text.left(tab));
    // The key text ends where the text area does, clear of the menu's edge.
    if (tab >= 0) painter->drawText(textArea, flags | Qt::AlignRight, item.text.mid(tab + 1));
  }
  painter->restore();

  if (item.menuItemType == QStyleOptionMenuItem::SubMenu) {
    QStyleOptionMenuItem arrowOption = item;
    arrowOption.rect = QRect(r.right() + 1 - arrow, r.top(), arrow, r.height());
    baseStyle()->drawPrimitive(PE_IndicatorArrowRight, &arrowOption, painter, &menu);
  }
}

QSize CMenuSkinStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                       const QWidget* widget) const {
  QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
  if (type != CT_MenuItem || !qobject_cast<const QMenu*>(widget)) return result;
  // Room for the icon column, the text, a gap before the key text, and the
  // submenu arrow's column (the right margin of items with a key text). The
  // menu adds the widest key text itself.
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  const bool hasKey = item && item->text.contains(u'\t');
  const int needed = size.width() + pixelMetric(PM_SmallIconSize, option, widget) + 3 * kBorder +
                     (hasKey ? kKeyGap : 0) + pixelMetric(PM_ScrollBarExtent, option, widget);
  result.setWidth(std::max(result.width(), needed));
  return result;
}

void CMenuSkinStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  if (qobject_cast<QMenu*>(widget)) widget->installEventFilter(this);
}

void CMenuSkinStyle::unpolish(QWidget* widget) {
  if (qobject_cast<QMenu*>(widget)) widget->removeEventFilter(this);
  QProxyStyle::unpolish(widget);
}

bool CMenuSkinStyle::eventFilter(QObject* watched, QEvent* event) {
  // A move of the selection changes every item up to it in a range menu, where
  // the menu itself repaints only the two items it knows about.
  const QEvent::Type type = event->type();
  auto* menu = qobject_cast<QMenu*>(watched);
  if (menu && HighlightsRange(*menu) &&
      (type == QEvent::MouseMove || type == QEvent::KeyPress || type == QEvent::Leave))
    menu->update();
  return QProxyStyle::eventFilter(watched, event);
}

}  // namespace QuorVSE
