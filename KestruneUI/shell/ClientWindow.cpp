/*
 * Hosts the library's views, places them and routes messages between them. OnCreate makes the
 * controls through the pool and sends their first messages; later commands, splitter drags, timer
 * ticks and resizes change some state and end in Layout, which recomputes the rectangles. The
 * layout is kept for hit tests and painting. Pane widths, view type and the modes sit in cells
 * reached through the services, so Layout reads them afresh each time. The bottom pane is the
 * exception: OnSize places it, and the animation therefore goes through OnSize.
 */
#include "ClientWindow.h"

#include <QMouseEvent>
#include <QPainter>

#include "ComponentState.h"
#include "KestruneSkinParts.h"
#include "platform/diag.h"
#include "platform/muldiv.h"
#include "platform/ui/timers.h"

namespace kestruneui {
namespace {

constexpr UINT WM_SIZE = 0x0005;  // the rebar lays itself out and answers UWM_CLIENT_SETTOP
constexpr WPARAM SIZE_RESTORED = 0;
constexpr QRgb kPaneBackground = 0xF1F1F1;
constexpr QRgb kSplitterLine = 0xC0C0C0;

LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendMessageW(window, message, wParam, lParam);
}

void CheckButton(HWND toolbar, UINT command, bool checked) { Send(toolbar, TB_CHECKBUTTON, command, checked ? 1 : 0); }

std::uintptr_t Handle(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

}  // namespace

// The splitter width follows the text height: a height of 20 gives 2 * 20 / 10 = 4 pixels. Mouse
// tracking is needed for the resize cursor, which must change while no button is held.
CClientWindow::CClientWindow(QWidget* parent, ClientServices& services)
    : MessageWindow(parent),
      m_services(services),
      m_splitter(MulDiv(2, services.textHeight, 10)),
      m_camera(this, std::make_unique<CBarcodeCamera>(InfoIntOption::WebcamSearch)) {
  setObjectName(QStringLiteral("Kestrune_ClientContainer"));
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);  // the paint covers the whole client
}

// The window comes from the second call alone and stays null if the pool has none; the caller must
// have checked the pool.
HWND CClientWindow::MakeControl(CtlKind kind, UINT id) {
  HWND window = nullptr;
  m_services.pool->CreateControl(this, kind, id);
  m_services.pool->GetControlWindow(kind, id, &window);
  return window;
}

