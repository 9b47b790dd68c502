#pragma once
// The window message layer. A message (id, wParam, lParam) reaches a window
// through one custom QEvent type, so every 32-bit id works, private ones
// included. Windows that take messages derive from MessageWindow<> and give
// their one handler (their message map); windows live on the GUI thread:
//
//   class CSomeView : public plat::MessageWindow<QWidget> {
//     bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
//       if (message != WM_COMMAND || LOWORD(wParam) != ID_SOMETHING) return false;
//       result = 0;  // ... handle the command
//       return true;
//     }
//   };
#include <QWidget>

#include <utility>

#include "platform/ui/messages.h"

class QEvent;

namespace plat {

// The message map of one window.
class MessageHandler {
public:
  // True with `result` set when the message was handled. Unhandled WM_COMMAND
  // and WM_NOTIFY go on to the parent window, as controls forward them; any
  // other unhandled message gets the default answer 0.
  virtual bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;

protected:
  ~MessageHandler() = default;
};

// True on the thread that runs the application object's event loop.
bool IsGuiThread();

// Runs a message through the window's handler (and its parents' for unhandled
// commands and notifications) on the calling thread, which must be the GUI thread.
LRESULT DispatchWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Windows that may be posted to are registered while they live, so a message
// from a worker thread never reaches a window that is already gone.
void RegisterMessageWindow(QWidget* window);
void UnregisterMessageWindow(QWidget* window);
// Handles `event` when it carries a message; false for any other event.
bool DeliverWindowMessage(QWidget* window, QEvent* event);

// Gives a widget that is not a MessageWindow (a dialog's plain tree, say) a
// message map, as subclassing a window does: messages sent or posted to the
// widget reach `handler` until UnsubclassWindow or the widget's end. The
// handler must outlive the subclassing.
void SubclassWindow(QWidget* window, MessageHandler* handler);
void UnsubclassWindow(QWidget* window);

// A widget of type Base that takes messages.
template <class Base = QWidget>
class MessageWindow : public Base, public MessageHandler {
public:
  template <class... Args>
  explicit MessageWindow(Args&&... args) : Base(std::forward<Args>(args)...) {
    RegisterMessageWindow(this);
  }
  ~MessageWindow() override { UnregisterMessageWindow(this); }

protected:
  bool event(QEvent* event) override { return DeliverWindowMessage(this, event) || Base::event(event); }
};

}  // namespace plat

// Queues the message for the window; safe from any thread. FALSE when the
// window is not a live message window.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window's handler and answers its result: directly on the GUI
// thread; from another thread the call is queued and the caller waits for it
// (0 when the window is gone before it handled the message).
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Ends the message loop with `exitCode` as its result. Queued like a message,
// so a call made before the loop runs ends it as soon as it starts; nested
// loops (modal dialogs) end with it, as they did on the quit message.
void PostQuitMessage(int exitCode);
