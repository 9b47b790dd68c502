#include "MessageLoop.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace kestrune {
namespace {

// Events that, like mouse moves and paints, do not make idle work due again.
bool IsBackgroundEvent(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::Paint:
    case QEvent::UpdateRequest:
      return true;
    default:
      return false;
  }
}

bool IsKeyEvent(QEvent::Type type) {
  return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

template <class T>
void Remove(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

CMessageLoop::CMessageLoop() { QCoreApplication::instance()->installEventFilter(this); }

CMessageLoop::~CMessageLoop() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void CMessageLoop::AddMessageFilter(CMessageFilter* filter) { m_filters.push_back(filter); }
void CMessageLoop::RemoveMessageFilter(CMessageFilter* filter) { Remove(m_filters, filter); }
void CMessageLoop::AddIdleHandler(CIdleHandler* handler) { m_idleHandlers.push_back(handler); }
void CMessageLoop::RemoveIdleHandler(CIdleHandler* handler) { Remove(m_idleHandlers, handler); }

int CMessageLoop::Run() {
  const auto connection = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                  this, &CMessageLoop::OnAboutToBlock);
  m_runLevel = QThread::currentThread()->loopLevel() + 1;
  const int exitCode = QApplication::exec();
  m_runLevel = 0;
  disconnect(connection);
  return exitCode;
}

// An application-wide filter also sees the web engine's own objects, which
// are built without type information: the sanitizer's type check on virtual
// calls would report them, so it is off for the two functions that look at
// every target.
#define KESTRUNE_ANY_QOBJECT __attribute__((no_sanitize("vptr")))

// Only the main loop's own events are offered: dialogs and menus running a
// loop of their own keep their events to themselves. An event goes to a
// widget once: key events only to the focus widget, not again as they
// travel up to its parents.
KESTRUNE_ANY_QOBJECT bool CMessageLoop::IsOffered(QObject* target, const QEvent* event) const {
  if (m_runLevel == 0 || QThread::currentThread()->loopLevel() != m_runLevel) return false;
  if (!target->isWidgetType()) return false;
  if (IsKeyEvent(event->type())) {
    QWidget* focus = QApplication::focusWidget();
    return focus ? target == focus : static_cast<QWidget*>(target)->isWindow();
  }
  return true;
}

KESTRUNE_ANY_QOBJECT bool CMessageLoop::eventFilter(QObject* target, QEvent* event) {
  if (!IsBackgroundEvent(event->type())) m_idleDue = true;
  if (m_filters.empty() || !IsOffered(target, event)) return false;
  // A filter may remove itself while it runs: offer from a copy.
  const std::vector<CMessageFilter*> filters = m_filters;
  for (auto it = filters.rbegin(); it != filters.rend(); ++it) {
    if ((*it)->PreTranslateMessage(target, event)) return true;
  }
  return false;
}

void CMessageLoop::OnAboutToBlock() {
  if (!m_idleDue || m_runLevel == 0 || QThread::currentThread()->loopLevel() != m_runLevel) return;
  m_idleDue = false;
  const std::vector<CIdleHandler*> handlers = m_idleHandlers;
  for (CIdleHandler* handler : handlers) handler->OnIdle();
}

}  // namespace kestrune
