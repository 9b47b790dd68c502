/*
 * Carries window messages as custom Qt events and runs them through message maps. Post queues an
 * event for a registered window; the window's own event function or a SubclassFilter hands it to
 * DeliverWindowMessage, and DispatchWindowMessage finds the handler. A send from another thread
 * adds a promise, answered on delivery or when the event is dropped. One mutex guards the three
 * tables and is released before a handler runs, so handlers may post, send or subclass.
 */
#include "platform/ui/message.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <future>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace plat {
namespace {

// Live message windows. Posting holds the lock, and a window leaves the set
// before QObject's destructor drops its queued events, so a post never races
// a window's destruction.
std::mutex registryLock;
std::unordered_set<QWidget*> registry;
// Message maps given to widgets that are not message windows themselves.
std::unordered_map<QWidget*, MessageHandler*> subclassed;
// Widgets that carry the filter below (installed once, kept for their life).
std::unordered_set<QWidget*> filtered;

// A window's own message map wins over one given by SubclassWindow, which is looked up only when
// the cast fails.
MessageHandler* HandlerOf(QWidget* window) {
  if (auto* handler = dynamic_cast<MessageHandler*>(window)) return handler;
  std::lock_guard lock(registryLock);
  const auto found = subclassed.find(window);
  return found == subclassed.end() ? nullptr : found->second;
}

// Delivers posted messages to a subclassed widget.
class SubclassFilter final : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    return watched == parent() && DeliverWindowMessage(static_cast<QWidget*>(watched), event);
  }
};

QEvent::Type MessageEventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

class WindowMessageEvent final : public QEvent {
public:
  using Reply = std::shared_ptr<std::promise<LRESULT>>;

  WindowMessageEvent(UINT message, WPARAM wParam, LPARAM lParam, Reply reply)
      : QEvent(MessageEventType()), m_message(message), m_wParam(wParam), m_lParam(lParam),
        m_reply(std::move(reply)) {}
  // A sender still waiting when the event is dropped undelivered gets 0.
  ~WindowMessageEvent() override {
    if (m_reply) m_reply->set_value(0);
  }

  // Takes the reply out as it answers, so the destructor finds none: a second set_value on one
  // promise would throw.
  void Deliver(QWidget* window) {
    const LRESULT result = DispatchWindowMessage(window, m_message, m_wParam, m_lParam);
    if (m_reply) std::exchange(m_reply, nullptr)->set_value(result);
  }

private:
  UINT m_message;
  WPARAM m_wParam;
  LPARAM m_lParam;
  Reply m_reply;
};

bool IsForwardedToParent(UINT message) { return message == WM_COMMAND || message == WM_NOTIFY; }

bool Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, WindowMessageEvent::Reply reply) {
  std::lock_guard lock(registryLock);
  if (!registry.contains(window)) return false;
  QCoreApplication::postEvent(window, new WindowMessageEvent(message, wParam, lParam, std::move(reply)));
  return true;
}

}  // namespace

bool IsGuiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// A WM_COMMAND for a button in a panel is offered to the button, then the panel, and so on up to
// the first top-level window; WM_USER is offered to the target alone. After a refused WM_COMMAND
// or WM_NOTIFY the loop still reads the target, so a handler that destroys its window must return
// true.
LRESULT DispatchWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  for (QWidget* target = window; target; target = target->isWindow() ? nullptr : target->parentWidget()) {
    if (auto* handler = HandlerOf(target)) {
      LRESULT result = 0;
      if (handler->ProcessWindowMessage(message, wParam, lParam, result)) return result;
    }
    if (!IsForwardedToParent(message)) break;
  }
  return 0;
}

void RegisterMessageWindow(QWidget* window) {
  std::lock_guard lock(registryLock);
  registry.insert(window);
}

void UnregisterMessageWindow(QWidget* window) {
  std::lock_guard lock(registryLock);
  registry.erase(window);
}

void SubclassWindow(QWidget* window, MessageHandler* handler) {
  if (!window || !handler) return;
  {
    std::lock_guard lock(registryLock);
    subclassed[window] = handler;
    registry.insert(window);
    // A second call just swaps the handler: the filter and the destroyed connection from the first
    // call are still in place.
    if (!filtered.insert(window).second) return;
  }
  window->installEventFilter(new SubclassFilter(window));
  QObject::connect(window, &QObject::destroyed, [window] {
    // Runs before the lock below is taken, as UnsubclassWindow locks the same non-recursive mutex.
    // The widget is half destroyed by now, so its pointer serves only as a key.
    UnsubclassWindow(window);
    std::lock_guard lock(registryLock);
    filtered.erase(window);
  });
}

void UnsubclassWindow(QWidget* window) {
  std::lock_guard lock(registryLock);
  // A MessageWindow that was never subclassed stops here and keeps its registration.
  if (subclassed.erase(window) == 0) return;
  registry.erase(window);
  // The filter stays and finds no handler: undelivered messages are dropped.
}

bool DeliverWindowMessage(QWidget* window, QEvent* event) {
  if (event->type() != MessageEventType()) return false;
  static_cast<WindowMessageEvent*>(event)->Deliver(window);
  return true;
}

}  // namespace plat

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return plat::Post(window, message, wParam, lParam, nullptr) ? TRUE : FALSE;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window) return 0;
  // The direct path does not consult the registry, so the window must be alive.
  if (plat::IsGuiThread()) return plat::DispatchWindowMessage(window, message, wParam, lParam);
  auto reply = std::make_shared<std::promise<LRESULT>>();
  std::future<LRESULT> answer = reply->get_future();
  if (!plat::Post(window, message, wParam, lParam, std::move(reply))) return 0;
  // Blocks until the GUI thread reaches the event, so that thread must not be waiting for this
  // one.
  return answer.get();
}

void PostQuitMessage(int exitCode) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(app, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}
