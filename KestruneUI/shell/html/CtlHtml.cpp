#include "CtlHtml.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>

#include "HtmlMessages.h"
#include "IKestruneCtlPool.h"
#include "IKestruneFrame.h"
#include "IKestruneInfo.h"
#include "IKestruneItemListController.h"
#include "KestruneStoreClient.h"
#include "QuorPtr.h"
#include "QuorPublished.h"
#include "SystemPage.h"
#include "WideKeyText.h"
#include "platform/resource.h"
#include "platform/ui/timers.h"
#include "platform/ui/res_text.h"

namespace kestruneui {
namespace {

int* IntOption(InfoIntOption id) {
  int* cell = nullptr;
  if (auto* info = quor::Find<IKestruneInfo>()) info->GetIntPtr(id, &cell);
  return cell;
}

QWidget* FrameWindow() {
  HWND window = nullptr;
  if (auto* frame = quor::Find<IKestruneFrame>()) frame->GetWindowHandle(&window);
  return window;
}

// The caption height of a top-level window.
int CaptionHeight() { return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight); }

QRect ScreenArea(const QWidget* near) {
  const QScreen* screen = near && near->screen() ? near->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// `rect` moved and cut so that it lies on the screen's available area.
QRect Clamped(QRect rect, const QRect& area) {
  if (area.isEmpty()) return rect;
  rect.setWidth(std::min(rect.width(), area.width()));
  rect.setHeight(std::min(rect.height(), area.height()));
  rect.moveLeft(std::clamp(rect.left(), area.left(), area.right() - rect.width() + 1));
  rect.moveTop(std::clamp(rect.top(), area.top(), area.bottom() - rect.height() + 1));
  return rect;
}

// The script that switches the page to a DetailMode, and whether the view
// takes the focus afterwards.
struct ViewSwitch {
  const char* script;
  bool focus;
};
constexpr ViewSwitch kViewSwitches[] = {
    {"if(typeof(_SwitchDetail)=='function')_SwitchDetail(false);", false},
    {"if(typeof(_SwitchDetail)=='function')_SwitchDetail(true);", true},
    {"if(typeof(_SwitchGallery)=='function')_SwitchGallery(false);", false},
    {"if(typeof(_SwitchGallery)=='function')_SwitchGallery(true);", true},
};

constexpr const char* kEditRefreshScript =
    "if(typeof(_RefreshItem)=='function')_RefreshItem();else location.reload();";

void SendToSheets(UINT message) {
  auto* pool = quor::Find<IKestruneCtlPool>();
  if (!pool) return;
  pool->SendControlMessage(CTLKIND_ITEMEXTRA, IDC_ITEMEXTRA, message, 0, 0);
  pool->SendControlMessage(CTLKIND_COPYMAN, IDC_COPYMAN, message, 0, 0);
}

QUrl Address(const char* url) { return QUrl(QString::fromLatin1(url)); }

// Whether the list's selection is this one item.
bool SelectionIs(std::int64_t id) {
  auto* list = quor::Find<IKestruneItemListController>();
  const std::int64_t* ids = nullptr;
  int count = 0;
  return list && SUCCEEDED(list->GetSelection(1, &ids, &count)) && count == 1 && ids && ids[0] == id;
}

QString ItemUrl(std::int64_t recordId) {
  return QString::fromLatin1(kItemUrlPrefix) + QString::number(recordId) + QString::fromLatin1(kItemUrlSuffix);
}

}  // namespace

CCtlHtml::CCtlHtml(QWidget* parent) : plat::MessageWindow<QWebEngineView>(parent), m_pending(Address(kEmptyPageUrl)) {
  m_detailMode = IntOption(InfoIntOption::DetailMode);
  m_edition = IntOption(InfoIntOption::Edition);
  KeepWideKeyText(this);
  // Making the first page starts the web engine, which takes the main thread
  // for a while. It waits for the event loop: at start-up the library is
  // opened before the loop runs, so the engine starts while the item list's
  // rows are read on the list's worker thread.
  QTimer::singleShot(0, this, &CCtlHtml::MakePage);
}

void CCtlHtml::MakePage() {
  if (m_pageMade) return;
  m_pageMade = true;
  setPage(new CSystemPage(false, this));
  page()->setVisible(isVisible());  // the view's shows and hides so far went past it
  // A page rendered before a mode switch may arrive after it, and the switch
  // ran on the page it replaced: such a page is switched once it is there.
  connect(page(), &QWebEnginePage::loadFinished, this, [this] {
    if (std::exchange(m_switchAfterLoad, false)) SwitchPage();
    StartEditing();
  });
  load(m_pending);
}

// QWebEngineView passes shows, hides and closes on to its page, and would make
// a page of the default profile for them while the view has none yet.
void CCtlHtml::showEvent(QShowEvent* event) {
  if (m_pageMade) QWebEngineView::showEvent(event);
  else QWidget::showEvent(event);
}

void CCtlHtml::hideEvent(QHideEvent* event) {
  if (m_pageMade) QWebEngineView::hideEvent(event);
  else QWidget::hideEvent(event);
}

void CCtlHtml::closeEvent(QCloseEvent* event) {
  if (m_pageMade) QWebEngineView::closeEvent(event);
  else QWidget::closeEvent(event);
}

void CCtlHtml::ShowPage(const QUrl& url) {
  if (!m_pageMade) {
    m_pending = url;  // shown when the page is made; a later address replaces it, as a load would
    return;
  }
  load(url);
}

bool CCtlHtml::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  switch (message) {
    case UWM_HTML_INIT: m_frameWindow = FrameWindow(); return true;
    case UWM_HTML_REFRESH:
      // Another selection than the item the user started editing ends the wish.
      if (m_startEditing != 0 && !SelectionIs(m_startEditing)) m_startEditing = 0;
      // A burst of selection changes ends in one refresh after the last.
      KillTimer(this, TIMERID_HTMLPAGE);
      KillTimer(this, TIMERID_HTMLSHEETS);
      SetTimer(this, TIMERID_HTMLPAGE, kHtmlPageDelayMs);
      SetTimer(this, TIMERID_HTMLSHEETS, kHtmlSheetsDelayMs);
      return true;
    case WM_TIMER: OnTimer(wParam); return true;
    case UWM_HTML_SHOWIMPORTRESULT: ShowPage(Address(kImportResultsUrl)); return true;
    case UWM_HTML_UIDEACTIVATE:
      // The page gives up the keyboard focus.
      if (QWidget* focus = QApplication::focusWidget(); focus && (focus == this || isAncestorOf(focus)))
        focus->clearFocus();
      return true;
    case UWM_HTML_SETVIEWMODE: SetViewMode(); return true;
    case UWM_HTML_SHOWSTARTPAGE:
      if (m_edition && *m_edition == 2) ShowPage(Address(kStartPageUrl));
      return true;
    case UWM_HTML_PLAYMUSIC: ShowPage(Address(kMusicPageUrl)); return true;
    case UWM_HTML_PLAYVIDEO: ShowPage(Address(kVideoPageUrl)); return true;
    case UWM_HTML_STARTEDITING:
      m_startEditing = lParam ? *reinterpret_cast<const std::int64_t*>(lParam) : 0;
      StartEditing();
      return true;
    case UWM_HTML_OPENITEMWINDOW:
      if (lParam) OpenItemWindow(*reinterpret_cast<const std::int64_t*>(lParam));
      return true;
    default: return false;
  }
}

