/*
 * Supplies what the skinned shell widgets share: shadowed text, picture strips, access to the
 * application's services, and toolbar buttons with drop-down menus. AddToolbarButtons turns a
 * table into actions bound to commands, each shown by a CToolbarButton. A press on a button's
 * arrow takes another path: the menu owner is asked for a menu by WM_NOTIFY, and the choice goes
 * back to it as WM_COMMAND. The services may be absent, and ShellServices then answers with
 * fallbacks.
 */
#include "ToolbarKit.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QToolBar>
#include <QWidgetAction>

#include "ComponentState.h"
#include "QuorPublished.h"
#include "platform/resource.h"
#include "platform/ui/commands.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"

namespace kestruneui {
namespace {

// These values carry no alpha; QColor built from a QRgb ignores it and is opaque.
constexpr QRgb kShadowText = 0xFFFFFF;
constexpr QRgb kShadow = 0x093A52;         // RGB 9, 58, 82
constexpr QRgb kShadowNoPrefix = 0x878700;  // RGB 135, 135, 0
constexpr QRgb kShadowGlyph = 0xE6E6E6;

}  // namespace

// The shadow is drawn first, two pixels right and down, so the text lies over it. The painter is
// left with the text colour as its pen.
void DrawShadowText(QPainter& painter, const QRect& rect, int flags, const QString& text, QRgb colour,
                    QRgb shadow) {
  painter.setPen(QColor(shadow));
  painter.drawText(rect.translated(2, 2), flags, text);
  painter.setPen(QColor(colour));
  painter.drawText(rect, flags, text);
}

// Cuts square pictures from left to right out of the strip's top rows. A width of 50 with size 16
// gives three pictures and drops the last 2 columns. A missing or too low bitmap gives an empty
// list.
std::vector<QImage> LoadImageStrip(HMODULE module, const char16_t* name, int size) {
  plat::BitmapData bitmap;
  std::vector<QImage> images;
  if (size <= 0 || !plat::LoadBitmapData(module, name, &bitmap) || bitmap.height < size) return images;
  // This image only borrows the bitmap's pixels, which end with the function. The copies taken
  // below own theirs and can be returned.
  const QImage strip(reinterpret_cast<const uchar*>(bitmap.pixels.data()), bitmap.width, bitmap.height,
                     bitmap.width * 4, QImage::Format_ARGB32);
  for (int x = 0; x + size <= bitmap.width; x += size) images.push_back(strip.copy(x, 0, size, size));
  return images;
}

ShellServices::ShellServices()
    : info(quor::Find<IKestruneInfo>()),
      sysInfo(quor::Find<ISysInfo>()),
      frame(quor::Find<IKestruneFrame>()),
      painter(quor::CreateObject<IFramePainter>(u"QuorRTG", u"IFramePainter")),
      resources(ResourceInstance()) {
  // The second source is asked only when the first has no resource module.
  if (!resources) QuorGetResource(&resources);
  if (sysInfo) sysInfo->GetValue(SYSINFO_TEXTHEIGHT, &textHeight);
  // Layouts are computed from this height, so it must be positive; the default font supplies it
  // when the system information does not. Font metrics need the Qt application object to exist.
  if (textHeight <= 0) textHeight = QFontMetrics(QFont()).height();
}

HWND ShellServices::FrameWindow() const {
  HWND window = nullptr;
  if (frame) frame->GetWindowHandle(&window);
  return window;
}

// Never answers null, so callers can read and write without a test. On failure each call adds a
// separate zero cell, which lives with this object and is not shared with later calls. Each cell
// is allocated by itself, so its address holds while the list grows.
int* ShellServices::IntOption(InfoIntOption option) {
  int* cell = nullptr;
  if (info && SUCCEEDED(info->GetIntPtr(option, &cell)) && cell) return cell;
  return m_fallbacks.emplace_back(std::make_unique<int>(0)).get();
}

// Answers false when there is no painter or the painting fails, leaving a fallback to the caller.
bool ShellServices::PaintPart(QPainter& p, const char16_t* part, int frameIndex, const QRect& rect) const {
  const FRAMESTATE state{1, frameIndex};
  return painter && SUCCEEDED(painter->Paint(part, &p, rect.x(), rect.y(), rect.width(), rect.height(), &state));
}

CToolbarButton::CToolbarButton(QWidget* parent, const ToolbarButton& button, HWND menuOwner, UINT toolbarId)
    : QToolButton(parent), m_button(button), m_menuOwner(menuOwner), m_toolbarId(toolbarId) {
  setAutoRaise(true);
  setToolButtonStyle((button.style & BTNS_SHOWTEXT) ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
}

// The arrow's strip is as wide as the font is high. Size hint, painting and hit test all use this
// width, so they must change together.
int CToolbarButton::ArrowWidth() const { return IsDropDown() ? fontMetrics().height() : 0; }

QSize CToolbarButton::sizeHint() const {
  const QSize base = QToolButton::sizeHint();
  return {base.width() + ArrowWidth(), base.height()};
}

void CToolbarButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  // Keeps the style's drawing out of the arrow strip on the right.
  option.rect.setWidth(width() - ArrowWidth());
  const bool shadowText = m_shadow && isEnabled() && (m_button.style & BTNS_SHOWTEXT);
  // The shadowed text replaces the style's own.
  if (shadowText) option.text.clear();
  style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, this);
  if (shadowText) {
    // Leaves room for the icon, a margin on both sides and 4 pixels: an icon of 16 with a margin
    // of 2 puts the text at 24.
    const int textLeft = option.iconSize.width() + 2 * style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, this) + 4;
    const QRect textRect = option.rect.adjusted(textLeft, 0, 0, 0);
    // Drawn text does not go through the style, so the mnemonic ampersands are removed here unless
    // the button shows them literally.
    const QString text = (m_button.style & BTNS_NOPREFIX) ? this->text() : QString(this->text()).remove(u'&');
    const QString shown = fontMetrics().elidedText(text, Qt::ElideRight, textRect.width());
    DrawShadowText(painter, textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown, kShadowText,
                   (m_button.style & BTNS_NOPREFIX) ? kShadowNoPrefix : kShadow);
  }
  if (!IsDropDown() || !isEnabled()) return;
  QStyleOption arrow;
  arrow.initFrom(this);
  const int w = ArrowWidth();
  // A centred square inset by a quarter: with a strip of 16 in a button 24 high, it starts at y 4
  // and the arrow gets 8 by 8 pixels.
  arrow.rect = QRect(width() - w, (height() - w) / 2, w, w).adjusted(w / 4, w / 4, -w / 4, -w / 4);
  if (m_shadow) {
    arrow.palette.setColor(QPalette::ButtonText, QColor(kShadow));
    arrow.rect.translate(2, 2);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
    // Moves back by the shadow's offset so that the glyph lands in its own place.
    arrow.rect.translate(-2, -2);
    arrow.palette.setColor(QPalette::ButtonText, QColor(kShadowGlyph));
  }
  style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}

