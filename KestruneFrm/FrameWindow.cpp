/*
 * Runs the main window: it creates the band controls and the client, places them, draws and tracks
 * its own caption when there is no composition, and routes window messages. OnCreate has to run
 * before the window is shown or connected, since it makes the children that the later steps use.
 * Messages enter through ProcessWindowMessage, which handles a few itself and leaves the rest to
 * the commands object. The library opener calls back through the private hooks to stop the
 * workers, fill the views or clear them. Settings are read and written in place through the info
 * object's buffers and the shared cells in m_parts.
 */
#include "FrameWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

#include <algorithm>

#include "FieldKeys.h"
#include "FrameTexts.h"
#include "FrameViews.h"
#include "KestruneRes/ResourceIds.h"
#include "KestruneSkinParts.h"
#include "LoginFile.h"
#include "QuorZad.h"
#include "platform/diag.h"
#include "platform/file_version.h"
#include "platform/format.h"
#include "platform/module.h"
#include "platform/resource.h"
#include "platform/ui/commands.h"

namespace kestrunefrm {
namespace {

// These two values are what the WindowCmdShow setting holds between runs, so changing them would
// misread a saved state.
constexpr int kShowNormal = 1;
constexpr int kShowMaximized = 3;
// Width in pixels of the strip that resizes: in a window 800 wide, x from 0 to 3 is the left edge
// and x from 796 to 799 the right one.
constexpr int kResizeEdge = 4;

// The popup menus' icons, icon i for command i.
constexpr UINT kMenuIconCommands[] = {30003, 30004, 30005, 30006, 30007, 30008, 30009, 30010, 30011,
                                      30002, 30121, 30122, 30123, 30124, 30125, 30126, 40153, 40154,
                                      40155, 40156, 40157, 40158, 59901, 59902, 59903, 59904, 59905,
                                      59906, 59907, 59908, 59909, 59910, 59911, 59912, 59913, 59914};
static_assert(static_cast<int>(std::size(kMenuIconCommands)) == kMenuSkinParts[2].info.FrameCount,
              "one menu icon per command");

// The frame number picks the picture within the part; for caption buttons it is the button's entry
// in m_buttons. Without a painter nothing is drawn.
void PaintPart(IFramePainter* painter, QPainter* dc, const char16_t* name, const QRect& rect, int frame) {
  const FRAMESTATE state{1, frame};
  if (painter) painter->Paint(name, dc, rect.x(), rect.y(), rect.width(), rect.height(), &state);
}

}  // namespace

// Keeps a reference to the parts and hands raw pointers from them to the opener, so the parts must
// outlive the window. No child control is made here; that waits for OnCreate.
CFrameWindow::CFrameWindow(FrameParts& parts) : m_parts(parts) {
  setObjectName(QStringLiteral("Kestrune_AppHost"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  setMouseTracking(true);
  // Without composition the window draws its own caption, so the window manager's frame is turned
  // off; the mouse handlers then take over moving and resizing.
  if (!m_parts.composition) setWindowFlag(Qt::FramelessWindowHint);
  m_metrics = ComputeMetrics(m_parts.textHeight, m_parts.composition ? 0 : m_parts.textHeight, m_parts.composition);
  LibraryOpenContext context;
  context.window = this;
  context.resources = m_parts.resources;
  context.info = m_parts.info.get();
  context.dialogs = m_parts.dialogs.get();
  context.layer = m_parts.layer.get();
  context.makeProbe = [] { return quor::CreateObject<IKestruneDataLayer>(u"KestruneDLPG", u"IKestruneDataLayer"); };
  context.hooks = this;
  m_opener = std::make_unique<CLibraryOpener>(std::move(context));
  m_commands = std::make_unique<CFrameCommands>(m_parts, this);
  // The filter sits on the application because a popup menu gets its own Show event, which this
  // window would not see. It therefore runs for events of other objects too and has to stay cheap.
  qApp->installEventFilter(this);
  new CFieldKeyGuard(this);  // owned by the window
}

CFrameWindow::~CFrameWindow() = default;

// Where the band ends, without the connection bar, which LayoutChildren adds itself. With a
// caption of 30 and a band of 40 this is 70, or 40 under composition.
int CFrameWindow::TopOfClient() const { return m_parts.composition ? m_metrics.band : m_metrics.caption + m_metrics.band; }

// The order matters: the band controls exist before the search edit is asked for, the client is
// created before its window is fetched, and the layout comes last, when the children it places are
// there.
void CFrameWindow::OnCreate() {
  ApplyWindowRect();
  if (m_parts.server) m_parts.server->Start();
  for (const SkinPart& part : kFrameSkinParts) {
    // A part that fails to load is only logged, and the start goes on without its picture.
    if (FAILED(m_parts.painter->LoadFromResource(part.name, m_parts.resources, part.resource, &part.info))) {
      plat::DebugPrint(u"KestruneFrm: the frame part %s could not be loaded", part.name);
    }
  }
  IKestruneCtlPool* pool = m_parts.pool;
  // The window pointer stays null when the pool gives none, which is why the code that uses these
  // members tests them first.
  const auto make = [this, pool](CtlKind kind, UINT id) {
    QWidget* window = nullptr;
    pool->CreateControl(this, kind, id);
    pool->GetControlWindow(kind, id, &window);
    return window;
  };
  m_back = make(CTLKIND_NAVBUTTON, ID_NAVIGATE_BACK);
  m_forward = make(CTLKIND_NAVBUTTON, ID_NAVIGATE_FORWARD);
  m_searchBand = make(CTLKIND_SEARCHBAND, IDC_SEARCHBAND);
  // The band writes the edit's address straight into m_searchEdit. SendMessageW returns only after
  // the message is handled, so the member can be used right after it.
  if (m_searchBand) SendMessageW(m_searchBand, UWM_SEARCHBAND_GETEDIT, 0, reinterpret_cast<LPARAM>(&m_searchEdit));
  m_locationBand = make(CTLKIND_LOCATIONBAND, IDC_LOCATIONBAND);
  m_commands->SetSearchEdit(m_searchEdit);

  SetCaption(m_parts.productName);
  m_parts.client->Create();
  m_parts.client->GetWindow(&m_client);
  // The bar is a child of this window and reports a lost or restored connection through the
  // callback, which lays the window out again to make or reclaim the bar's room.
  m_connectionBar = new CConnectionBar(this, m_parts.layer.get(), m_parts.resources,
                                       [this](bool lost) { ConnectionChanged(lost); });
  HWND bars[2] = {nullptr, nullptr};
  pool->SendControlMessage(CTLKIND_TOOLBAR, IDC_TOOLBAR, UWM_TOOLBAR_GETBARS, 2, reinterpret_cast<LPARAM>(bars));
  for (HWND bar : bars) m_commands->AddStateActions(bar);
  m_commands->SetViewMarks();
  m_commands->LoadAccelerators();

  m_parts.styles->SetMenuSkin(m_parts.resources, kMenuSkinParts[0].resource, kMenuSkinParts[1].resource,
                              kMenuSkinParts[2].resource, kMenuIconCommands,
                              static_cast<int>(std::size(kMenuIconCommands)));
  m_parts.styles->Install();
  // There is no history to move through yet; UpdateNavButtons enables the buttons later from the
  // navigation's position.
  if (m_back) m_back->setEnabled(false);
  if (m_forward) m_forward->setEnabled(false);
  LayoutChildren();
}

void CFrameWindow::ApplyWindowRect() {
  void* data = nullptr;
  int bytes = 0;
  // The saved rectangle is four ints, left, top, right and bottom, so fewer than 16 bytes cannot
  // be read; the window then keeps its default placement.
  if (FAILED(m_parts.info->GetBuffer(InfoBufferOption::WindowRect, &data, &bytes)) || !data || bytes < 16) return;
  const auto* r = static_cast<const int*>(data);
  // A damaged or tiny saved rectangle still gives a usable window: {50, 50, 60, 60} becomes 320 by
  // 240 instead of 10 by 10.
  const QSize size(std::max(r[2] - r[0], 320), std::max(r[3] - r[1], 240));
  // A corner at or below zero in either direction counts as no position: only the size is applied
  // and the platform picks the place. So {0, 0, 1000, 700} gives 1000 by 700 wherever the window
  // lands.
  if (r[0] <= 0 || r[1] <= 0) {
    resize(size);
    m_normalGeometry = QRect(QPoint(r[0], r[1]), size);
    return;
  }
  QRect wanted(QPoint(r[0], r[1]), size);
  const QList<QScreen*> screens = QGuiApplication::screens();
  // A screen may have gone since the rectangle was saved. If it touches no present screen, it
  // moves to the primary screen's top left corner and keeps its size; a partial overlap is left as
  // it is.
  const bool onScreen = std::any_of(screens.begin(), screens.end(),
                                    [&](QScreen* screen) { return screen->availableGeometry().intersects(wanted); });
  if (!onScreen && QGuiApplication::primaryScreen()) {
    wanted.moveTopLeft(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
  }
  setGeometry(wanted);
  m_normalGeometry = wanted;
}

// Runs on moves and resizes, and skips the other states so that the size of a maximised or
// full-screen window does not replace the one to return to. It also skips a hidden window, so the
// saved rectangle survives until the first show.
void CFrameWindow::RememberNormalGeometry() {
  if (isVisible() && !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
    m_normalGeometry = geometry();
  }
}

void CFrameWindow::ShowFromOptions() {
  int* show = nullptr;
  m_parts.info->GetIntPtr(InfoIntOption::WindowCmdShow, &show);
  // A window saved minimised comes back normal.
  if (show && *show == kShowMaximized) {
    showMaximized();
  } else {
    // Writes the normal state back to the setting, so that a saved minimised value does not stay
    // there; a missing setting is simply left alone.
    show && (*show = kShowNormal);
    QWidget::show();
  }
  m_commands->SetCheck(ID_VIEW_SUBCATEGORYITEMS, *m_parts.cells.showItemsInSub == 1);
}

// The login file is stored before connecting because ChangePassword needs it later. The update
// timer starts only once the loop ends without a cancel, so no automatic check comes up during the
// connection dialogs.
void CFrameWindow::RunConnectionLoop(const std::u16string& scripted, const std::filesystem::path& loginFile) {
  m_loginFile = loginFile;
  if (m_opener->ConnectionLoop(scripted, loginFile) == kConnectCancelled) {
    SendMessageW(this, WM_CLOSE, 0, 0);
    return;
  }
  m_updateTimer.Start(this);
}

// The version compared is that of KestruneFrm.so next to the program's own binary. The timer
// passes true and the help menu's command false.
void CFrameWindow::CheckForUpdate(bool automatic) {
  CFileVersionInfo version;
  const std::u16string file = (plat::OwnBinaryFolder() / "KestruneFrm.so").u16string();
  version.Create(file.c_str());  // a file without version information reads as 0.0.0
  QuorZad_SetUIPreference(automatic ? 2 : 3);
  QuorZad_Check(this, KESTRUNE_UPDATE_FEED, u"Kestrune Library (for x64)", version.ProductVersionText().c_str());
}

// Writes into the info object's own buffers, so whatever stores those settings must run after
// this.
void CFrameWindow::SavePlacement() {
  int* show = nullptr;
  if (SUCCEEDED(m_parts.info->GetIntPtr(InfoIntOption::WindowCmdShow, &show))) {
    *show = isMaximized() ? kShowMaximized : kShowNormal;
  }
  void* data = nullptr;
  int bytes = 0;
  if (FAILED(m_parts.info->GetBuffer(InfoBufferOption::WindowRect, &data, &bytes)) || !data || bytes < 16) return;
  // The remembered normal rectangle is saved even from a maximised window, so that restoring it in
  // the next run gives the earlier size.
  const QRect normal = m_normalGeometry.isValid() ? m_normalGeometry : geometry();
  auto* r = static_cast<int*>(data);
  r[0] = normal.left();
  r[1] = normal.top();
  // Right and bottom are left plus width and top plus height, as ApplyWindowRect expects when it
  // subtracts. QRect::right() is one less, so using it would shrink the window by a pixel with
  // each run.
  r[2] = normal.left() + normal.width();
  r[3] = normal.top() + normal.height();
}

// Can be reached from Qt's close event and from WM_CLOSE, so the flag lets only the first call
// through. The placement is saved before hide(), while the window still has its final state. The
// window is hidden, not destroyed, and the quit message then ends the message loop.
void CFrameWindow::OnClose() {
  if (m_closing) return;
  m_closing = true;
  SavePlacement();
  if (m_parts.styles) m_parts.styles->Uninstall();
  if (m_parts.server) m_parts.server->Stop();
  hide();
  PostQuitMessage(0);
}

void CFrameWindow::closeEvent(QCloseEvent* event) {
  // Ignored so that Qt does not close the window by itself; OnClose does the hiding and the
  // quitting in its own order.
  event->ignore();
  OnClose();
}

// Either pointer may be null when the caller wants only the other value. The normal rectangle
// follows the same rule as in SavePlacement: right and bottom lie just past the last pixel.
void CFrameWindow::GetClientPlacement(RECT* client, WINDOWPLACEMENT* placement) const {
  if (placement) {
    *placement = WINDOWPLACEMENT{};
    placement->showCmd = isMaximized() ? kShowMaximized : kShowNormal;
    const QRect normal = m_normalGeometry.isValid() ? m_normalGeometry : geometry();
    placement->rcNormalPosition = {normal.left(), normal.top(), normal.left() + normal.width(),
                                   normal.top() + normal.height()};
  }
  if (client) *client = {0, TopOfClient(), width(), height()};
}

void CFrameWindow::SetCaption(const std::u16string& caption) {
  m_caption = caption;
  setWindowTitle(QString::fromStdU16String(caption));
  // The window's own caption is drawn by paintEvent from m_caption, so a new text shows only after
  // a repaint.
  update();
}

// Places the children from top to bottom, and has to run again whenever the size, the window state
// or the connection bar's visibility changes. With a caption of 30, a band of 40, a bar of 24 and
// a height of 700, the client starts at 94 and is 606 high.
void CFrameWindow::LayoutChildren() {
  const int bandTop = m_parts.composition ? 0 : m_metrics.caption;
  const BandLayout band = LayoutBand(m_metrics, width(), LineHeight());
  // LayoutBand's rectangles count from the top of the band, so they are shifted down by the
  // caption's height, which is 0 under composition.
  const auto place = [bandTop](QWidget* window, QRect rect) {
    if (window) window->setGeometry(rect.translated(0, bandTop));
  };
  place(m_back, band.back);
  place(m_forward, band.forward);
  place(m_searchBand, band.search);
  place(m_locationBand, band.location);
  // The connection bar, while it shows, lies between the band and the client.
  int top = TopOfClient();
  if (m_connectionBar && !m_connectionBar->isHidden()) {
    const int barHeight = m_connectionBar->sizeHint().height();
    m_connectionBar->setGeometry(0, top, width(), barHeight);
    top += barHeight;
  }
  // A minimised window leaves the client at its old size, and the height is held at 0 or more when
  // the window is shorter than the parts above it.
  if (m_client && !isMinimized()) m_client->setGeometry(0, top, width(), std::max(0, height() - top));
  UpdateMask();
}

// Measured on the search edit once it exists, else on the window itself, so that the height fits
// the device the text is drawn on.
int CFrameWindow::LineHeight() const {
  return QFontMetrics(m_parts.frameFont, m_searchEdit ? m_searchEdit : const_cast<CFrameWindow*>(this)).height();
}

void CFrameWindow::UpdateMask() {
  // The full-screen cell is tested besides the window state because ToggleFullScreen sets it
  // before the state changes, and a layout in between must not cut the corners off.
  if (m_parts.composition || isMaximized() || isFullScreen() || *m_parts.cells.fullScreen == 1) {
    clearMask();
    return;
  }
  QPainterPath path;
  // The radius of 4.5 matches the outline in paintEvent; if only one of them changed, the line and
  // the cut corners would no longer meet. The mask has a fixed size, so it is rebuilt with each
  // layout.
  path.addRoundedRect(QRectF(rect()), 4.5, 4.5);
  setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void CFrameWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  RememberNormalGeometry();
  LayoutChildren();
}

void CFrameWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  RememberNormalGeometry();
}

void CFrameWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) {
    // The caption buttons sit elsewhere after a change of state, so an old hover or pressed state
    // would light a button the pointer is no longer on.
    m_buttons = {};
    LayoutChildren();
  }
}

// Painting and mouse tracking both take the caption buttons' places from this rectangle, so they
// agree only as long as both use it.
QRect CFrameWindow::FrameRectangle() const { return FrameRect(rect(), 1, 1); }

// Under composition only the band's picture is drawn. Otherwise the order is background, caption
// picture, text, buttons and then the outline, so the later pieces lie on top.
void CFrameWindow::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  dc.fillRect(rect(), palette().window());
  IFramePainter* painter = m_parts.painter.get();
  if (m_parts.composition) {
    // No glass to show through: the band carries the caption's picture.
    PaintPart(painter, &dc, u"WindowCaption", QRect(0, 0, width(), m_metrics.band), 0);
    return;
  }
  const QRect r = FrameRectangle();
  const int h = m_metrics.textHeight;
  const int top = m_metrics.caption + m_metrics.band;
  PaintPart(painter, &dc, u"WindowCaption", QRect(0, 0, width(), top + 1), 0);
  // Caption text, vertically centred in the upper half.
  const int g = dc.fontMetrics().height();
  const int half = top / 2;
  dc.setPen(QColor(0x20, 0x20, 0x20));
  // With a top of 70 and a line height of 16, half is 35 and the margin (35 - 16) / 2 is 9, so the
  // text starts 27 right of and 9 below the frame's corner. The width leaves room at the right,
  // and a longer caption is cut with an ellipsis.
  const QRect textRect(r.left() + (half - g) / 2 + 18, r.top() + (half - g) / 2, r.width() - 130 - h, g);
  dc.drawText(textRect, Qt::AlignVCenter | Qt::TextSingleLine,
              dc.fontMetrics().elidedText(QString::fromStdU16String(m_caption), Qt::ElideRight, textRect.width()));
  PaintPart(painter, &dc, u"WindowFrameCloseBox", CaptionButtonRect(kCloseButton, r, h), m_buttons[kCloseButton]);
  PaintPart(painter, &dc, isMaximized() ? u"WindowFrameRestoreBox" : u"WindowFrameMaximizeBox",
            CaptionButtonRect(kMaximizeButton, r, h), m_buttons[kMaximizeButton]);
  PaintPart(painter, &dc, u"WindowFrameMinimizeBox", CaptionButtonRect(kMinimizeButton, r, h),
            m_buttons[kMinimizeButton]);
  if (!isMaximized() && !isFullScreen()) {
    dc.setRenderHint(QPainter::Antialiasing);
    dc.setPen(QColor(0x40, 0x40, 0x40));
    dc.setBrush(Qt::NoBrush);
    // The inset of half a pixel puts the one-pixel line on pixel centres, inside the window's
    // rectangle.
    dc.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4.5, 4.5);
  }
}

