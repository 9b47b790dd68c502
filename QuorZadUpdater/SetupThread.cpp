/*
 * Runs an installation on a worker thread and turns its reports into state a window can paint.
 * Install starts Run, which hands this object to InstallPackage as the observer; the callbacks
 * change the shared state under m_lock, then ask for a repaint. The window answers that message by
 * taking a Snapshot.
 */
#include "SetupThread.h"

#include "platform/ui/message.h"

namespace quorzad {
namespace {

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

void CSetupSvcWT::Install(InstallRequest request) {
  // The request and the cleared result must be in place before Start, because Run uses them
  // without the lock.
  m_request = std::move(request);
  m_succeeded = false;
  m_failure.clear();
  Start();
}

int CSetupSvcWT::Run() {
  std::string error;
  m_succeeded = InstallPackage(m_request, *this, error);
  m_failure = m_succeeded ? std::string() : error;
  Repaint();
  PostMessageW(m_notifyWindow, WM_CLOSE, 1, 0);
  return 0;
}

SetupSnapshot CSetupSvcWT::Snapshot() {
  // Cleared before the copy, so a change that misses this copy can post a new request.
  m_repaintPending = false;
  std::lock_guard lock(m_lock);
  SetupSnapshot copy = m_shared;
  copy.progressTotal = m_progress.Total();
  copy.progressPosition = m_progress.Position();
  return copy;
}

void CSetupSvcWT::SetStep(const QString& description, const QString& data) {
  {
    std::lock_guard lock(m_lock);
    m_shared.stepDescription = description;
    m_shared.stepData = data;
  }
  Repaint();
}

void CSetupSvcWT::SetProgress(std::int32_t total, std::int32_t position) {
  {
    std::lock_guard lock(m_lock);
    m_progress.Reset(total);
    // Reset has just zeroed the position, so Add sets it outright: total 200 and position 50 show
    // 50 of 200.
    m_progress.Add(position);
  }
  Repaint();
}

void CSetupSvcWT::OnProduct(const UpdateInfo& info, const std::vector<char>& iconPng) {
  // Decoded here: a QImage may be made on any thread.
  const QImage icon = QImage::fromData(reinterpret_cast<const uchar*>(iconPng.data()),
                                       static_cast<int>(iconPng.size()), "PNG");
  {
    std::lock_guard lock(m_lock);
    m_shared.productName = FromUtf8(info.product);
    m_shared.productVersion = FromUtf8(info.version);
    m_shared.manufacturer = FromUtf8(info.manufacturer);
    m_shared.icon = icon;
  }
  Repaint();
}

void CSetupSvcWT::OnStep(std::string_view description, std::string_view data) {
  SetStep(FromUtf8(description), FromUtf8(data));
}

void CSetupSvcWT::OnProgressReset(std::int32_t total) {
  {
    std::lock_guard lock(m_lock);
    m_progress.Reset(total);
  }
  Repaint();
}

void CSetupSvcWT::OnProgressAdd(std::int32_t bytes) {
  {
    std::lock_guard lock(m_lock);
    m_progress.Add(bytes);
  }
  Repaint();
}

void CSetupSvcWT::Repaint() {
  // The window is tested first, so a report without one leaves the flag down.
  if (m_notifyWindow && !m_repaintPending.exchange(true)) PostMessageW(m_notifyWindow, UWM_UPDATER_REPAINT, 0, 0);
}

}  // namespace quorzad
