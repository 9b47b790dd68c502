#pragma once
// The progress window: waits at the bottom right of the screen until the
// program to replace has ended, then installs the package on the installer
// thread, showing the product, the current step and a progress bar. The
// user cannot close it while the install runs.
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "Ed25519.h"
#include "ProcessWait.h"
#include "SetupThread.h"
#include "platform/ui/message.h"

namespace quorzad {

class CFeedDownload;

// Everything the window works from, taken from the command line.
struct UpdaterOptions {
  std::filesystem::path package;  // a local package (its signature beside it), or
  QString feed;                   // the appcast to download one from
  std::filesystem::path waitFor;  // canonical
  pid_t waitPid = 0;              // 0: none
  bool launchAfterSetup = false;
  std::optional<PublicKey> key;
  std::string architecture;
};

class CMainFrame : public plat::MessageWindow<QWidget> {
public:
  explicit CMainFrame(UpdaterOptions options);
  ~CMainFrame() override;

  // Places the window, starts the wait timer and any download.
  void Start();
  // 0 after an install, 1 after a failure or a close without install.
  int ExitCode() const { return m_exitCode; }
  // Called once the window has closed for good.
  void SetClosedHandler(std::function<void()> handler) { m_closed = std::move(handler); }

  CSetupSvcWT& SetupThread() { return m_setup; }

protected:
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void OnTimer();
  void OnDownloaded(bool ok, const std::string& error);
  void StartInstall();
  // The user's close (wParam 0) or the installer thread's (wParam 1).
  void OnClose(WPARAM wParam);
  void Finish(bool installed, const std::string& failure);
  void CloseLater();
  bool IsWaitedProgramRunning() const;
  QString StatusText(const SetupSnapshot& snapshot) const;
  void DoPaint(class QPainter& painter);
  void DrawRoundProgressBar(QPainter& painter, const QRectF& bar, std::int32_t position, std::int32_t total);

  UpdaterOptions m_options;
  std::unique_ptr<ProcessIdWatch> m_pidWatch;
  std::unique_ptr<CFeedDownload> m_download;
  bool m_downloadDone = false;
  std::string m_downloadFailure;
  bool m_ready = false;
  bool m_finished = false;
  int m_exitCode = 1;
  std::function<void()> m_closed;

  QColor m_buttonHighlight, m_buttonFace, m_buttonText, m_highlight;
  QFont m_normalFont, m_largeFont;
  CSetupSvcWT m_setup;
};

}  // namespace quorzad