// A corner gives two edges at once, which both the cursor choice and the system resize rely on. It
// gives none where the window cannot be resized by its own edges: under composition, maximised or
// full-screen.
Qt::Edges CFrameWindow::EdgesAt(QPoint point) const {
  Qt::Edges edges;
  if (m_parts.composition || isMaximized() || isFullScreen()) return edges;
  if (point.x() < kResizeEdge) edges |= Qt::LeftEdge;
  if (point.x() >= width() - kResizeEdge) edges |= Qt::RightEdge;
  if (point.y() < kResizeEdge) edges |= Qt::TopEdge;
  if (point.y() >= height() - kResizeEdge) edges |= Qt::BottomEdge;
  return edges;
}

// Also called while no button is held, because the constructor turns mouse tracking on; the hover
// states depend on that. A repaint is asked for only when a button's state changed.
void CFrameWindow::mouseMoveEvent(QMouseEvent* event) {
  if (m_parts.composition) return;
  const QPoint point = event->position().toPoint();
  if (TrackCaptionButtons(m_buttons, FrameRectangle(), m_metrics.textHeight, point,
                          event->buttons() & Qt::LeftButton)) {
    update();
  }
  const Qt::Edges edges = EdgesAt(point);
  // Corners are tested before single edges, since a point in a corner also passes the single-edge
  // tests and would get the wrong cursor.
  if ((edges & Qt::LeftEdge && edges & Qt::TopEdge) || (edges & Qt::RightEdge && edges & Qt::BottomEdge)) {
    setCursor(Qt::SizeFDiagCursor);
  } else if ((edges & Qt::RightEdge && edges & Qt::TopEdge) || (edges & Qt::LeftEdge && edges & Qt::BottomEdge)) {
    setCursor(Qt::SizeBDiagCursor);
  } else if (edges & (Qt::LeftEdge | Qt::RightEdge)) {
    setCursor(Qt::SizeHorCursor);
  } else if (edges & (Qt::TopEdge | Qt::BottomEdge)) {
    setCursor(Qt::SizeVerCursor);
  } else {
    unsetCursor();
  }
}