void CCtlHtml::OnTimer(UINT_PTR id) {
  // Without the library's connection the page and the panes keep what they
  // show (an item page what is typed in it): the timers keep running, so
  // the refresh waits for the connection.
  if (kestrune::ConnectionLost(quor::Find<IKestruneDataLayer>())) return;
  if (id == TIMERID_HTMLPAGE) {
    // Hidden or collapsed: the timer keeps running, so the page waits. The
    // sheets do not: the view is hidden whenever one of them shows.
    if (width() <= 0 || !isVisible()) return;
    KillTimer(this, TIMERID_HTMLPAGE);
    MakePage();
    const QUrl selected = Address(kSelectedItemsUrl);
    if (url().toString().compare(selected.toString(), Qt::CaseInsensitive) != 0) {
      load(selected);
    } else if (const bool editing = m_detailMode && (*m_detailMode == 1 || *m_detailMode == 3); !editing) {
      reload();
      SendMessageW(this, UWM_HTML_UIDEACTIVATE, 0, 0);  // the focus stays with the item list
    } else if (page()->isLoading()) {
      // A page on its way may have been asked for before this change; a
      // script run now would be lost with the document it leaves.
      reload();
    } else {
      // Editing: a reload would drop what the user is typing and the focus,
      // so the page takes the library's new values in place (it loads itself
      // anew when other items are selected).
      page()->runJavaScript(QString::fromLatin1(kEditRefreshScript));
    }
  } else if (id == TIMERID_HTMLSHEETS) {
    KillTimer(this, TIMERID_HTMLSHEETS);
    SendToSheets(UWM_SHEET_REFRESH);
  }
}

bool CCtlHtml::SwitchPage() {
  if (!m_detailMode || *m_detailMode < 0 || *m_detailMode >= static_cast<int>(std::size(kViewSwitches))) return false;
  // Before the page is made there is no document to switch: the first one
  // is rendered in the current mode.
  if (m_pageMade) page()->runJavaScript(QString::fromLatin1(kViewSwitches[*m_detailMode].script));
  return true;
}

