// A stand-in for the frame component, built as "KestruneFrm.so" with the
// frame's factory name, for the main program's tests. It creates the real
// options store and a real message window; environment variables tell it
// what to do, and it appends what happens to the file FAKE_FRAME_LOG:
//   FAKE_FRAME_FACTORY=refuse      the factory gives no object
//   FAKE_FRAME_FAIL=initialize|create
//   FAKE_FRAME_SPLASH, FAKE_FRAME_EDITION   EnableSplashScreen and Edition (0, 2)
//   FAKE_FRAME_QUIT=n              the quit code when the window closes (0)
//   FAKE_FRAME_AUTOCLOSE=1         closes the window on the first idle call
//   FAKE_FRAME_CRASH=construct|segv|overflow|worker|exception|abort
#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QWindowStateChangeEvent>
#include <QFile>
#include <QWidget>

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "IKestruneFrame.h"
#include "IKestruneInfo.h"
#include "QuorCom.h"
#include "platform/ui/loop_hooks.h"
#include "platform/ui/message.h"

namespace fakefrm {
namespace {

QByteArray Setting(const char* name) { return qgetenv(name); }

void Log(const QByteArray& line) {
  QFile file(QString::fromLocal8Bit(Setting("FAKE_FRAME_LOG")));
  if (file.open(QIODevice::Append)) file.write(line + '\n');
}

// Faults on a page that cannot be touched: a real SIGSEGV that the
// sanitizers do not take for a null dereference of their own to report.
[[noreturn]] void Fault() {
  auto* page = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  page[0] = 1;
  std::abort();
}

// Recurses until the stack runs out; the handler then needs its own stack.
int (*volatile recurse)(int) = nullptr;
int Recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  return recurse(depth + 1) + frame[0];
}

void Crash(const QByteArray& kind) {
  if (kind == "segv") Fault();
  if (kind == "overflow") {
    recurse = Recurse;
    recurse(0);
  }
  if (kind == "abort") std::abort();
  if (kind == "worker" || kind == "exception") {
    std::thread worker([kind] {
      Log("worker-thread " + QByteArray::number(static_cast<qlonglong>(syscall(SYS_gettid))));
      if (kind == "exception") throw std::runtime_error("fake frame worker failed");
      Fault();
    });
    worker.join();
  }
}

class FrameWindow final : public plat::MessageWindow<QWidget> {
public:
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    result = 0;
    if (message == WM_CLOSE) {
      Log("close");
      hide();
      PostQuitMessage(Setting("FAKE_FRAME_QUIT").toInt());
      return true;
    }
    if (message == WM_COPYDATA) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      const auto* text = static_cast<const char16_t*>(data->lpData);
      Log("copydata " + QByteArray::number(static_cast<qulonglong>(data->dwData), 16) + " " +
          QByteArray::number(data->cbData) + " " + QByteArray::number(static_cast<qulonglong>(wParam)) + " " +
          QString::fromUtf16(text).toUtf8());
      return true;
    }
    return false;
  }

protected:
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange &&
        (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized) && !isMinimized()) {
      Log("raised");
    }
    QWidget::changeEvent(event);
  }
};

class CFakeFrame : public IKestruneFrame, public CMessageFilter, public CIdleHandler, public CQuorObjectRoot {
public:
  CFakeFrame() {
    Log("construct");
    if (Setting("FAKE_FRAME_CRASH") == "construct") Fault();
    QuorCreate(u"KestruneCfg", u"IKestruneInfo", &m_info);
  }
  virtual ~CFakeFrame() {
    delete m_window;
    if (m_info) m_info->Release();
    Log("release");
  }

  HRESULT Initialize() override {
    Log("initialize");
    if (Setting("FAKE_FRAME_FAIL") == "initialize") return E_FAIL;
    SetOption(InfoIntOption::EnableSplashScreen, Setting("FAKE_FRAME_SPLASH").toInt());
    SetOption(InfoIntOption::Edition, Setting("FAKE_FRAME_EDITION").isEmpty() ? 2 : Setting("FAKE_FRAME_EDITION").toInt());
    return S_OK;
  }

  HRESULT Create(const char16_t* commandLine, int showCommand) override {
    Log("create " + QByteArray::number(showCommand) + " " + QString::fromUtf16(commandLine).toUtf8());
    QWidget* splash = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->objectName() == QLatin1String("KestruneSplash") && window->isVisible()) splash = window;
    }
    Log(splash ? "splash " + splash->property("bitmapId").toByteArray() : QByteArray("splash none"));
    Crash(Setting("FAKE_FRAME_CRASH"));
    if (Setting("FAKE_FRAME_FAIL") == "create") return E_FAIL;
    m_window = new FrameWindow;
    m_window->resize(400, 300);
    m_window->showMinimized();
    return S_OK;
  }

  HRESULT GetWindowHandle(HWND* window) override {
    *window = m_window;
    return S_OK;
  }
  HRESULT GetClientPlacement(RECT*, WINDOWPLACEMENT*) override { return E_NOTIMPL; }
  HRESULT GetLoopHook(int type, void** hook) override {
    if (type == 1) *hook = static_cast<CMessageFilter*>(this);
    if (type == 2) *hook = static_cast<CIdleHandler*>(this);
    return S_OK;
  }

  bool PreTranslateMessage(QObject*, QEvent*) override {
    if (!m_filtered) Log("filter");
    m_filtered = true;
    return false;
  }
  bool OnIdle() override {
    if (m_idled) return false;
    m_idled = true;
    Log("idle");
    if (Setting("FAKE_FRAME_AUTOCLOSE") == "1") PostMessageW(m_window, WM_CLOSE, 0, 0);
    return false;
  }

private:
  void SetOption(InfoIntOption id, int value) {
    int* cell = nullptr;
    if (m_info && SUCCEEDED(m_info->GetIntPtr(id, &cell))) *cell = value;
  }

  IKestruneInfo* m_info = nullptr;
  FrameWindow* m_window = nullptr;
  bool m_filtered = false;
  bool m_idled = false;
};

HRESULT CreateFrame(const char16_t* name, void** object) {
  if (Setting("FAKE_FRAME_FACTORY") == "refuse") return E_NOINTERFACE;
  static const QuorFactoryEntry kFactory[] = {{u"IKestruneFrame", QuorNewObject<CFakeFrame, IKestruneFrame>}};
  return QuorFactoryLookup(kFactory, name, object);
}

}  // namespace
}  // namespace fakefrm

extern "C" QUOR_EXPORT HRESULT QuorGetClassObject(const char16_t* name, void** object) {
  return fakefrm::CreateFrame(name, object);
}
extern "C" QUOR_EXPORT HRESULT QuorCanUnloadNow(int* canUnload) {
  if (canUnload) *canUnload = 0;
  return S_OK;
}