void CFrameWindow::mousePressEvent(QMouseEvent* event) {
  if (m_parts.composition || event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  TrackCaptionButtons(m_buttons, FrameRectangle(), m_metrics.textHeight, point, true);
  update();
  // A caption button wins over edge and caption, so pressing one neither resizes nor moves the
  // window. The window handle is null until the native window exists.
  if (HitFromStates(m_buttons) != kHitNone || !windowHandle()) return;
  // Edges come before the move, because the top edge lies inside the caption and could otherwise
  // not be dragged. The window manager carries out the rest of the drag.
  if (const Qt::Edges edges = EdgesAt(point)) {
    windowHandle()->startSystemResize(edges);
  } else if (point.y() < TopOfClient()) {
    windowHandle()->startSystemMove();
  }
}

// Buttons act on release, not on press. The states are tracked once more at the release point, and
// the action is taken from the result.
void CFrameWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (m_parts.composition || event->button() != Qt::LeftButton) return;
  TrackCaptionButtons(m_buttons, FrameRectangle(), m_metrics.textHeight, event->position().toPoint(), false);
  const CaptionHit hit = HitFromStates(m_buttons);
  update();
  if (hit == kHitClose) {
    // Posted, not sent, so that this handler returns before the window starts to close.
    PostMessageW(this, WM_CLOSE, 0, 0);
  } else if (hit == kHitMaximize) {
    // Cleared before the state changes, since the button moves or disappears from under the
    // pointer.
    m_buttons = {};
    isMaximized() ? showNormal() : showMaximized();
  } else if (hit == kHitMinimize) {
    m_buttons = {};
    showMinimized();
  }
}