// Skin parts are loaded before the controls are made. Without a pool the window stays empty.
void CClientWindow::OnCreate() {
  if (m_services.painter) {
    for (const SkinPart& part : kTreeSkinParts)
      m_services.painter->LoadFromResource(part.name, m_services.resources, part.resource, &part.info);
  }
  if (!m_services.pool) return;
  m_bottomPane = MakeControl(CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE);
  m_rebar = MakeControl(CTLKIND_TOOLBAR, IDC_TOOLBAR);
  m_tree = MakeControl(CTLKIND_TREE, IDC_TREE);
  m_list = MakeControl(CTLKIND_LIST, IDC_LIST);
  m_treeToolbar = MakeControl(CTLKIND_TOOLBARTREE, IDC_TOOLBARTREE);
  m_contentToolbar = MakeControl(CTLKIND_TOOLBARHTML, IDC_TOOLBARHTML);
  m_html = MakeControl(CTLKIND_HTML, IDC_HTML);
  m_tag = MakeControl(CTLKIND_TAG, IDC_TAG);
  m_itemExtra = MakeControl(CTLKIND_ITEMEXTRA, IDC_ITEMEXTRA);
  // A missing control is reported, but creation goes on with the others.
  if (!m_itemExtra || !m_tag || !m_html || !m_contentToolbar || !m_treeToolbar || !m_list || !m_tree || !m_rebar ||
      !m_bottomPane) {
    plat::DebugPrint(u"Error in Control Creation, m_hWndItemExtra:%#x , m_hWndTag:%#x , m_hWndHtml:%#x , "
                     u"m_hWndToolbarHtml:%#x , m_hWndToolbarTree:%#x , m_hWndList:%#x , m_hWndTree:%#x , "
                     u"m_hWndToolbar:%#x , m_hWndBottomPane:%#x\n",
                     Handle(m_itemExtra), Handle(m_tag), Handle(m_html), Handle(m_contentToolbar),
                     Handle(m_treeToolbar), Handle(m_list), Handle(m_tree), Handle(m_rebar), Handle(m_bottomPane));
  }
  // The bottom pane lies above the other views: grown, it covers the content
  // toolbar at the right pane's foot, which keeps its place behind it.
  if (m_bottomPane) m_bottomPane->raise();
  // The copies pane is made for this edition alone, and its later uses depend on the same test or
  // accept null.
  const bool copies = *m_services.edition == 2;
  if (copies) {
    m_copyMan = MakeControl(CTLKIND_COPYMAN, IDC_COPYMAN);
    Show(m_copyMan, false);
  }
  // Detail is the first view, so the item pane starts hidden.
  Show(m_itemExtra, false);

  // The windows all exist by now, so a control can already find the others while it handles its
  // first message. The tree is reloaded after both tree and list have been initialized.
  Send(m_html, UWM_HTML_INIT);
  m_services.pool->BroadcastMessage(UWM_THEMECHANGE, 0, 0);
  Send(m_tree, UWM_TREE_INIT);
  Send(m_list, UWM_LIST_INIT);
  Send(m_list, UWM_LIST_SETVIEWMODE, 0);
  Send(m_tree, UWM_TREE_RELOAD);
  Send(m_bottomPane, UWM_PANE_INIT);
  Send(m_itemExtra, UWM_SHEET_INIT);
  if (copies) Send(m_copyMan, UWM_SHEET_INIT);
  CheckButton(m_contentToolbar, ID_CONTENT_DETAIL, true);
  Send(m_html, UWM_HTML_SHOWSTARTPAGE);
}

// Returns true when the message is dealt with here and its result is set; false lets it travel on.
bool CClientWindow::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  switch (message) {
    case UWM_CLIENT_SETTOP:
      m_top = static_cast<int>(wParam);
      Layout();
      return true;
    case UWM_CLIENT_TOGGLEBOTTOMPANE:
      OnToggleBottomPane();
      return true;
    case UWM_CLIENT_SWITCHLEFTVIEW:
      OnSwitchLeftView();
      return true;
    case UWM_CLIENT_SETSEARCHMODE:
      m_searchMode = wParam != 0;
      Layout();
      return true;
    case WM_TIMER:
      // Other timers are not ours and pass through.
      if (wParam != TIMERID_PANEANIMATION) return false;
      OnAnimationTick();
      return true;
    case WM_NOTIFY:
      return ReflectNotify(wParam, lParam, result);
    case WM_COMMAND:
      // The command id is in the low word; the high word is ignored.
      switch (const UINT command = LOWORD(wParam)) {
        case ID_ORGANIZE_CATEGORY:
        case ID_ORGANIZE_STATUS:
        case ID_ORGANIZE_TAG:
          OnOrganize(command);
          return true;
        case ID_CONTENT_DETAIL:
        case ID_CONTENT_GALLERY:
        case ID_CONTENT_ITEMEXTRA:
        case ID_CONTENT_COPIES:
          OnContentView(command);
          return true;
        case ID_BARCODE_CAMERA:
          OnBarcodeCamera();
          return true;
        default:
          return false;  // on to the frame
      }
    default:
      return false;
  }
}

