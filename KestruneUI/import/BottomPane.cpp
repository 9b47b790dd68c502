/*
 * Works as the pane's window procedure over one shared kit. ProcessWindowMessage turns messages
 * and timers into calls on the bars, while painting and left clicks pick the bar by m_kit->mode. A
 * refresh, which a mode change also posts, sets the opacity to 0; the fade timer then raises it
 * and repaints up to 255, and mouse moves are ignored until then. Painting fills the kit's link
 * and button areas for later mouse events to test. Construction and destruction keep a fixed
 * order, because the bars are built on the kit, the engine and each other.
 */
#include "import/BottomPane.h"

#include <QMouseEvent>
#include <QPainter>

#include "KestruneSkinParts.h"
#include "QuorPublished.h"
#include "controls/AlphaMemDC.h"
#include "controls/Edits.h"
#include "import/BrowseBar.h"
#include "import/ImportBar.h"
#include "import/ReloadBar.h"
#include "import/TaskList.h"
#include "import/WebStoreSettings.h"
#include "platform/critsec.h"
#include "platform/ui/dc.h"
#include "platform/ui/timers.h"
#include "platform/variant.h"

namespace kestruneui {
namespace {

WebStoreSettings InstalledSettings() {
  WebStoreSettings settings;
  LoadWebStoreSettings(DefaultWebStoreSettingsPath(), &settings);
  return settings;
}

}  // namespace

// m_kit is built from *m_engine, and m_browse and m_tasks from *m_kit, so this needs the header's
// declaration order. A null engine is replaced by one with the installed settings, so m_engine is
// set from here until the destructor resets it.
CCtlBottomPane::CCtlBottomPane(QWidget* parent, IKestruneCtlPool* const* pool, std::unique_ptr<CImportMan> engine,
                               std::unique_ptr<CBarcodeCamera> camera)
    : plat::MessageWindow<QWidget>(parent),
      m_engine(engine ? std::move(engine) : std::make_unique<CImportMan>(InstalledSettings())),
      m_kit(std::make_unique<PaneKit>(this, pool, *m_engine)),
      m_browse(std::make_unique<CBrowseBar>(*m_kit)),
      m_tasks(std::make_unique<CTaskList>(*m_kit)) {
  setMouseTracking(true);
  // With this attribute Qt does not clear the widget before a paint, so paintEvent must cover the
  // whole area; it does so by drawing a canvas of the full size.
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_import = std::make_unique<CImportBar>(*m_kit, *m_tasks, std::move(camera));
  m_engine->SetPaneWindow(this);
  void* folder = nullptr;
  int count = 0;
  IKestruneInfo* info = m_kit->info;
  if (info && SUCCEEDED(info->GetBuffer(InfoBufferOption::TempFolder, &folder, &count)) && folder)
    m_engine->SetTempFolder(std::filesystem::path(std::u16string(static_cast<const char16_t*>(folder))));
  m_engine->LoadDataSources();
  m_reload = std::make_unique<CReloadBar>(*m_kit, *m_tasks, *m_import);
}

CCtlBottomPane::~CCtlBottomPane() {
  // The reload bar was handed the task list and the import bar, so it goes before them.
  m_reload.reset();
  m_import->StopCamera();
  // The data service must never read records of tasks that are gone.
  {
    CritSecLock lock(m_engine->Lock());
    m_kit->SetShownResults(nullptr);
  }
  // Members are destroyed in reverse order, which would end the engine last. Resetting it here
  // ends it while the kit, the task list and the import bar still exist.
  m_engine.reset();
}

const TaskRows& CCtlBottomPane::Rows() const { return m_tasks->Rows(); }
const std::vector<std::u16string>& CCtlBottomPane::BrowseTexts() const { return m_browse->Texts(); }
CEnhancedEdit* CCtlBottomPane::KeywordBox() const { return m_import->KeywordBox(); }
QListWidget* CCtlBottomPane::FieldList() const { return m_reload->FieldList(); }
QPushButton* CCtlBottomPane::ReloadButton() const { return m_reload->ReloadButton(); }
void CCtlBottomPane::OnReload() { m_reload->OnReload(); }
void CCtlBottomPane::ImportKeywordFile(const QString& path) { m_import->ImportKeywordFile(path); }

bool CCtlBottomPane::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  switch (message) {
    case UWM_PANE_INIT: Init(); return true;
    case UWM_PANE_REFRESH: Refresh(); return true;
    case UWM_PANE_GETMODE:
      if (lParam) *reinterpret_cast<int*>(lParam) = m_kit->mode;
      return true;
    case UWM_PANE_SETMODE: SetMode(static_cast<int>(wParam)); return true;
    case UWM_PANE_REPAINT:
      update();
      m_tasks->PostPublishCheck();
      return true;
    case UWM_PANE_IMPORTRESULT:
      result = m_tasks->OnImportResult(wParam, reinterpret_cast<VARIANT_BOOL*>(lParam));
      return true;
    case UWM_PANE_TOGGLESORTDIR: {
      int index = -1, direction = -1;
      m_browse->GetSortState(&index, &direction);
      m_browse->ToggleSortDirection(direction);
      return true;
    }
    case UWM_PANE_ZOOMCHANGED:
      if (m_kit->mode == 0) m_browse->OnZoomChanged();
      return true;
    case UWM_PANE_PUBLISHCHECK: m_tasks->PublishFirstIfNone(); return true;
    case WM_ENHANCEDEDIT_COMMIT:
      // wParam is the number of UTF-16 units at lParam, so the text needs no terminator.
      m_import->OnKeywordCommit(
          std::u16string(reinterpret_cast<const char16_t*>(lParam), static_cast<std::size_t>(wParam)));
      return true;
    case WM_TIMER: OnTimer(wParam); return true;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_PANE_RELOAD) m_reload->OnReload();
      else m_import->OnCommand(LOWORD(wParam));
      return true;
    default: return false;
  }
}