// Caption and band both toggle the maximised state; a double click on a caption button is left
// out, so it does not toggle as well.
void CFrameWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (m_parts.composition || event->position().y() >= TopOfClient() || HitFromStates(m_buttons) != kHitNone) return;
  isMaximized() ? showNormal() : showMaximized();
}

void CFrameWindow::leaveEvent(QEvent*) {
  // Nothing was lit, so a repaint is not needed.
  if (m_buttons == ButtonStates{}) return;
  m_buttons = {};
  update();
}

// True means the message was handled and result is the reply; false leaves it to further handling.
// Messages not listed here go to the commands, whose answer is passed on.
bool CFrameWindow::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  switch (message) {
    case WM_COMMAND:
      result = OnCommand(wParam, lParam);
      return true;
    case WM_NOTIFY: {
      const auto* notify = reinterpret_cast<const NMTOOLBAR*>(lParam);
      if (!notify || notify->hdr.code != TBN_DROPDOWN) return false;
      result = reinterpret_cast<LRESULT>(m_commands->OnDropDown(*notify));
      return true;
    }
    case WM_CLOSE:
      OnClose();
      return true;
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (data && data->dwData == kCopyDataOpenLibrary && data->cbData != 0 && data->lpData) {
        const auto* text = static_cast<const char16_t*>(data->lpData);
        // cbData counts bytes and a char16_t takes two, so 10 bytes give 5 characters. The view
        // relies on that length, not on a closing zero, and the sender's data holds only while
        // this message is handled.
        m_opener->OpenHandOff(std::u16string_view(text, data->cbData / sizeof(char16_t)));
      }
      return true;
    }
    case WM_TIMER:
      // The timer object judges by the id whether the tick is its own.
      return m_updateTimer.OnTimer(this, wParam);
    case WM_FRAME_UPDATENAVBUTTONS:
      UpdateNavButtons();
      return true;
    default:
      return m_commands->OnFrameMessage(message, wParam, lParam);
  }
}