// Custom drawing of the three toolbars and every notification of the tree
// and the list go back to the control that sent them; the rest go on to the frame.
bool CClientWindow::ReflectNotify(WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // A notification without a header cannot be traced to its sender, so it passes on.
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header) return false;
  const UINT_PTR id = header->idFrom;
  const bool toolbarDraw =
      header->code == NM_CUSTOMDRAW && (id == IDC_TOOLBAR || id == IDC_TOOLBARTREE || id == IDC_TOOLBARHTML);
  if (!toolbarDraw && id != IDC_TREE && id != IDC_LIST) return false;
  // The control's answer becomes the result, since custom drawing steers its next stages by the
  // returned value.
  result = Send(header->hwndFrom, OCM_NOTIFY, wParam, lParam);
  return true;
}

void CClientWindow::resizeEvent(QResizeEvent*) { OnSize(width(), height()); }

// Runs for a real resize and for each animation step, where the size is unchanged but the pane's
// height is new. The rebar is told first, because its answer sets the top that Layout uses. The
// toolbar heights are then refreshed, so the Layout at the end works with current values.
void CClientWindow::OnSize(int cx, int cy) {
  if (m_bottomPane) m_bottomPane->setGeometry(0, cy - m_height, cx, m_height);
  // Packs the width into the low word and leaves the height 0.
  Send(m_rebar, WM_SIZE, SIZE_RESTORED, static_cast<LPARAM>(static_cast<WORD>(cx)));
  PaneToolbarHeights& heights = ToolbarHeights();
  SIZE size;
  // A toolbar that does not answer leaves its former height in place, and the size is not read.
  if (Send(m_treeToolbar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size))) heights.tree = size.cy;
  if (Send(m_contentToolbar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size))) heights.content = size.cy;
  Layout();
}

void CClientWindow::Layout() {
  // Stored widths outside their range are mended where they are kept.
  const PaneWidths widths = ClampPaneWidths({*m_services.paneWidth1, *m_services.paneWidth2});
  *m_services.paneWidth1 = widths.left;
  *m_services.paneWidth2 = widths.middle;
  // Without a selection the node counts as 0, the root, which IsPageOnly treats as the start page
  // in category mode.
  int selectedNode = 0;
  int* selection = nullptr;
  if (m_services.treeController && SUCCEEDED(m_services.treeController->GetSelection(1, &selection)) && selection)
    selectedNode = *selection;

  ClientLayoutInput in;
  in.width = width();
  in.height = height();
  in.top = m_top;
  in.bottomPaneHeight = m_height;
  in.splitter = m_splitter;
  in.paneWidths = widths;
  in.viewType = *m_services.viewType;
  in.libraryOpen = *m_services.libraryOpen != 0;
  in.pageOnly = IsPageOnly(*m_services.organizeMode, selectedNode, m_searchMode);
  in.cameraOn = m_camera.IsOn();
  in.treeToolbarHeight = ToolbarHeights().tree;
  in.contentToolbarHeight = ToolbarHeights().content;
  m_layout = ComputeClientLayout(in);
  // Below the tree, from its client rectangle.
  m_camera.SetBox(QRect(8, m_top + m_layout.tree.height() + 16, m_layout.previewWidth, m_layout.previewHeight));

  // Updates are held back while the windows move, so the client repaints once for the finished
  // layout.
  setUpdatesEnabled(false);
  // The bottom pane is not among these, so a change of its height must go through OnSize.
  const std::pair<QWidget*, QRect> placements[] = {
      {m_itemExtra, m_layout.itemExtra}, {m_tree, m_layout.tree}, {m_tag, m_layout.tag},
      {m_treeToolbar, m_layout.treeToolbar}, {m_list, m_layout.list}, {m_html, m_layout.html},
      {m_contentToolbar, m_layout.contentToolbar}};
  for (const auto& [window, rect] : placements)
    if (window) window->setGeometry(rect);
  if (*m_services.edition == 2 && m_copyMan) m_copyMan->setGeometry(m_layout.copyMan);
  setUpdatesEnabled(true);
  update();
}

