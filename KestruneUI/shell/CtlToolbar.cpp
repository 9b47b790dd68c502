/*
 * Builds the strip at the top of the window: a menu row, hidden until Alt opens it, above two tool
 * bars. OnSize is the one place that positions them, and it reports the resulting height to the
 * parent; changes to the menu row or to the visible buttons end there. An event filter on the
 * whole application decides when the menu row comes and goes. Which commands show is worked out by
 * UpdateItemButtons and FilterMenuBar, which work on plain data and need no widget.
 */
#include "CtlToolbar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTimer>
#include <QPainter>

#include <algorithm>

#include "IKestruneTreeController.h"
#include "KestruneRes/ResourceIds.h"
#include "QuorPublished.h"
#include "platform/diag.h"
#include "platform/muldiv.h"
#include "platform/ui/commands.h"
#include "platform/ui/menu.h"
#include "platform/ui/res_text.h"

namespace kestruneui {
namespace {

constexpr UINT WM_SIZE = 0x0005;
constexpr UINT ID_CHECK_UPDATES = 40226;
constexpr UINT ID_ITEM_NEW = 40029;
constexpr UINT ID_ITEM_EDIT = 40030;
constexpr UINT ID_USERS = 40242;
constexpr UINT ID_CHANGE_PASSWORD = 40243;
constexpr UINT ID_BACKUP = 40249;

constexpr ToolbarButton kMainButtons[] = {
    {40039, 0, 0xD0}, {40040, 1, 0xD0}, {ID_ITEM_NEW, 9, 0x50}, {40020, 2, 0x50}, {40024, 3, 0x50}, {40027, 4, 0x58},
    {40030, 5, 0x50}, {40031, 6, 0x50}, {40137, 7, 0x50}, {ID_CHECK_UPDATES, 8, 0x70}};
constexpr ToolbarButton kSecondButtons[] = {{57643, 10, 0x18}, {57644, 11, 0x18}, {0, 0, BTNS_SEP}, {40002, 12, 0x10}};

// The comparison is unsigned, so a negative node counts by its bit pattern: 0 and 5 pass,
// 0xA0000000 just passes, and -1, which is 0xFFFFFFFF, does not.
constexpr bool IsCategoryOrRoot(int node) { return static_cast<std::uint32_t>(node) <= 0xA0000000u; }
constexpr bool IsCategory(int node) { return node != 0 && IsCategoryOrRoot(node); }

bool ContainsCommand(const plat::MenuItem& item, UINT id) {
  return item.id == id || std::ranges::any_of(item.children, [id](const auto& c) { return ContainsCommand(c, id); });
}

// Removes plain items at each depth. A submenu is kept even if its last child goes, and its own id
// is not compared.
void RemoveCommands(std::vector<plat::MenuItem>& items, std::initializer_list<UINT> ids) {
  std::erase_if(items, [&](const plat::MenuItem& item) { return !item.popup && std::ranges::find(ids, item.id) != ids.end(); });
  for (plat::MenuItem& item : items) RemoveCommands(item.children, ids);
}

class CCtlToolbar final : public plat::MessageWindow<QWidget> {
public:
  explicit CCtlToolbar(QWidget* parent);
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void OnSize(int cx);
  void OnUpdateButtons(WPARAM source);
  void LoadMenu();
  void ShowMenuRow(bool show);
  int MenuHeight() const { return m_menuHidden ? 0 : m_menuBar->sizeHint().height(); }
  int SelectedNode() const;
  QAction* MainAction(UINT command) const;