LRESULT CFrameWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case ID_LIBRARY_CONNECT:
      // StopWorkers also stops the data server, so it is started again before the opener connects;
      // loads of the old library are ended by then.
      StopWorkers();
      RestartServer();
      return m_opener->Connect();
    case ID_APP_EXIT:
      PostMessageW(this, WM_CLOSE, 0, 0);
      return 0;
    case ID_VIEW_FULLSCREEN:
      ToggleFullScreen();
      return 0;
    case ID_HELP_CHECKUPDATE:
      CheckForUpdate(false);
      return 0;
    case ID_LIBRARY_CHANGEPASSWORD:
      ChangePassword();
      return 0;
    default:
      m_commands->OnCommand(wParam, lParam);
      return 0;
  }
}

void CFrameWindow::ChangePassword() {
  // Only a login has a password to change.
  if (m_commands->RefuseWrite() || m_commands->LoginUser().empty()) return;
  // The dialog confirms a change and keeps the login current, so the user
  // stays connected as before.
  int result = -1;
  m_parts.dialogs->DoModal(this, IDD_CHANGEPASSWORD, 0, &result);
  // The start script's login file of this user takes the new password too,
  // or the next start would log in with the old one.
  if (result != IDOK || m_loginFile.empty()) return;
  void* data = nullptr;
  int length = 0;
  if (FAILED(m_parts.info->GetBuffer(InfoBufferOption::LoginCredentials, &data, &length)) || !data) return;
  // This length counts characters, unlike the window rectangle's, which counts bytes.
  const std::u16string_view login(static_cast<const char16_t*>(data), static_cast<std::size_t>(length));
  // Only a failed update warns. The password is already changed at this point, so the message
  // tells the user that the file is out of date.
  if (UpdateLoginFile(m_loginFile, login) != LoginFileUpdate::Failed) return;
  std::u16string text;
  const std::u16string format = plat::LoadResString(m_parts.resources, IDS_LOGINFILE_STALE);
  // If the path cannot be put into the text, the unformatted text is shown, so the warning still
  // appears.
  if (!plat::Format(text, format, m_loginFile.u16string().c_str())) text = format;
  MessageBoxW(this, text.c_str(), u"Kestrune Library", MB_OK | MB_ICONWARNING);
}