void CCtlHtml::SetViewMode() {
  if (!SwitchPage()) return;
  m_switchAfterLoad = m_pageMade && page()->isLoading();
  if (kViewSwitches[*m_detailMode].focus) setFocus();
}

void CCtlHtml::StartEditing() {
  if (!m_pageMade || m_startEditing == 0) return;
  // The item's page may still be on its way (a new item is selected once the
  // list has read it): the wish lasts until a page says it is the item's.
  // The page answers pending scripts with nothing while the view is being
  // destroyed: the guard is a plain object pointer, never cast to the view then.
  const QPointer<QObject> alive(this);
  const std::int64_t id = m_startEditing;
  page()->runJavaScript(QStringLiteral("typeof(_StartEditing)=='function'&&_StartEditing('%1')").arg(id),
                        [alive, self = this, id](const QVariant& done) {
                          if (done.toBool() && alive && self->m_startEditing == id) self->m_startEditing = 0;
                        });
}

void CCtlHtml::OpenItemWindow(std::int64_t recordId) {
  // Made directly at its size: the view's width plus two caption heights on
  // each side (at least 500), its height (at least 200).
  QRect rect(QPoint(), QSize(std::max(width() + 4 * CaptionHeight(), 500), std::max(height(), 200)));
  if (m_frameWindow) rect.moveTopLeft(m_frameWindow->geometry().topLeft());
  auto* popup = new CPopupHtml(rect, this);
  SendMessageW(popup, UWM_POPUP_INIT, 0, 0);
  popup->load(QUrl(ItemUrl(recordId)));
}

QRect CCtlHtml::PopupRect() const {
  QRect rect(QPoint(), QSize(std::max(2 * width(), 500), std::max(height(), 400)));
  if (m_frameWindow) rect.moveTopLeft(m_frameWindow->geometry().topLeft());
  return rect;
}

CPopupHtml::CPopupHtml(const QRect& rect, QWidget* opener) {
  setAttribute(Qt::WA_DeleteOnClose);
  // A window of its own, without a parent, that goes with its opener's window
  // all the same: when the program ends no page outlives the web profile (a
  // child of the application object).
  connect(opener->window(), &QObject::destroyed, this, [this] { delete this; });
  setAttribute(Qt::WA_ShowWithoutActivating);
  KeepWideKeyText(this);
  auto* systemPage = new CSystemPage(true, this);
  setPage(systemPage);
  connect(systemPage, &CSystemPage::closeRequested, this, &QWidget::close, Qt::QueuedConnection);
  connect(systemPage, &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
  connect(systemPage, &QWebEnginePage::geometryChangeRequested, this, &CPopupHtml::MoveTo);
  connect(systemPage, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
    setWindowTitle(title + QStringLiteral(" - ") + m_titleSuffix);
  });
  setGeometry(Clamped(rect, ScreenArea(nullptr)));
  show();
}

bool CPopupHtml::ProcessWindowMessage(UINT message, WPARAM, LPARAM, LRESULT& result) {
  if (message != UWM_POPUP_INIT) return false;
  HMODULE resources = nullptr;
  QuorGetResource(&resources);
  m_titleSuffix = plat::ResText(resources, IDS_POPUP_TITLESUFFIX);
  if (HRSRC found = FindResourceW(resources, MAKEINTRESOURCEW(IDI_POPUP), u"PNG")) {
    const auto* bytes = static_cast<const uchar*>(LockResource(LoadResource(resources, found)));
    const QImage icon = QImage::fromData(bytes, static_cast<int>(SizeofResource(resources, found)), "PNG");
    if (!icon.isNull()) setWindowIcon(QIcon(QPixmap::fromImage(icon)));
  }
  setWindowTitle(QStringLiteral("Kestrune"));
  result = 0;
  return true;
}

void CPopupHtml::MoveTo(const QRect& geometry) {
  // The page asks for the outer rectangle, frame included.
  const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  setGeometry(Clamped(geometry, ScreenArea(this)).marginsRemoved(frame));
}

QRect CPopupHtml::PopupRect() const {
  return QRect(QPoint(-1, -1), QSize(std::max(width(), 500), std::max(height(), 400)));
}

CPopupHtml* OpenPopupFor(QWidget* requester) {
  QRect rect;
  if (auto* view = dynamic_cast<CCtlHtml*>(requester)) rect = view->PopupRect();
  else if (auto* popup = dynamic_cast<CPopupHtml*>(requester)) rect = popup->PopupRect();
  else return nullptr;
  auto* popup = new CPopupHtml(rect, requester);
  SendMessageW(popup, UWM_POPUP_INIT, 0, 0);
  return popup;
}

QWidget* MakeCtlHtml(QWidget* parent) { return new CCtlHtml(parent); }

}  // namespace kestruneui
