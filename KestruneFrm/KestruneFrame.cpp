/*
 * Builds the program's components around one shared FrameParts record and runs the main window on
 * it. The constructor makes the option store; Initialize makes and publishes the other components,
 * binds the option cells and selects a theme; Create then makes the window and enters the
 * connection loop. That order is required, since each step uses what the one before put into
 * m_parts. GetLoopHook hands this object out as message filter and idle handler, and the
 * destructor takes everything down in a fixed order.
 */
#include "KestruneFrame.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>

#include "FrameTexts.h"
#include "FrameWindow.h"
#include "KestruneRes/ResourceIds.h"
#include "QuorPublished.h"
#include "platform/diag.h"
#include "platform/resource.h"

namespace kestrunefrm {
namespace {

constexpr char16_t kFallbackTheme[] = u"Brisal3.ktp";
constexpr int kLibraryEdition = 2;

// True means that start-up may go on, not that the slot is filled: a missing optional component
// also returns true. Users of such a slot, as with the script bridge below, must test it first.
template <class Interface>
bool Make(quor::RootPtr<Interface>& slot, const char16_t* module, const char16_t* name, bool required = true) {
  slot = quor::CreateObject<Interface>(module, name);
  if (slot) return true;
  if (required) {
    plat::DebugPrint(u"KestruneFrm: %s of %s could not be created", name, module);
    return false;
  }
  plat::DebugPrint(u"KestruneFrm: optional %s of %s is not available", name, module);
  return true;
}

// Looks up an object that another component published. The slot is a plain pointer, and the
// destructor here does not release it.
template <class Interface>
bool FindPublished(Interface*& slot) {
  slot = quor::Find<Interface>();
  if (!slot) plat::DebugPrint(u"KestruneFrm: nothing is published as %s", quor::PublishedName<Interface>::value);
  return slot != nullptr;
}

// Windows virtual-key codes of the keys the client's filter looks at.
UINT VirtualKey(int key) {
  // Letters and digits have the same codes in Qt and in Windows, so they pass unchanged. Function
  // keys are shifted: F5 becomes 0x70 + 4 = 0x74.
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return static_cast<UINT>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return 0x70 + static_cast<UINT>(key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Delete: return 0x2E;
    // 0 marks a key that is not offered to the client.
    default: return 0;
  }
}

}  // namespace

CKestruneFrame::CKestruneFrame() {
  // Each cell first points at a slot of its own in fallbackCells, so reading one is valid before
  // the options are available or if they never are. The array needs at least as many slots as this
  // list has cells.
  int* cells = m_parts.fallbackCells;
  for (int** cell : {&m_parts.cells.organizeMode, &m_parts.cells.viewType, &m_parts.cells.tagModeSort,
                     &m_parts.cells.statusModeSort, &m_parts.cells.quickviewSort, &m_parts.cells.imageSizePixels,
                     &m_parts.cells.detailMode, &m_parts.cells.showItemsInSub, &m_parts.cells.edition,
                     &m_parts.cells.fullScreen, &m_parts.cells.doubleClickBehavior, &m_parts.cells.readOnly,
                     &m_parts.cells.libraryOpen}) {
    *cell = cells++;
  }
  Make(m_parts.info, u"KestruneCfg", u"IKestruneInfo");
  if (m_parts.info) {
    // The store published itself while it was made; this second publication is refused.
    quor::Publish<IKestruneInfo>(m_parts.info.get());
    // Points the edition cell at the option itself. The assignment after this block then writes
    // there, or into the fallback slot when there is no option store.
    m_parts.info->GetIntPtr(InfoIntOption::Edition, &m_parts.cells.edition);
  }
  *m_parts.cells.edition = kLibraryEdition;
}

CKestruneFrame::~CKestruneFrame() {
  // Threads first: the list's loader and icon worker, the data server.
  if (m_parts.listController) {
    // These threads must end while the objects they work with still exist, so they are stopped
    // before anything is deleted or released.
    m_parts.listController->StopLoad();
    m_parts.listController->StopIconGeneration();
  }
  if (m_parts.server) m_parts.server->Stop();
  // The window was given m_parts and goes before the components in it.
  delete m_window;
  m_window = nullptr;
  // The components are released by hand so that the order does not depend on how the members are
  // declared.
  m_parts.zlib.reset();
  m_parts.navigation.reset();
  m_parts.strings.reset();
  m_parts.styles.reset();
  m_parts.scriptBridge.reset();
  m_parts.client.reset();
  m_parts.dialogs.reset();
  m_parts.server.reset();
  m_parts.theme.reset();
  m_parts.sql.reset();
  m_parts.history.reset();
  m_parts.fields.reset();
  m_parts.layer.reset();
  m_parts.enhancer.reset();
  m_parts.sysInfo.reset();
  m_parts.painter.reset();
  // Last among the holders of option cells: releasing it saves the options.
  m_parts.info.reset();
}

HRESULT CKestruneFrame::Initialize() {
  QuorGetResource(&m_parts.resources);
  // Published before the components are made, so that one of them can already find the frame
  // during its own creation.
  quor::Publish<IKestruneFrame>(this);
  m_parts.frameFont = QApplication::font("QStatusBar");
  // The constructor cannot report a failure, so a missing option store is noticed here.
  if (!m_parts.info || !CreateComponents()) {
    MessageBoxW(nullptr, u"A component of Kestrune is missing. Please reinstall Kestrune.", u"Kestrune",
                MB_OK | MB_ICONERROR);
    return E_FAIL;
  }
  int composition = 0;
  m_parts.sysInfo->GetValue(SYSINFO_ISCOMPOSITION, &composition);
  m_parts.composition = composition == 1;
  m_parts.sysInfo->GetValue(SYSINFO_TEXTHEIGHT, &m_parts.textHeight);
  // The cells are bound before the first use of options below.
  TakeCells();
  m_parts.productName =
      ProductName(plat::LoadResString(m_parts.resources, IDS_PRODUCT_NAMES), *m_parts.cells.edition);
  return SelectTheme() ? S_OK : E_FAIL;
}

// Components are made one after another, and most are published at once, so a later one can find
// those before it. The first required component that is missing ends the sequence; those already
// made stay in their slots until the destructor runs.
bool CKestruneFrame::CreateComponents() {
  FrameParts& p = m_parts;
  if (!Make(p.painter, u"QuorRTG", u"IFramePainter")) return false;
  quor::Publish<IFramePainter>(p.painter.get());
  if (!Make(p.sysInfo, u"QuorRTG", u"ISysInfo")) return false;
  quor::Publish<ISysInfo>(p.sysInfo.get());
  Make(p.enhancer, u"QuorRTG", u"IWindowEnhancer", false);
  if (!Make(p.theme, u"KestruneSP", u"IKestruneTheme")) return false;
  quor::Publish<IKestruneTheme>(p.theme.get());
  // The pool is not created here but looked up, and only after the client has been made.
  if (!Make(p.client, u"KestruneUI", u"IKestruneClient") || !FindPublished(p.pool)) return false;
  if (!Make(p.dialogs, u"KestruneUI", u"IKestruneDlgPool")) return false;
  quor::Publish<IKestruneDlgPool>(p.dialogs.get());
  if (!Make(p.layer, u"KestruneDLPG", u"IKestruneDataLayer") || !Make(p.sql, u"KestruneDLPG", u"IKestruneSQL")) return false;
  quor::Publish<IKestruneDataLayer>(p.layer.get());
  quor::Publish<IKestruneSQL>(p.sql.get());
  if (!Make(p.history, u"KestruneDL", u"IKestruneDataLayerHistory")) return false;
  quor::Publish<IKestruneDataLayerHistory>(p.history.get());
  if (!Make(p.fields, u"KestruneDL", u"IKestruneDataLayerInfo")) return false;
  if (!Make(p.server, u"KestruneDS", u"IKestrunePipeServer")) return false;
  quor::Publish<IKestrunePipeServer>(p.server.get());
  Make(p.scriptBridge, u"KestruneSP", u"IKestruneExternalDispatch", false);
  // Made by name, held untyped: the pointer is the interface the module gave.
  if (p.scriptBridge)
    quor::Publish<IKestruneExternalDispatch>(reinterpret_cast<IKestruneExternalDispatch*>(p.scriptBridge.get()));
  if (!Make(p.styles, u"QuorVSE", u"IVisualStyleMan") || !Make(p.strings, u"QuorRTU", u"IStringUtil")) return false;
  Make(p.zlib, u"QuorRTU", u"IZlib", false);
  if (!Make(p.navigation, u"KestruneCfg", u"IKestruneFrameNav")) return false;
  quor::Publish<IKestruneFrameNav>(p.navigation.get());
  // The three controllers are also only looked up. They must have been published by this point, so
  // this check stays at the end.
  return FindPublished(p.tagController) && FindPublished(p.treeController) &&
         FindPublished(p.listController);
}

// Replaces the fallback addresses with those of the options themselves, so that reading or writing
// a cell afterwards works on the option directly. The edition is absent because the constructor
// has already bound it.
void CKestruneFrame::TakeCells() {
  FrameCells& c = m_parts.cells;
  const std::pair<InfoIntOption, int**> cells[] = {
      {InfoIntOption::OrganizeMode, &c.organizeMode},     {InfoIntOption::ViewType, &c.viewType},
      {InfoIntOption::TagModeSort, &c.tagModeSort},       {InfoIntOption::StatusModeSort, &c.statusModeSort},
      {InfoIntOption::QuickviewSort, &c.quickviewSort},   {InfoIntOption::ImageSizePixels, &c.imageSizePixels},
      {InfoIntOption::DetailMode, &c.detailMode},         {InfoIntOption::ShowItemsInSub, &c.showItemsInSub},
      {InfoIntOption::FullScreen, &c.fullScreen},         {InfoIntOption::DoubleClickBehavior, &c.doubleClickBehavior},
      {InfoIntOption::ReadOnly, &c.readOnly},             {InfoIntOption::LibraryOpen, &c.libraryOpen}};
  for (const auto& [option, cell] : cells) m_parts.info->GetIntPtr(option, cell);
}

// Tries the saved theme and scheme first. If that fails, the fallback theme with scheme 0 is
// written to the options and selected; only when this fails too does the user get a message and
// start-up end.
bool CKestruneFrame::SelectTheme() {
  IKestruneInfo* info = m_parts.info.get();
  int* scheme = nullptr;
  void* file = nullptr;
  int length = 0;
  info->GetIntPtr(InfoIntOption::ThemeScheme, &scheme);
  info->GetBuffer(InfoBufferOption::ThemeFile, &file, &length);
  m_parts.theme->LoadThemes();
  const std::u16string current(file ? static_cast<const char16_t*>(file) : u"", static_cast<std::size_t>(length));
  if (scheme && SUCCEEDED(m_parts.theme->SelectTheme(current.c_str(), *scheme))) return true;

  const std::u16string_view fallback(kFallbackTheme);
  // The buffer is fetched again after resizing, since the earlier pointer and length may no longer
  // hold. The fallback name is 11 characters, counted without its terminator, and the copy is
  // limited to the length the buffer reports.
  info->ResizeBuffer(InfoBufferOption::ThemeFile, static_cast<unsigned>(fallback.size()));
  if (SUCCEEDED(info->GetBuffer(InfoBufferOption::ThemeFile, &file, &length)) && file) {
    std::copy_n(fallback.data(), std::min<std::size_t>(fallback.size(), static_cast<std::size_t>(length)),
                static_cast<char16_t*>(file));
  }
  if (scheme) *scheme = 0;
  if (SUCCEEDED(m_parts.theme->SelectTheme(kFallbackTheme, 0))) return true;
  MessageBoxW(nullptr, plat::LoadResString(m_parts.resources, IDS_NO_THEME).c_str(), u"Kestrune", MB_OK | MB_ICONERROR);
  return false;
}

HRESULT CKestruneFrame::Create(const char16_t* commandLine, int showCommand) {
  (void)commandLine;
  (void)showCommand;  // the window shows as the options say
  // A repeated call replaces the window; deleting null on the first call does nothing.
  delete m_window;
  m_window = new CFrameWindow(m_parts);
  m_window->OnCreate();
  m_window->ShowFromOptions();
  // A start script names the library, and may hand over a login in a file.
  m_window->RunConnectionLoop(qEnvironmentVariable("KESTRUNE_CONNECT").toStdU16String(),
                              qEnvironmentVariable("KESTRUNE_LOGIN_FILE").toStdString());
  return S_OK;
}

HRESULT CKestruneFrame::GetWindowHandle(HWND* window) {
  if (window) *window = m_window;
  return S_OK;
}

HRESULT CKestruneFrame::GetClientPlacement(RECT* client, WINDOWPLACEMENT* placement) {
  // Before the window exists both structures stay as the caller set them, although the result is
  // still S_OK.
  if (m_window) m_window->GetClientPlacement(client, placement);
  return S_OK;
}

HRESULT CKestruneFrame::GetLoopHook(int type, void** hook) {
  // The casts matter because each base class can sit at a different address within this object. A
  // caller must turn the pointer back into exactly that base type. Other hook types leave *hook
  // unchanged.
  if (type == 1) *hook = static_cast<CMessageFilter*>(this);
  if (type == 2) *hook = static_cast<CIdleHandler*>(this);
  return S_OK;
}

bool CKestruneFrame::PreTranslateMessage(QObject* target, QEvent* event) {
  // The frame's accelerators are shortcuts of its actions, which Qt resolves
  // before a key reaches any widget; keys left over are offered to the client.
  if (!m_window || !m_parts.client || !target->isWidgetType()) return false;
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  auto* widget = static_cast<QWidget*>(target);
  // Keys pressed in other top-level windows, such as dialogs, are not offered to the client.
  if (widget->window() != m_window) return false;
  const UINT key = VirtualKey(static_cast<QKeyEvent*>(event)->key());
  if (key == 0) return false;
  MSG msg;
  msg.hwnd = widget;
  msg.message = event->type() == QEvent::KeyPress ? 0x0100 : 0x0101;  // WM_KEYDOWN, WM_KEYUP
  msg.wParam = key;
  // S_OK means that the client used the key, and true then reports it as handled.
  return m_parts.client->PreTranslateMessage(&msg) == S_OK;
}

}  // namespace kestrunefrm