// Catches the moment a menu of this window opens, so the commands can prepare it first. Menus of
// other windows are passed over, and false lets the event go on to its target.
bool CFrameWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    auto* menu = qobject_cast<QMenu*>(watched);
    QWidget* owner = menu ? menu->parentWidget() : nullptr;
    if (owner && (owner == this || owner->window() == this)) m_commands->OnInitMenuPopup(menu);
  }
  return false;
}

void CFrameWindow::ToggleFullScreen() {
  int& fullScreen = *m_parts.cells.fullScreen;
  // Set before the window state changes, because UpdateMask reads the cell during the layouts that
  // follow.
  fullScreen = isFullScreen() ? 0 : 1;
  for (QWidget* band : {m_back, m_forward, m_searchBand, m_locationBand}) {
    if (band) band->setVisible(fullScreen == 0);
  }
  if (fullScreen) {
    // Taken before showFullScreen, which replaces the state; leaving full screen then returns to
    // maximised if the window was so before.
    m_placementBeforeFullScreen = windowState();
    showFullScreen();
  } else {
    setWindowState(m_placementBeforeFullScreen);
  }
  LayoutChildren();
  m_commands->SetCheck(ID_VIEW_FULLSCREEN, fullScreen == 1);
}

void CFrameWindow::UpdateNavButtons() {
  int count = 0;
  int position = 0;
  const int* modes = nullptr;
  const int* ids = nullptr;
  if (!m_parts.navigation || FAILED(m_parts.navigation->GetHistory(&count, &position, &modes, &ids))) return;
  // The position counts from 0. With 3 entries, position 0 allows only forward and position 2 only
  // back; an empty history disables both.
  if (m_back) m_back->setEnabled(position > 0);
  if (m_forward) m_forward->setEnabled(position + 1 < count);
}

