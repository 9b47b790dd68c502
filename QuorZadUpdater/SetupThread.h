#pragma once
// The installer thread: installs the package over the program folder and
// keeps, under its lock, what the progress window shows of it: the product,
// its icon, the current step and the progress. When it ends it posts WM_CLOSE
// with wParam 1 to the window.
#include <QImage>
#include <QString>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

#include "PackageInstaller.h"
#include "StdThread.h"
#include "platform/ui/messages.h"

namespace quorzad {

// Window messages between the thread and the window.
enum : UINT {
  WM_CLOSE = 0x0010,
  UWM_UPDATER_REPAINT = WM_APP + 1,  // the thread's shared state changed
};

// Progress as the window's bar shows it: a reset gives the expected total
// and starts again from 0; additions count only once a total is known; the
// position shown never passes the total. A total of 0 shows the hatch.
class ProgressAccumulator {
public:
  void Reset(std::int32_t total) {
    m_total = total;
    m_position = 0;
  }
  void Add(std::int32_t amount) {
    if (m_total != 0) m_position += amount;
  }
  std::int32_t Total() const { return m_total; }
  std::int32_t Position() const { return m_position < m_total ? m_position : m_total; }

private:
  std::int32_t m_total = 0;
  std::int64_t m_position = 0;
};

// What the window reads, copied under the lock.
struct SetupSnapshot {
  QString productName, productVersion, manufacturer;
  QImage icon;
  QString stepDescription, stepData;
  std::int32_t progressTotal = 0;
  std::int32_t progressPosition = 0;
};

class CSetupSvcWT : public CStdThreadImpl<CSetupSvcWT>, private InstallObserver {
public:
  ~CSetupSvcWT() override { Stop(); }

  void SetNotifyWindow(HWND window) { m_notifyWindow = window; }
  // Stores the request and starts the thread.
  void Install(InstallRequest request);
  int Run();

  // True while the thread runs.
  bool IsRunning() const { return HasHandle() && ExitCode() == STILL_ACTIVE; }
  // Whether the last install succeeded, and why not; read after the thread ended.
  bool Succeeded() const { return m_succeeded; }
  const std::string& FailureReason() const { return m_failure; }

  // The lock over the shared state; the window reads under it, and so may
  // anyone who must hold the thread at its next report.
  std::recursive_mutex& Lock() { return m_lock; }
  SetupSnapshot Snapshot();
  // Step and progress from outside the thread (the download shows its own).
  void SetStep(const QString& description, const QString& data);
  void SetProgress(std::int32_t total, std::int32_t position);

private:
  void OnProduct(const UpdateInfo& info, const std::vector<char>& iconPng) override;
  void OnStep(std::string_view description, std::string_view data) override;
  void OnProgressReset(std::int32_t total) override;
  void OnProgressAdd(std::int32_t bytes) override;
  void Repaint();

  HWND m_notifyWindow = nullptr;
  InstallRequest m_request;
  bool m_succeeded = false;
  std::string m_failure;

  std::recursive_mutex m_lock;
  // One repaint request in the window's queue at a time; the window's next
  // snapshot clears it.
  std::atomic<bool> m_repaintPending{false};
  SetupSnapshot m_shared;
  ProgressAccumulator m_progress;
};

}  // namespace quorzad
