/*
 * Two timers run one after the other: the first waits for the loading bit to clear, passes on the
 * item count and starts the second, which repaints while the icon bit is set.
 */
#include "ListLoad.h"

#include "platform/diag.h"

namespace kestruneui {
namespace {

constexpr int kAcquireMs = 100;
constexpr int kRefreshMs = 150;

}  // namespace

CListLoad::CListLoad(IKestruneItemListController* controller, std::function<void(int count)> loaded,
                     std::function<void()> repaint)
    : m_controller(controller), m_loaded(std::move(loaded)), m_repaint(std::move(repaint)) {
  m_acquire.setInterval(kAcquireMs);
  m_refresh.setInterval(kRefreshMs);
  QObject::connect(&m_acquire, &QTimer::timeout, &m_acquire, [this] { AcquireTick(); });
  QObject::connect(&m_refresh, &QTimer::timeout, &m_refresh, [this] { RefreshTick(); });
}

void CListLoad::Watch() { m_acquire.start(); }

void CListLoad::RestartIcons() {
  if (m_controller) m_controller->RestartIconGeneration();
  m_refresh.start();
}

void CListLoad::Stop() {
  m_acquire.stop();
  m_refresh.stop();
}

int CListLoad::BusyBits() const {
  int bits = 0;
  // Without a controller the bits stay 0, which reads as idle, so a poll then ends at its next
  // tick.
  if (m_controller) m_controller->GetBusyState(&bits, nullptr);
  return bits;
}

// Completes a load once the worker is idle.
void CListLoad::AcquireTick() {
  const int bits = BusyBits();
  plat::DebugPrint(u"Timer TIMERID_ACQUIRERECORDS. State: %#x , %#x\n", bits, 0);
  if (bits & ILC_BUSY_LOADING) return;
  // Stopped before the callback, so that Loading() already answers false while the list takes over
  // the rows.
  m_acquire.stop();
  int count = -1;
  if (!m_controller || FAILED(m_controller->GetItemCount(&count))) count = -1;
  m_loaded(count);
  RestartIcons();
}

// Repaints while the icon worker makes thumbnails.
void CListLoad::RefreshTick() {
  const int bits = BusyBits();
  plat::DebugPrint(u"Timer TIMERID_REFRESHVSTHUMBNAIL. State: %#x , %#x\n", bits, 0);
  // The repaint below still follows the last poll, so thumbnails finished since the previous tick
  // are shown.
  if (!(bits & ILC_BUSY_ICONS)) m_refresh.stop();
  m_repaint();
}

}  // namespace kestruneui