void CToolbarButton::mousePressEvent(QMouseEvent* event) {
  // A whole-drop-down button opens its menu from anywhere, a split one only from the arrow strip.
  const bool onArrow = (m_button.style & BTNS_WHOLEDROPDOWN) ||
                       ((m_button.style & BTNS_DROPDOWN) && event->position().x() >= width() - ArrowWidth());
  if (event->button() == Qt::LeftButton && onArrow && isEnabled()) {
    // The base class is not called, so opening the menu does not also click the button's own
    // command.
    ShowDropDown();
    return;
  }
  QToolButton::mousePressEvent(event);
}

void CToolbarButton::ShowDropDown() {
  if (!m_menuOwner) return;
  // As the toolbar control tells it: from the toolbar, the button's
  // rectangle in the toolbar's coordinates.
  const QRect r = geometry();
  // QRect's right and bottom are the last pixels inside, while the notification wants the edges
  // past them: left 10 with width 30 has right 39 and is sent as 40.
  NMTOOLBAR notify{{parentWidget(), m_toolbarId, TBN_DROPDOWN},
                   static_cast<int>(m_button.command),
                   {r.left(), r.top(), r.right() + 1, r.bottom() + 1}};
  // The notification and the menu both run other code that may delete this button. Members may be
  // touched after either only while this pointer is still set.
  QPointer<CToolbarButton> alive(this);
  setDown(true);
  auto* menu = reinterpret_cast<HMENU>(
      SendMessageW(m_menuOwner, WM_NOTIFY, m_toolbarId, reinterpret_cast<LPARAM>(&notify)));
  if (!alive) return;
  // Opens at the button's lower left corner. Without a menu, or when it is dismissed, the choice
  // is 0 and no command is sent.
  const UINT chosen = menu ? plat::TrackPopupMenu(menu, mapToGlobal(QPoint(0, height()))) : 0;
  if (!alive) return;
  setDown(false);
  if (chosen) SendMessageW(m_menuOwner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
}

// The answer has one element per table row, null for a separator, so table indexes fit it. Texts
// are also looked up by table row, so separators take up a text position too. The toolbar keeps
// ownership of the buttons.
std::vector<CToolbarButton*> AddToolbarButtons(QToolBar* toolbar, std::span<const ToolbarButton> table,
                                               const QStringList& texts, const std::vector<QImage>& normal,
                                               const std::vector<QImage>& disabled, HWND commandTarget,
                                               HWND menuOwner, UINT toolbarId) {
  std::vector<CToolbarButton*> buttons;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const ToolbarButton& row = table[i];
    if (row.style & BTNS_SEP) {
      toolbar->addSeparator();
      buttons.push_back(nullptr);
      continue;
    }
    auto* action = new QWidgetAction(toolbar);
    const auto image = static_cast<std::size_t>(row.image);
    QIcon icon;
    // A picture index outside a strip adds no picture for that state; without a disabled picture,
    // Qt derives one from the normal picture.
    if (image < normal.size()) icon.addPixmap(QPixmap::fromImage(normal[image]), QIcon::Normal);
    if (image < disabled.size()) icon.addPixmap(QPixmap::fromImage(disabled[image]), QIcon::Disabled);
    action->setIcon(icon);
    const QString text = static_cast<qsizetype>(i) < texts.size() ? texts[static_cast<qsizetype>(i)] : QString();
    action->setText(text);
    action->setToolTip(QString(text).remove(u'&'));
    plat::BindCommand(action, static_cast<WORD>(row.command), commandTarget);
    auto* button = new CToolbarButton(toolbar, row, menuOwner, toolbarId);
    // The button takes icon, text and tooltip from the action and triggers it when clicked, which
    // sends the bound command.
    button->setDefaultAction(action);
    // The action takes ownership of the button, and the toolbar owns the action as its parent.
    action->setDefaultWidget(button);
    toolbar->addAction(action);
    buttons.push_back(button);
  }
  return buttons;
}

}  // namespace kestruneui