void CCtlBottomPane::Init() {
  for (const SkinPart& part : kBottomPaneSkinParts) {
    if (m_kit->painter) m_kit->painter->LoadFromResource(part.name, m_kit->resources, part.resource, &part.info);
  }
  m_browse->Init();
}

// Restarts the fade from the beginning even when one is running. At 20 ms a tick the opacity goes
// 0, 35, 70 and on to 245 and then 255: eight ticks, about 160 ms.
void CCtlBottomPane::Refresh() {
  KillTimer(this, TIMER_FADE);
  m_opacity = 0;
  update();
  SetTimer(this, TIMER_FADE, 20);
}

void CCtlBottomPane::SetMode(int mode) {
  m_kit->mode = mode;
  // These areas belong to the bar painted last. Left in place, they would let a click before the
  // next paint hit places of the old bar; -1 means nothing is hovered.
  m_kit->links.clear();
  m_kit->buttons.clear();
  m_kit->hoverLink = m_kit->hoverButton = -1;
  if (IMonikerMan* queue = m_engine->DownloadQueue()) {
    queue->Stop();
    queue->RemoveTask(-1);
  }
  m_kit->SetShownResults(nullptr);
  m_engine->ClearTasks();
  m_tasks->Clear();
  m_kit->margin = PaneMargin(height(), mode);
  if (mode == 0) {
    m_import->StopCamera();
    m_import->Hide();
    m_reload->Hide();
  } else if (mode == 1) {
    m_import->Show();
    m_reload->Hide();
  } else if (mode == 2) {
    m_reload->Show();
    m_import->Hide();
  }
  PostMessageW(this, UWM_PANE_REFRESH, 0, 0);
}

void CCtlBottomPane::resizeEvent(QResizeEvent* event) {
  m_kit->margin = PaneMargin(height(), m_kit->mode);
  QWidget::resizeEvent(event);
}

