/*
 * Runs a given check once after a delay, by way of a window timer.
 */
#include "UpdateTimer.h"

#include "platform/ui/timers.h"

namespace kestrunefrm {

void CUpdateTimer::Start(HWND window) { SetTimer(window, kId, kDelayMs); }

bool CUpdateTimer::OnTimer(HWND window, WPARAM id) {
  if (id != kId) return false;
  // Window timers repeat until killed; stopping it first keeps a long check from being started
  // again.
  KillTimer(window, kId);
  m_check();
  return true;
}

}  // namespace kestrunefrm