  // Declared first because the initializers of m_frame and the option pointers call it, and
  // members are initialized in order of declaration.
  ShellServices m_services;
  HWND m_frame;
  QMenuBar* m_menuBar;
  CMainToolbar* m_main;
  CMainToolbar* m_second;
  std::vector<CToolbarButton*> m_mainButtons;
  bool m_menuHidden = false;
  bool m_hideAfterClick = false;  // the menu row goes when the current click ends
  // True from Alt going down alone until it is released or another key or a mouse button is
  // pressed.
  bool m_altPending = false;
  int* m_edition;
  int* m_organizeMode;
  int* m_lastCollectionCategory;
  int* m_readOnly;
};

CCtlToolbar::CCtlToolbar(QWidget* parent)
    : MessageWindow(parent),
      m_frame(m_services.FrameWindow()),
      m_menuBar(new QMenuBar(this)),
      m_main(new CMainToolbar(this)),
      m_second(new CMainToolbar(this)),
      m_edition(m_services.IntOption(InfoIntOption::Edition)),
      m_organizeMode(m_services.IntOption(InfoIntOption::OrganizeMode)),
      m_lastCollectionCategory(m_services.IntOption(InfoIntOption::LastCollectionCategory)),
      m_readOnly(m_services.IntOption(InfoIntOption::ReadOnly)) {
  setObjectName(QStringLiteral("Kestrune_Rebar"));
  // Keeps the menu bar inside this widget on platforms that would move it out of the window;
  // OnSize has to place and hide it.
  m_menuBar->setNativeMenuBar(false);
  m_menuBar->installEventFilter(this);
  connect(m_menuBar, &QMenuBar::triggered, this, [this](QAction* action) {
    // A choice ends the menu row at once, before any later click is handled
    // (hiding it moves everything below up).
    ShowMenuRow(false);
    if (const WORD id = plat::CommandId(action); id && m_frame) SendMessageW(m_frame, WM_COMMAND, id, 0);
  });
  // Watching the menu bar alone would miss Alt and clicks in the other widgets of the window.
  qApp->installEventFilter(this);
  SendMessageW(this, UWM_TOOLBAR_LOADMENU, 0, 0);

  const int h = m_services.textHeight;
  const HMODULE res = m_services.resources;
  const std::vector<QImage> normal = LoadImageStrip(res, u"TOOLBARSET32");
  const std::vector<QImage> disabled = LoadImageStrip(res, u"TOOLBARDISABLEDSET32");
  m_main->setObjectName(QStringLiteral("MainToolbar"));
  m_second->setObjectName(QStringLiteral("SecondToolbar"));
  // The margins follow the text height: with h = 16 they are 16 at the sides and 12 above and
  // below.
  m_main->setContentsMargins(h, MulDiv(6, h, 8), h, MulDiv(6, h, 8));
  m_second->setContentsMargins(0, 0, 0, 0);
  m_mainButtons = AddToolbarButtons(m_main, kMainButtons, plat::ResParts(res, IDS_TOOLBAR_MAIN), normal, disabled,
                                    m_frame, m_frame, IDC_REBAR_MAINTOOLBAR);
  // The second table has a separator row, hence the null check that the loop over the main buttons
  // does without.
  for (CToolbarButton* button : AddToolbarButtons(m_second, kSecondButtons, plat::ResParts(res, IDS_UNDO_REDO_HELP),
                                                  normal, disabled, m_frame, m_frame, IDC_REBAR_SECONDTOOLBAR))
    if (button) button->SetShadowText(true);
  for (CToolbarButton* button : m_mainButtons) button->SetShadowText(true);

  // Set before the update below, so that the first layout leaves out the menu row.
  m_menuHidden = true;
  // Relies on the update command being the last row of kMainButtons.
  m_mainButtons.back()->defaultAction()->setVisible(false);  // the update button
  // Has to follow the creation of both bars, because the handler looks up main buttons and lays
  // out the bars.
  SendMessageW(this, UWM_TOOLBAR_UPDATEBUTTONS, 0, 0);
}

bool CCtlToolbar::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  switch (message) {
    case WM_SIZE:
      // Just the width is taken from the message; OnSize works out the height from the contents.
      OnSize(LOWORD(static_cast<std::uintptr_t>(lParam)));
      return true;
    case UWM_TOOLBAR_UPDATEBUTTONS:
      OnUpdateButtons(wParam);
      return true;
    case UWM_TOOLBAR_GETBARS:
      // wParam is the number of handles the caller's array holds; with a number other than 2 the
      // array is left untouched.
      if (wParam == 2 && lParam) {
        auto* bars = reinterpret_cast<HWND*>(lParam);
        bars[0] = m_main;
        bars[1] = m_second;
      }
      return true;
    case UWM_TOOLBAR_LOADMENU:
      LoadMenu();
      return true;
    default:
      return false;
  }
}

// A missing controller, a failed call and a null selection give 0, which UpdateItemButtons treats
// as the root.
int CCtlToolbar::SelectedNode() const {
  auto* tree = quor::Find<IKestruneTreeController>();
  int* selection = nullptr;
  if (tree && SUCCEEDED(tree->GetSelection(1, &selection)) && selection) return *selection;
  return 0;
}

QAction* CCtlToolbar::MainAction(UINT command) const {
  for (CToolbarButton* button : m_mainButtons)
    if (button->Button().command == command) return button->defaultAction();
  return nullptr;
}

// Each command in kItemButtons must have a button in the main bar, because the result of
// MainAction is used directly. The present visibility goes into UpdateItemButtons so that a
// combination it has no rule for leaves the buttons as they are.
void CCtlToolbar::OnUpdateButtons(WPARAM source) {
  ItemButtonVisibility current{};
  for (std::size_t i = 0; i < kItemButtons.size(); ++i) current[i] = MainAction(kItemButtons[i])->isVisible();
  const ItemButtonVisibility next =
      UpdateItemButtons(current, *m_organizeMode, source, SelectedNode(), *m_lastCollectionCategory, *m_readOnly != 0);
  for (std::size_t i = 0; i < kItemButtons.size(); ++i) MainAction(kItemButtons[i])->setVisible(next[i]);
  // New item is always in reach where items can be written.
  MainAction(ID_ITEM_NEW)->setVisible(*m_readOnly == 0);
  // Showing or hiding buttons changes the size hint of the bar, so the layout runs again before
  // the frame is told.
  m_main->adjustSize();
  OnSize(width());
  if (m_frame) SendMessageW(m_frame, WM_FRAME_UPDATECOMMANDS, source, 0);
}

void CCtlToolbar::LoadMenu() {
  // The bar is emptied before the load, so a failed load leaves no menus, and OnSize then gives
  // the row a menu height of 0.
  m_menuBar->clear();
  plat::MenuDescription menu;
  const bool library = *m_edition == 2;
  if (library) plat::DebugPrint(u"Loading library edition menu\n");
  if (!plat::LoadMenuDescription(m_services.resources, library ? MAKEINTRESOURCEW(129) : MAKEINTRESOURCEW(128), &menu))
    return;
  std::u16string login;
  void* data = nullptr;
  int count = 0;
  // count is used as a number of UTF-16 units, not bytes.
  if (m_services.info && SUCCEEDED(m_services.info->GetBuffer(InfoBufferOption::LoginCredentials, &data, &count)) && data)
    login.assign(static_cast<const char16_t*>(data), static_cast<std::size_t>(count));
  // Filtering the description before the menus are built means a removed command never gets an
  // action.
  FilterMenuBar(menu.items, *m_readOnly != 0, login);
  for (const plat::MenuItem& popup : menu.items) {
    // A top-level entry that is not a popup gets no place in the bar.
    if (!popup.popup) continue;
    QMenu* built = plat::BuildMenu(popup.children, m_menuBar);
    built->setTitle(QString::fromStdU16String(popup.text));
    m_menuBar->addMenu(built);
  }
}

void CCtlToolbar::ShowMenuRow(bool show) {
  // Returns when the row is already in the wanted state, which spares a layout when several events
  // ask for the same thing.
  if (show == !m_menuHidden) return;
  m_menuHidden = !show;
  if (!show) m_menuBar->setActiveAction(nullptr);
  OnSize(width());
  update();
}

bool CCtlToolbar::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::MouseButtonPress) m_altPending = false;  // Alt held through a click is not the menu
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // With a popup open, Escape is left to the popup; only the next one closes the row.
    if (watched == m_menuBar && type == QEvent::KeyPress && key->key() == Qt::Key_Escape && !QApplication::activePopupWidget()) {
      ShowMenuRow(false);
      window()->setFocus();
      return true;
    }
    // Alt pressed and released alone, in this window, opens the menu row;
    // Alt pressed while another modifier is held (Ctrl+Alt) does not.
    // `watched` is found among the widgets rather than cast: the filter also
    // sees objects of the web engine whose types carry no run-time type
    // information, so no member of `watched` may be called.
    const QWidgetList widgets = QApplication::allWidgets();
    const auto found = std::find(widgets.begin(), widgets.end(), watched);
    const QWidget* target = found == widgets.end() ? nullptr : *found;
    // Auto-repeat is skipped so that holding Alt down does not count as pressing it again.
    if (!key->isAutoRepeat() && target && target->window() == window()) {
      if (type == QEvent::KeyPress) {
        // Another key press sets this to false. For Alt+F, Alt sets it and F clears it, so the
        // release of Alt opens nothing.
        m_altPending = key->key() == Qt::Key_Alt && (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
      } else if (key->key() == Qt::Key_Alt && m_altPending) {
        m_altPending = false;
        ShowMenuRow(true);
        m_menuBar->setFocus(Qt::ShortcutFocusReason);
        if (!m_menuBar->actions().isEmpty()) m_menuBar->setActiveAction(m_menuBar->actions().first());
      }
    }
  } else if (watched == m_menuBar && type == QEvent::FocusOut && !QApplication::activePopupWidget() &&
             static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) {
    // Focus taken by a click: the row goes once the click is over, so the
    // click lands where the user aimed. The window losing activation keeps
    // the row: on a busy display a closing menu can deactivate the window for
    // a moment, and the focus comes back to the row with the window.
    if (QApplication::mouseButtons() != Qt::NoButton) m_hideAfterClick = true;
    else ShowMenuRow(false);
  } else if (type == QEvent::MouseButtonPress && !m_menuHidden && !QApplication::activePopupWidget()) {
    // A click below the open menu row ends it, once the click is over.
    // `watched` is found among the widgets rather than cast: the filter also
    // sees objects of the web engine whose types carry no run-time type
    // information, so no member of `watched` may be called.
    const QWidgetList widgets = QApplication::allWidgets();
    const auto found = std::find(widgets.begin(), widgets.end(), watched);
    const QWidget* target = found == widgets.end() ? nullptr : *found;
    if (target && target->window() == window() && target != m_menuBar && !m_menuBar->isAncestorOf(target))
      m_hideAfterClick = true;
  } else if (type == QEvent::MouseButtonRelease && m_hideAfterClick) {
    m_hideAfterClick = false;
    // The zero timer runs after the release has been delivered; hiding the row now would move the
    // widget away from under the mouse before it gets the event.
    QTimer::singleShot(0, this, [this] { ShowMenuRow(false); });
  }
  return false;
}

