#include "Host.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <cstring>

#include "CrashHandler.h"
#include "CrashReport.h"
#include "HandOff.h"
#include "IKestruneFrame.h"
#include "IKestruneInfo.h"
#include "MessageLoop.h"
#include "QtMessages.h"
#include "QuorPublished.h"
#include "SingleInstance.h"
#include "SplashWnd.h"
#include "TermSignals.h"
#include "WebEngineSetup.h"
#include "platform/folders.h"
#include "platform/module.h"
#include "platform/text.h"
#include "platform/ui/message.h"
#include "platform/ui/message_box.h"

namespace kestrune {
namespace {

constexpr int kShowNormal = 1;  // the show command a desktop start gives
constexpr int kSplashBitmap = 128;
constexpr int kSplashBitmapLibraryEdition = 129;
constexpr int kLibraryEdition = 2;
enum LoopHookType { kMessageFilterHook = 1, kIdleHandlerHook = 2 };

// The web view's URL scheme must be known before the application object is
// made; its one definition lives in the protocol handler's module, which
// exports it as VostrelRegisterScheme. A build without that module runs
// without the scheme.
void RegisterWebScheme() {
  HMODULE module = LoadLibraryW(u"Vostrel");
  using RegisterProc = HRESULT (*)();
  auto* registerScheme =
      module ? reinterpret_cast<RegisterProc>(GetProcAddress(module, "VostrelRegisterScheme")) : nullptr;
  if (!registerScheme) {
    plat::DebugPrint(u"KestruneMain: no VostrelRegisterScheme in Vostrel, the web view's scheme is not registered");
    return;
  }
  if (FAILED(registerScheme())) plat::DebugPrint(u"KestruneMain: the web view's scheme could not be registered");
}

HWND FrameWindow(IKestruneFrame* frame) {
  HWND window = nullptr;
  frame->GetWindowHandle(&window);
  return window;
}

// Brings the running window to the front and gives it a second start's text.
void HandOffToFrame(IKestruneFrame* frame, const std::u16string& text) {
  HWND window = FrameWindow(frame);
  if (!window) {
    plat::DebugPrint(u"RunHost: no frame window yet, a second start's command line is dropped");
    return;
  }
  if (window->isMinimized()) window->showNormal();
  window->show();
  window->raise();
  window->activateWindow();
  if (text.empty()) return;
  HandOffRecord record;
  MakeHandOffRecord(text, &record);
  COPYDATASTRUCT data{record.dwData, record.cbData, record.text};
  SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

// The splash when the options ask for it; null otherwise.
CSplashWnd* ShowSplash() {
  IKestruneInfo* info = quor::Find<IKestruneInfo>();
  int* enabled = nullptr;
  int* edition = nullptr;
  if (!info || FAILED(info->GetIntPtr(InfoIntOption::EnableSplashScreen, &enabled)) ||
      FAILED(info->GetIntPtr(InfoIntOption::Edition, &edition)) || *enabled == 0) {
    return nullptr;
  }
  HMODULE resources = nullptr;
  QuorGetResource(&resources);
  return CSplashWnd::Show(resources, *edition == kLibraryEdition ? kSplashBitmapLibraryEdition : kSplashBitmap);
}

// Runs the frame inside the message loop; the frame is released by the caller.
int RunFrame(IKestruneFrame* frame, SingleInstance& instance, const std::u16string& commandLine, int showCommand) {
  CMessageLoop loop;
  QuorRegisterReference(u"CMessageLoop", &loop);
  struct Unpublish {
    ~Unpublish() { QuorRemoveReference(u"CMessageLoop"); }
  } unpublish;

  if (frame->Initialize() != S_OK) return kExitFrameFailed;
  // The splash closes itself; one still up when the program ends is deleted here.
  QPointer<CSplashWnd> splash = ShowSplash();
  struct CloseSplash {
    QPointer<CSplashWnd>& splash;
    ~CloseSplash() { delete splash.data(); }
  } closeSplash{splash};

  instance.Listen([frame](const std::u16string& text) { HandOffToFrame(frame, text); });
  TermSignalRelay termSignals([frame] { return FrameWindow(frame); });
  if (frame->Create(commandLine.c_str(), showCommand) != S_OK) return kExitFrameFailed;

  void* filter = nullptr;
  void* idleHandler = nullptr;
  frame->GetLoopHook(kMessageFilterHook, &filter);
  frame->GetLoopHook(kIdleHandlerHook, &idleHandler);
  if (filter) loop.AddMessageFilter(static_cast<CMessageFilter*>(filter));
  if (idleHandler) loop.AddIdleHandler(static_cast<CIdleHandler*>(idleHandler));
  const int exitCode = loop.Run();
  if (filter) loop.RemoveMessageFilter(static_cast<CMessageFilter*>(filter));
  if (idleHandler) loop.RemoveIdleHandler(static_cast<CIdleHandler*>(idleHandler));
  return exitCode;
}

}  // namespace

int RunHost(const std::u16string& commandLine, int showCommand) {
  const std::filesystem::path runtime = plat::RuntimeFolder();
  if (runtime.empty()) {
    // Without a private folder another user could answer for the lock and the sockets.
    const std::u16string text = u"Kestrune cannot start: no private folder for its local sockets could be made in " +
                                plat::Utf8ToUtf16(plat::TempFolder().string()) + u".";
    MessageBoxW(nullptr, text.c_str(), u"Kestrune", MB_ICONERROR);
    return kExitNoRuntimeFolder;
  }
  SingleInstance instance(runtime);
  if (!instance.Acquire()) {
    HandOffRecord record;
    if (!MakeHandOffRecord(commandLine, &record)) {
      plat::DebugPrint(u"RunHost: a command line of %d characters is too long to hand off; only raising the window",
                       static_cast<int>(commandLine.size()));
    }
    instance.Send(record);
    return 0;
  }
  IKestruneFrame* frame = nullptr;
  if (FAILED(QuorCreate(u"KestruneFrm", u"IKestruneFrame", &frame)) || !frame) {
    plat::DebugPrint(u"RunHost: the frame component KestruneFrm could not be created");
    return kExitFrameFailed;
  }
  const int exitCode = RunFrame(frame, instance, commandLine, showCommand);
  frame->Release();
  return exitCode;
}

int KestruneMain(int argc, char** argv, const HostSettings& settings) {
  const bool crashReportMode = argc > 1 && std::strcmp(argv[1], kCrashReportArgument) == 0;
  // The crash-report mode runs without the handler, so a fault in it cannot
  // start it again.
  if (!crashReportMode) InstallCrashHandler(u"Kestrune", argc, argv);
  RouteQtMessagesToDebugOutput();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  if (!crashReportMode) RegisterWebScheme();
  ConfigureWebEngine();
  QApplication app(argc, argv);
  if (settings.messageBox) {
    QuorSetMessageBoxHook(settings.messageBox, settings.messageBoxContext);
  } else {
    QuorSetMessageBoxHook(&plat::ShowQtMessageBox, nullptr);
  }
  if (crashReportMode) return RunCrashReport(QApplication::arguments().mid(2), settings.crashMailAddress);

  QuorLoadResource(u"KestruneRes");
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return RunHost(JoinCommandLine(arguments), kShowNormal);
}

}  // namespace kestrune
