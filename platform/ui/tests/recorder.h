#pragma once
// A message window for tests: it records every message it gets and handles
// the ids it is told to, answering wParam + lParam.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>
#include <set>
#include <vector>

#include "platform/ui/message.h"

namespace plat::testing {

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool onGuiThread;
};

class Recorder : public MessageWindow<> {
public:
  explicit Recorder(QWidget* parent = nullptr, std::set<UINT> handled = {})
      : MessageWindow(parent), m_handled(std::move(handled)) {}

  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    received.push_back({message, wParam, lParam, IsGuiThread()});
    if (onMessage) onMessage(message, wParam);
    if (!m_handled.empty() && !m_handled.contains(message)) return false;
    result = static_cast<LRESULT>(wParam) + lParam;
    return true;
  }

  std::vector<Received> received;
  std::function<void(UINT, WPARAM)> onMessage;

private:
  std::set<UINT> m_handled;  // empty: every message
};

// Runs the event loop until `done` holds or five seconds pass.
inline bool ProcessEventsUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(5000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace plat::testing