// Used by the connect command and by the opener as a hook. Loading and icon generation end before
// the server stops; a controller or server that does not exist is skipped.
void CFrameWindow::StopWorkers() {
  if (m_parts.listController) {
    m_parts.listController->StopLoad();
    m_parts.listController->StopIconGeneration();
  }
  if (m_parts.server) m_parts.server->Stop();
}

void CFrameWindow::RestartServer() {
  if (m_parts.server) m_parts.server->Start();
}

// Brings the views over to the library just opened. Icons and lists of the old one go first, then
// the tree, the toolbars and the histories, and the caption comes last.
void CFrameWindow::AfterOpen() {
  IKestruneCtlPool* pool = m_parts.pool;
  m_parts.theme->ReleaseItemIcons(nullptr, 0);
  pool->SendControlMessage(CTLKIND_TOOLBARHTML, IDC_TOOLBARHTML, WM_COMMAND, MAKEWPARAM(ID_CONTENT_ITEMPAGE, 0), 0);
  pool->SendControlMessage(CTLKIND_LIST, IDC_LIST, UWM_LIST_RELOADORCLEAR, 0, 0);
  int& organizeMode = *m_parts.cells.organizeMode;
  // The cell is a reference to shared state, so its value is copied before it is set to 0 for the
  // tree's load, and put back before the tree control reloads and the toolbar is told the mode.
  const int mode = organizeMode;
  organizeMode = 0;
  int unused = 0;
  m_parts.treeController->Load(0, 0, &unused);
  organizeMode = mode;
  pool->SendControlMessage(CTLKIND_TREE, IDC_TREE, UWM_TREE_RELOAD, 0, 0);
  const UINT organize = mode == 2 ? ID_ORGANIZE_TAG : mode == 1 ? ID_ORGANIZE_STATUS : ID_ORGANIZE_CATEGORY;
  pool->SendControlMessage(CTLKIND_TOOLBARTREE, IDC_TOOLBARTREE, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(organize), 0), 0);
  pool->SendControlMessage(CTLKIND_TOOLBAR, IDC_TOOLBAR, UWM_TOOLBAR_LOADMENU, 0, 0);
  // Old locations and undo steps belong to the previous library. The present location is recorded
  // as the new first entry, and the menus and buttons are refreshed only after the clearing.
  m_parts.navigation->Clear();
  m_parts.navigation->RecordLocation();
  m_parts.history->Clear();
  m_commands->RebuildUndoMenus();
  SendMessageW(this, WM_FRAME_UPDATENAVBUTTONS, 0, 0);

  const char16_t* connection = nullptr;
  m_parts.layer->GetConnectionString(&connection);
  void* login = nullptr;
  int loginLength = 0;
  m_parts.info->GetBuffer(InfoBufferOption::LoginCredentials, &login, &loginLength);
  // The texts are passed as views; the suffix loaded here is a temporary that lives until the
  // whole call is done, which is long enough.
  SetCaption(LibraryCaption(connection ? connection : u"",
                            std::u16string_view(login ? static_cast<const char16_t*>(login) : u"",
                                                static_cast<std::size_t>(loginLength)),
                            m_parts.productName, *m_parts.cells.readOnly == 1,
                            plat::LoadResString(m_parts.resources, IDS_READONLY_SUFFIX)));
}