void CCtlBottomPane::paintEvent(QPaintEvent*) {
  // The whole pane is laid out and drawn at every paint; a fade blends the
  // new frame over the last full one.
  if (m_lastFrame.size() != size()) {
    m_lastFrame = QImage(size(), QImage::Format_RGB32);
    m_lastFrame.fill(Qt::white);
  }
  // QImage shares its pixels until one copy is written, so painting on canvas leaves m_lastFrame
  // unchanged.
  QImage canvas = m_lastFrame;
  {
    QPainter target(&canvas);
    CAlphaMemDC memory(&target, RECT{0, 0, width(), height()});
    memory.opacity = static_cast<BYTE>(m_opacity);
    CSavedDCObjects saved(memory.dc());
    PaintPane(memory.dc());
  }
  // Only a full frame is kept. Storing a half-faded one would make the next step blend over it
  // instead of over the old picture.
  if (m_opacity == 255) m_lastFrame = canvas;
  QPainter(this).drawImage(0, 0, canvas);
}

void CCtlBottomPane::PaintPane(HDC dc) {
  if (auto* shared = quor::Find<IFramePainter>()) {
    const FRAMESTATE state{1, 0};
    shared->Paint(u"PaneBackground", dc, 0, 0, width(), height() + 1, &state);
  } else {
    dc->fillRect(rect(), Qt::white);
  }
  m_kit->editWidth = width() * 2 / 5;
  // Set before the bar draws, since CBrowseBar::Paint places its icon, title and slider by this
  // margin.
  m_kit->margin = PaneMargin(height(), m_kit->mode);
  if (m_kit->mode == 0) m_browse->Paint(dc);
  else if (m_kit->mode == 1) m_import->Paint(dc);
  else if (m_kit->mode == 2) m_reload->Paint(dc);
}

void CCtlBottomPane::OnTimer(UINT_PTR id) {
  switch (id) {
    case TIMER_FADE:
      m_opacity = NextFadeOpacity(m_opacity);
      update();
      // The repeating fade timer ends at 255 and a 100 ms one takes over. Its handler kills it at
      // once, so OnFadeEnd runs one time per completed fade, and only in mode 1.
      if (m_opacity == 255) {
        KillTimer(this, TIMER_FADE);
        SetTimer(this, TIMER_AFTERFADE, 100);
      }
      break;
    case TIMER_AFTERFADE:
      KillTimer(this, TIMER_AFTERFADE);
      if (m_kit->mode == 1) m_import->OnFadeEnd();
      break;
    case TIMER_CAMERASTART:
    case TIMER_SCAN:
    case TIMER_SCANAGAIN: m_import->OnTimer(id); break;
    case TIMER_PROGRESS: m_tasks->OnProgressTimer(); break;
    default: break;
  }
}

void CCtlBottomPane::mouseMoveEvent(QMouseEvent* event) {
  if (m_opacity < 255) return;
  const QPoint p = event->position().toPoint();
  // A slider drag takes the move first, so links and buttons do not light up under it.
  if (m_kit->mode == 0 && m_browse->OnDrag(p)) return;
  const int link = FindHit(m_kit->links, p);
  const int button = FindHit(m_kit->buttons, p);
  if (link >= 0 || button >= 0) setCursor(Qt::PointingHandCursor);
  else unsetCursor();
  if (link != m_kit->hoverLink || button != m_kit->hoverButton) {
    m_kit->hoverLink = link;
    m_kit->hoverButton = button;
    update();
  }
}

void CCtlBottomPane::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::RightButton && m_import->OnRightClick(p)) return;
  if (event->button() == Qt::LeftButton) {
    if (m_kit->mode == 0) m_browse->OnClick(p);
    else if (m_kit->mode == 1) m_import->OnClick(p);
    else if (m_kit->mode == 2) m_reload->OnClick(p);
    setFocus();
  }
}

void CCtlBottomPane::mouseReleaseEvent(QMouseEvent* event) {
  if (m_kit->mode == 0 && event->button() == Qt::LeftButton) m_browse->EndDrag();
}

void CCtlBottomPane::hideEvent(QHideEvent* event) {
  m_import->StopCamera();
  QWidget::hideEvent(event);
}

}  // namespace kestruneui
