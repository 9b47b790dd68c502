/*
 * A push button that paints itself off-screen and opens a menu under itself when clicked. The menu
 * must be loaded first, since captions and item changes look their entry up in it and do nothing
 * when it is not found. A click asks the command target to prepare the menu, shows it, and posts
 * the chosen command back to that target.
 */
#include "MenuButton.h"

#include <QAction>
#include <QApplication>
#include <QActionGroup>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionButton>

#include "AlphaMemDC.h"
#include "platform/ui/commands.h"
#include "platform/ui/dc.h"
#include "platform/ui/menu.h"
#include "platform/ui/modal.h"

namespace kestruneui {

constexpr int kArrowBox = 16;
constexpr int kArrowArea = 22;
constexpr int kMaxCaption = 259;

// Draws the part of the parent's background that lies behind the child, placed at the origin of
// dc. Only the background flag is passed, so the parent's children, this button among them, are
// not rendered again.
void PaintParentBackground(HWND child, HDC dc) {
  QWidget* parent = child != nullptr ? child->parentWidget() : nullptr;
  if (parent == nullptr || dc == nullptr) return;
  const QRect area(child->pos(), child->size());
  dc->save();
  parent->render(dc, QPoint(0, 0), QRegion(area), QWidget::DrawWindowBackground);
  dc->restore();
}

CMenuButtonCtrl::CMenuButtonCtrl(QWidget* parent) : MessageWindow(parent) {
  QObject::connect(this, &QPushButton::clicked, this, [this] { DropDown(); });
  InitStyleAndFonts();
}

CMenuButtonCtrl::~CMenuButtonCtrl() = default;

void CMenuButtonCtrl::InitStyleAndFonts() {
  setFont(QApplication::font("QMessageBox"));
  // Hover tracking repaints the button when the mouse enters or leaves, which paintEvent() needs
  // because the face's opacity depends on underMouse().
  setAttribute(Qt::WA_Hover);
}

int CMenuButtonCtrl::LoadSortMenu(HMODULE module) {
  std::unique_ptr<QMenu> menu(plat::LoadPopupMenu(module, u"MENU_ITEMSORT", 0, nullptr));
  if (!menu) {
    setText(QStringLiteral("    "));
    return 0;
  }
  // The menu has to be stored before the caption is set, because FindItem() searches m_menu.
  m_menu = std::move(menu);
  SetCaptionFromMenu(0, MF_BYPOSITION);
  return 0;
}

// With MF_BYPOSITION the item is an index, checked against the number of entries; otherwise it is
// a command id, searched for in the top level of the menu only. Callers must expect null.
QAction* CMenuButtonCtrl::FindItem(UINT item, UINT flags) const {
  if (!m_menu) return nullptr;
  const QList<QAction*> actions = m_menu->actions();
  if (flags & MF_BYPOSITION) return item < static_cast<UINT>(actions.size()) ? actions[static_cast<qsizetype>(item)] : nullptr;
  for (QAction* action : actions)
    if (plat::CommandId(action) == item) return action;
  return nullptr;
}

int CMenuButtonCtrl::SetCaptionFromMenu(UINT item, UINT flags) {
  if (const QAction* action = FindItem(item, flags))
    setText(QStringLiteral("  %1  ").arg(action->text().left(kMaxCaption)));
  return 0;
}

int CMenuButtonCtrl::SetRadioItem(UINT commandId) {
  if (QAction* action = FindItem(commandId, MF_BYCOMMAND)) {
    action->setCheckable(true);
    // The group is a child of its action and is deleted with it. An action that already belongs to
    // a group keeps it. The check mark itself is not set here.
    if (action->actionGroup() == nullptr) action->setActionGroup(new QActionGroup(action));
  }
  return 0;
}

int CMenuButtonCtrl::SetLeftAligned() {
  m_alignment = BS_LEFT;
  update();
  return 0;
}

void CMenuButtonCtrl::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F4) {
    // click() emits the same signal as the mouse does, so F4 also ends in DropDown(), and a
    // disabled button ignores it.
    click();
    return;
  }
  QPushButton::keyReleaseEvent(event);
}

void CMenuButtonCtrl::DropDown() {
  if (!m_menu) return;
  // The target checks and enables the entries before the menu shows.
  if (m_commandTarget != nullptr) SendMessageW(m_commandTarget, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m_menu.get()), 0);
  const UINT command = plat::TrackPopupMenu(m_menu.get(), mapToGlobal(QPoint(2, height() - 2)));
  // Zero means nothing was chosen. The command is posted, not sent, so the target handles it after
  // this click handler has returned.
  if (command != 0 && m_commandTarget != nullptr) PostMessageW(m_commandTarget, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
}

void CMenuButtonCtrl::paintEvent(QPaintEvent*) {
  QImage canvas(size(), QImage::Format_RGB32);
  canvas.fill(palette().color(QPalette::Window));
  {
    // This painter ends with the enclosing block, before the finished canvas is drawn to the
    // window.
    QPainter p(&canvas);
    PaintParentBackground(this, &p);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    const bool hot = isDown() || underMouse() || hasFocus();
    {
      CAlphaMemDC face(&p, RECT{0, 0, width(), height()});
      // The opacity is set for the bevel alone; the arrow and caption are drawn straight to p once
      // this scope has closed.
      face.opacity = hot ? 255 : m_normalOpacity;
      style()->drawControl(QStyle::CE_PushButtonBevel, &option, face.dc(), this);
    }
    QRect content = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const QColor textColour = palette().color(isEnabled() ? QPalette::ButtonText : QPalette::PlaceholderText);
    if (m_dropDown) {
      // An etched line, then the arrow in the rightmost 16 pixels.
      const int x = content.right() + 1 - 20;
      p.fillRect(QRect(x, content.top() + 3, 1, content.height() - 6), palette().color(QPalette::Mid));
      p.fillRect(QRect(x + 1, content.top() + 3, 1, content.height() - 6), palette().color(QPalette::Light));
      QStyleOption arrow;
      arrow.initFrom(this);
      arrow.rect = QRect(content.right() + 1 - kArrowBox, content.top(), kArrowBox, content.height());
      arrow.palette.setColor(QPalette::ButtonText, textColour);
      style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
      // Keeps the caption clear of the line and arrow. With content.right() at 99, the arrow box
      // starts at 84, the line covers 80 and 81, and the caption now ends at 77.
      content.setRight(content.right() - kArrowArea);
    }
    p.setFont(font());
    SetTextColor(&p, RGB(static_cast<BYTE>(textColour.red()), static_cast<BYTE>(textColour.green()), static_cast<BYTE>(textColour.blue())));
    SetBkMode(&p, TRANSPARENT);
    const UINT align = m_alignment == BS_LEFT ? DT_LEFT : m_alignment == BS_RIGHT ? DT_RIGHT : DT_CENTER;
    // While the button is held down the caption moves one pixel right and down; the arrow stays in
    // place.
    RECT box = plat::ToRect(isDown() ? content.translated(1, 1) : content);
    const QString caption = text();
    DrawTextW(&p, reinterpret_cast<const char16_t*>(caption.utf16()), static_cast<int>(caption.size()), &box,
              align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_HIDEPREFIX);
  }
  QPainter window(this);
  window.drawImage(0, 0, canvas);
}

}  // namespace kestruneui