// The pane writes its mode through the pointer. Mode 0 asks for the collapsed height; any other
// value, including the -1 left without an answer, asks for the expanded one. The present height is
// kept, so a toggle midway turns the pane round from where it is.
void CClientWindow::OnToggleBottomPane() {
  int mode = -1;
  if (m_services.pool)
    m_services.pool->SendControlMessage(CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE, UWM_PANE_GETMODE, 0,
                                      reinterpret_cast<LPARAM>(&mode));
  m_targetHeight = mode != 0 ? kBottomPaneExpanded : kBottomPaneCollapsed;
  SetTimer(this, TIMERID_PANEANIMATION, kBottomPaneTickMs);
}

void CClientWindow::OnAnimationTick() {
  m_height = NextBottomPaneHeight(m_height, m_targetHeight);
  // The timer ends on exact equality, which NextBottomPaneHeight reaches by returning the target
  // for the last step.
  if (m_height == m_targetHeight) KillTimer(this, TIMERID_PANEANIMATION);
  OnSize(width(), height());
}

// Accepts null, as the copies pane exists in one edition only.
void CClientWindow::Show(HWND window, bool show) {
  if (window) window->setVisible(show);
}

// Category and status modes share the tree; tag mode has its own view in the same rectangle, so
// showing one hides the other. The view is reloaded even if it was already showing, because a
// change from category to status alters only its content.
void CClientWindow::OnSwitchLeftView() {
  switch (*m_services.organizeMode) {
    case 0:
    case 1:
      // isHidden reports the widget's own flag, so the test also holds while the window itself is
      // not shown yet.
      if (m_tree && m_tree->isHidden()) {
        m_tree->raise();
        Show(m_tree, true);
        Show(m_tag, false);
      }
      Send(m_tree, UWM_TREE_RELOAD);
      break;
    case 2:
      if (m_tag && m_tag->isHidden()) {
        m_tag->raise();
        Show(m_tag, true);
        Show(m_tree, false);
      }
      Send(m_tag, UWM_TAG_RELOAD);
      Send(m_tag, UWM_TAG_SELECT, 0, 0);
      break;
    default:
      break;
  }
  // The mode also decides whether just the start page shows, so the rectangles may change.
  Layout();
}

// Makes the three buttons act as a radio group: clear them, then mark the chosen one.
void CClientWindow::OnOrganize(UINT command) {
  for (UINT button : {ID_ORGANIZE_CATEGORY, ID_ORGANIZE_STATUS, ID_ORGANIZE_TAG})
    CheckButton(m_treeToolbar, button, false);
  CheckButton(m_treeToolbar, command, true);
  *m_services.organizeMode = command == ID_ORGANIZE_CATEGORY ? 0 : command == ID_ORGANIZE_STATUS ? 1 : 2;
  // The mode must be stored before this message, as OnSwitchLeftView picks the view from it.
  Send(this, UWM_CLIENT_SWITCHLEFTVIEW);
}

void CClientWindow::OnContentView(UINT command) {
  for (UINT button : {ID_CONTENT_DETAIL, ID_CONTENT_GALLERY, ID_CONTENT_ITEMEXTRA})
    CheckButton(m_contentToolbar, button, false);
  if (*m_services.edition != 0) CheckButton(m_contentToolbar, ID_CONTENT_COPIES, false);
  CheckButton(m_contentToolbar, command, true);

  // One of the three panes shows at a time.
  Show(m_html, command == ID_CONTENT_DETAIL || command == ID_CONTENT_GALLERY);
  Show(m_itemExtra, command == ID_CONTENT_ITEMEXTRA);
  Show(m_copyMan, command == ID_CONTENT_COPIES);
  // The item and copies panes leave the detail mode alone, so the page keeps its last mode.
  if (command != ID_CONTENT_DETAIL && command != ID_CONTENT_GALLERY) return;

  // Detail and gallery keep the editing half of DetailMode (0/2 plain, 1/3 editing).
  int& mode = *m_services.detailMode;
  // Going to detail turns 3 into 1, and going to gallery turns 0 into 2. A click on the view
  // already active changes nothing, and the page gets no message.
  const int before = mode;
  if (command == ID_CONTENT_DETAIL && (mode == 2 || mode == 3)) mode -= 2;
  if (command == ID_CONTENT_GALLERY && (mode == 0 || mode == 1)) mode += 2;
  if (mode != before && m_services.pool)
    m_services.pool->SendControlMessage(CTLKIND_HTML, IDC_HTML, UWM_HTML_SETVIEWMODE, 0, 0);
}

