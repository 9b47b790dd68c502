#pragma once
// Recording stand-ins for the main frame and the control pool, for tests of
// the parts that message them (the script bridge, the HTML views).
#include <QWidget>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "IKestruneCtlPool.h"
#include "IKestruneFrame.h"
#include "platform/ui/message.h"
#include "platform/variant.h"

namespace shelltest {

struct Message {
  UINT id = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::u16string text;  // the BSTR in lParam of WM_FRAME_REPLACEIMAGE, read during the call
};

// The frame window: records every message it gets.
class RecordingWindow final : public plat::MessageWindow<QWidget> {
public:
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  std::vector<Message> messages;
};

// The frame as components see it: only its window.
class RecordingFrame final : public IKestruneFrame {
public:
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Create(const char16_t*, int) override { return E_NOTIMPL; }
  HRESULT GetWindowHandle(HWND* window) override;
  HRESULT GetClientPlacement(RECT*, WINDOWPLACEMENT*) override { return E_NOTIMPL; }
  HRESULT Initialize() override { return E_NOTIMPL; }
  HRESULT GetLoopHook(int, void**) override { return S_OK; }

  RecordingWindow window;
};

struct ControlMessage {
  CtlKind kind = 0;
  UINT id = 0;
  UINT message = 0;
  WPARAM wParam = 0;
};

// The control pool: knows the windows a test adds and records the messages
// sent through it. The import pane answers UWM_PANE_IMPORTRESULT (0x1407)
// by setting the boolean lParam points to to `paneAnswer`.
class RecordingPool final : public IKestruneCtlPool {
public:
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT CreateControl(HWND, CtlKind, UINT) override { return E_NOTIMPL; }
  HRESULT AttachControl(HWND existing, CtlKind kind, UINT id, int) override;
  HRESULT GetControlWindow(CtlKind kind, UINT id, HWND* window) override;
  HRESULT SendControlMessage(CtlKind kind, UINT id, UINT msg, WPARAM wParam, LPARAM lParam) override;
  HRESULT BroadcastMessage(UINT, WPARAM, LPARAM) override { return S_OK; }
  HRESULT Lock() override { return S_OK; }
  HRESULT Unlock() override { return S_OK; }

  std::map<std::pair<CtlKind, UINT>, HWND> windows;
  std::vector<ControlMessage> sent;
  VARIANT_BOOL paneAnswer = 0;
};

// Publishes the frame and the pool under their reference names while it lives
// (a frame published before is put aside and back).
class PublishedShell {
public:
  PublishedShell();
  ~PublishedShell();
  PublishedShell(const PublishedShell&) = delete;
  PublishedShell& operator=(const PublishedShell&) = delete;

  RecordingFrame frame;
  RecordingPool pool;

private:
  IKestruneFrame* m_previousFrame = nullptr;
};

}  // namespace shelltest