// With h = 16 and cx = 800, a is 3, y is 1 and avail is 794. An open menu row 22 high gives rowTop
// 24; a main bar 40 high then gives a total height of 24 + 6 + 40 = 70. With the row hidden,
// rowTop is 0 and the total is 46.
void CCtlToolbar::OnSize(int cx) {
  const int h = m_services.textHeight;
  const int a = MulDiv(3, h, 16);
  const int y = MulDiv(1, h, 16);
  const int avail = cx - 2 * a;
  int menuWidth = 0;
  int menuHeight = 0;
  int rowTop = 0;
  if (!m_menuHidden) {
    if (!m_menuBar->actions().isEmpty()) {
      menuWidth = std::min(m_menuBar->sizeHint().width(), avail);
      menuHeight = m_menuBar->sizeHint().height();
    }
    m_menuBar->setGeometry(a, y, avail, menuHeight);
    m_menuBar->show();
    rowTop = menuHeight + 2 * y;
  } else {
    m_menuBar->setGeometry(0, 0, 0, 0);
    m_menuBar->hide();
  }
  const QWidget* firstSecond = m_second->widgetForAction(m_second->actions().value(0));
  // Reserves three widths of the first button for the second bar, and nothing if that bar has no
  // first widget.
  const int s = firstSecond ? 3 * firstSecond->sizeHint().width() : 0;
  // Serves as the row height if the main bar has no actions.
  int mainHeight = menuHeight;
  const QSize mainSize = m_main->sizeHint();
  if (!m_main->actions().isEmpty()) {
    mainHeight = mainSize.height();
    // The main bar yields first in a narrow window. With cx = 800, a = 3, s = 90 and a menu 300
    // wide, at most 392 is left for it; the outer max keeps the width from going negative.
    m_main->setGeometry(a, rowTop + a, std::max(0, std::min(mainSize.width(), cx - 6 * a - s - menuWidth)), mainHeight);
  }
  const int height = rowTop + 2 * a + mainHeight;
  if (!m_second->actions().isEmpty()) {
    const int secondHeight = m_second->sizeHint().height();
    // Centers the second bar on the main bar: heights of 40 and 24 move it down by 8.
    m_second->setGeometry(cx - s, rowTop + a + (mainHeight - secondHeight) / 2, s, secondHeight);
  }
  if (parentWidget()) SendMessageW(parentWidget(), UWM_CLIENT_SETTOP, static_cast<WPARAM>(height), 0);
  setGeometry(0, 0, cx, height);
  update();
}

