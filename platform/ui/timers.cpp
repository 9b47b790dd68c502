/*
 * Keeps each window timer as a QTimer child of its window, so the window's child list is the one
 * place where SetTimer and KillTimer look an id up. An expiry passes through the timeout
 * connection to DispatchWindowMessage as WM_TIMER.
 */
#include "platform/ui/timers.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdint>

#include "platform/ui/message.h"

namespace plat {
namespace {

// A QTimer that remembers the window timer id it stands for.
class WindowTimer final : public QTimer {
public:
  WindowTimer(QWidget* window, UINT_PTR id) : QTimer(window), m_id(id) {
    connect(this, &QTimer::timeout, window, [window, id] { DispatchWindowMessage(window, WM_TIMER, id, 0); });
  }
  UINT_PTR Id() const { return m_id; }

private:
  UINT_PTR m_id;
};

WindowTimer* FindTimer(HWND window, UINT_PTR id) {
  for (QObject* child : window->children()) {
    auto* timer = dynamic_cast<WindowTimer*>(child);
    if (timer && timer->Id() == id) return timer;
  }
  return nullptr;
}

}  // namespace
}  // namespace plat

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs) {
  if (!window || id == 0 || !plat::IsGuiThread()) return 0;
  plat::WindowTimer* timer = plat::FindTimer(window, id);
  if (!timer) timer = new plat::WindowTimer(window, id);
  // QTimer takes a signed int, so a period of 3000000000 is cut to 2147483647; start() on a
  // running timer begins the new period afresh.
  timer->start(static_cast<int>(std::min<UINT>(elapseMs, INT32_MAX)));
  return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  if (!window) return FALSE;
  plat::WindowTimer* timer = plat::FindTimer(window, id);
  if (!timer) return FALSE;
  delete timer;
  return TRUE;
}
