#pragma once
// The automatic update check: once, 15 seconds after the start's library
// opened, on the frame window's timer 100.
#include <functional>

#include "platform/ui/messages.h"

namespace kestrunefrm {

class CUpdateTimer {
public:
  static constexpr UINT_PTR kId = 100;
  static constexpr UINT kDelayMs = 15000;

  explicit CUpdateTimer(std::function<void()> check) : m_check(std::move(check)) {}
  void Start(HWND window);
  // WM_TIMER: true when it was this timer's; it is stopped and the check runs.
  bool OnTimer(HWND window, WPARAM id);

private:
  std::function<void()> m_check;
};

}  // namespace kestrunefrm