void CCtlToolbar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect all = rect();
  // Mirrors the layout in OnSize plus one row: with h = 16 and a menu 22 high, the strip is 25.
  // The themed part is drawn one pixel higher and ends at row 23, so the rest starts at row 24.
  const int strip = m_menuHidden ? 0 : 2 * MulDiv(1, m_services.textHeight, 16) + MenuHeight() + 1;
  if (strip > 0 && !m_services.PaintPart(painter, u"PaneBackground", 0, QRect(0, -1, all.width(), strip)))
    painter.fillRect(QRect(0, 0, all.width(), strip), palette().window());
  const QRect rest(0, strip > 0 ? strip - 1 : 0, all.width(), all.height() - std::max(strip - 1, 0));
  // A plain color fills the area if the theme part cannot be drawn.
  if (!m_services.PaintPart(painter, u"WindowFrameToolbarBackground", 0, rest)) painter.fillRect(rest, QColor(0x2B5F7A));
}

}  // namespace

// The flags follow the order of kItemButtons. In mode 0 with source 0, node 0 gives {true, false,
// true, false, false, false}, and node 5 turns the second flag on too. Mode 0 with another source
// than 0 or 1 returns v unchanged, apart from the read-only rule.
ItemButtonVisibility UpdateItemButtons(ItemButtonVisibility v, int organizeMode, WPARAM source, int node,
                                       int lastCollectionCategory, bool readOnly) {
  if (organizeMode == 0 && source == 0) {
    v = {IsCategoryOrRoot(node), IsCategory(node), true, false, false, false};
  } else if (organizeMode == 0 && source == 1) {
    v = {false, false, true, true, true, lastCollectionCategory == NODE_HOLDING};
  } else if (organizeMode == 1 || organizeMode == 2) {
    v = {false, false, true, true, true, false};
  }
  // Read-only clears the first five flags and leaves the sixth, so source 1 with NODE_HOLDING
  // still shows the last button.
  if (readOnly) std::fill_n(v.begin(), 5, false);
  return v;
}