void CClientWindow::OnBarcodeCamera() {
  // The camera is switched before Layout, which shortens the tree to make room for the preview
  // when it is on.
  const bool on = !m_camera.IsOn();
  m_camera.Switch(on);
  CheckButton(m_treeToolbar, ID_BARCODE_CAMERA, on);
  Layout();
}

void CClientWindow::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // Outside a drag, a move just sets the cursor over a splitter.
  if (m_drag == Drag::None) {
    if (m_layout.splitter1.contains(point) || m_layout.splitter2.contains(point))
      setCursor(Qt::SizeHorCursor);
    else
      unsetCursor();
    return;
  }
  // Each move starts from the widths the previous move stored, not from those at the press. The
  // result goes back to the cells, where Layout picks it up.
  const PaneWidths old{*m_services.paneWidth1, *m_services.paneWidth2};
  const PaneWidths now = m_drag == Drag::Left ? DragLeftSplitter(point.x(), width(), m_splitter, old)
                                              : DragRightSplitter(point.x(), width(), m_splitter, old);
  *m_services.paneWidth1 = now.left;
  *m_services.paneWidth2 = now.middle;
  Layout();
}

void CClientWindow::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // The camera ignores clicks outside its box or while it is off, so no test is needed here.
  if (event->button() == Qt::RightButton) m_camera.RightClick(point);
  if (event->button() != Qt::LeftButton) return;
  if (m_layout.splitter1.contains(point))
    m_drag = Drag::Left;
  else if (m_layout.splitter2.contains(point))
    m_drag = Drag::Right;
  else
    return;
  setCursor(Qt::SizeHorCursor);
  // With the mouse grabbed, the drag goes on over child windows and outside the client; the
  // release handler must give it back.
  grabMouse();
}

void CClientWindow::mouseReleaseEvent(QMouseEvent* event) {
  // Without a drag there is no grab to undo.
  if (event->button() != Qt::LeftButton || m_drag == Drag::None) return;
  m_drag = Drag::None;
  releaseMouse();
  unsetCursor();
}

void CClientWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The paint is declared opaque, so the whole client is filled before anything else.
  painter.fillRect(rect(), Qt::white);
  const int L = m_layout.left, S = m_splitter, M = m_layout.middle, T = m_top;
  // Covers the left and middle panes with the splitter between them; the right side stays white.
  painter.fillRect(QRect(0, T, L + S + M, height() - T), QColor(kPaneBackground));
  if (m_services.painter) {
    const FRAMESTATE first{1, 0};
    // A strip of 4 pixels along the top of the left pane; the middle pane gets its own below.
    m_services.painter->Paint(u"TreeGradient", &painter, 0, T, L, 4, &first);
    const QRect& splitter = m_layout.splitter1;
    m_services.painter->Paint(u"TreeGradient2", &painter, splitter.x(), splitter.y(), splitter.width(),
                              splitter.height(), &first);
    m_services.painter->Paint(u"TreeGradient", &painter, L + S, T, M, 4, &first);
  }
  m_camera.Paint(painter);
  painter.setPen(QColor(kSplitterLine));
  // Marks the left edge of the second splitter, down to the bottom pane's top.
  painter.drawLine(L + S + M, T, L + S + M, height() - m_height);
}

}  // namespace kestruneui