void CFrameWindow::ConnectionChanged(bool lost) {
  // Done for both changes, since the connection bar has just appeared or gone and the client must
  // move.
  LayoutChildren();
  SendMessageW(this, WM_FRAME_UPDATECOMMANDS, 0, 0);
  if (lost) return;
  // Back: the views read the library again as they were, the items shown
  // before staying selected (an item page being edited keeps what is typed).
  const std::vector<std::int64_t> ids = Selection(m_parts);
  if (*m_parts.cells.organizeMode == 2)
    m_parts.pool->SendControlMessage(CTLKIND_TAG, IDC_TAG, UWM_TAG_RELOAD, 0, 0);
  else
    m_parts.pool->SendControlMessage(CTLKIND_TREE, IDC_TREE, UWM_TREE_REFRESHCOUNTS, 0, 0);
  m_parts.pool->SendControlMessage(CTLKIND_LIST, IDC_LIST, UWM_LIST_RELOAD, ids.size(),
                                   ids.empty() ? 0 : reinterpret_cast<LPARAM>(ids.data()));
}

// Leaves the window without a library: list and tree are reset, and the caption falls back to the
// product name alone.
void CFrameWindow::ClearViews() {
  m_parts.pool->SendControlMessage(CTLKIND_LIST, IDC_LIST, UWM_LIST_RELOADORCLEAR, 0, 0);
  m_parts.pool->SendControlMessage(CTLKIND_TREE, IDC_TREE, UWM_TREE_RELOAD, 0, 0);
  SetCaption(m_parts.productName);
}

}  // namespace kestrunefrm