void FilterMenuBar(std::vector<plat::MenuItem>& bar, bool readOnly, std::u16string_view login) {
  if (readOnly) {
    // A top-level menu that holds the edit command goes as a whole; the three commands removed
    // next are taken singly from the menus that remain.
    std::erase_if(bar, [](const plat::MenuItem& item) { return item.popup && ContainsCommand(item, ID_ITEM_EDIT); });
    RemoveCommands(bar, {ID_USERS, ID_CHANGE_PASSWORD, ID_BACKUP});
    return;
  }
  // The user name is the part before the first tab. "guest", a tab and more text loses the users
  // command, while "admin" in exactly this spelling keeps it. A login without a tab, or with
  // nothing before it, changes nothing.
  const std::size_t tab = login.find(u'\t');
  if (tab != std::u16string_view::npos && tab > 0 && login.substr(0, tab) != u"admin") RemoveCommands(bar, {ID_USERS});
}

CMainToolbar::CMainToolbar(QWidget* parent) : MessageWindow(parent) {
  // OnSize sets the position of the bar, so the user must not be able to drag or detach it.
  setMovable(false);
  setFloatable(false);
  setIconSize({16, 16});
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // Lets the background painted by the parent show through between the buttons.
  setAttribute(Qt::WA_TranslucentBackground);
  setStyleSheet(QStringLiteral("QToolBar { background: transparent; border: none; }"));
}

QWidget* MakeCtlToolbar(QWidget* parent) {
  auto* rebar = new CCtlToolbar(parent);
  // A child created after its parent is already on screen stays hidden until it is shown
  // explicitly.
  rebar->show();
  return rebar;
}

}  // namespace kestruneui
