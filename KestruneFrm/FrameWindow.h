#pragma once
// The main window: the caption (its own when the window manager blends no
// windows, the window manager's otherwise), the band with the navigation
// buttons and the search and location bands, the client window below it,
// the saved placement, the commands and the frame messages.
#include <QRect>

#include <map>
#include <memory>
#include <vector>

#include "ConnectionBar.h"
#include "FrameCommands.h"
#include "FrameGeometry.h"
#include "FrameParts.h"
#include "LibraryOpener.h"
#include "UpdateTimer.h"
#include "platform/ui/message.h"

class QAction;

namespace kestrunefrm {

constexpr UINT kCopyDataOpenLibrary = 0xE101;

class CFrameWindow final : public plat::MessageWindow<QWidget>, private LibraryOpenHooks {
public:
  explicit CFrameWindow(FrameParts& parts);
  ~CFrameWindow() override;

  // The window's set-up: placement, data server, band controls, client.
  void OnCreate();
  // Shown as WindowCmdShow says (a saved minimised state shows normal).
  void ShowFromOptions();
  // The start's connection loop; a cancel closes the window.
  void RunConnectionLoop(const std::u16string& scripted, const std::filesystem::path& loginFile);
  void GetClientPlacement(RECT* client, WINDOWPLACEMENT* placement) const;
  void SetCaption(const std::u16string& caption);

  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  const FrameMetrics& Metrics() const { return m_metrics; }
  const ButtonStates& CaptionStates() const { return m_buttons; }
  CFrameCommands& Commands() { return *m_commands; }
  int TopOfClient() const;

protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  // A popup menu of this window opens (the platform's WM_INITMENUPOPUP).
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void StopWorkers() override;
  void RestartServer() override;
  void AfterOpen() override;
  void ClearViews() override;
  // The library's connection went (true) or came back (false).
  void ConnectionChanged(bool lost);

  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  void ChangePassword();
  void OnClose();
  void ApplyWindowRect();
  void RememberNormalGeometry();
  void SavePlacement();
  void LayoutChildren();
  void UpdateMask();
  void UpdateNavButtons();
  void ToggleFullScreen();
  // Automatic: tells only of a newer version; the user's: every outcome.
  void CheckForUpdate(bool automatic);
  QRect FrameRectangle() const;
  Qt::Edges EdgesAt(QPoint point) const;
  int LineHeight() const;

  FrameParts& m_parts;
  FrameMetrics m_metrics;
  ButtonStates m_buttons{};
  std::unique_ptr<CLibraryOpener> m_opener;
  std::filesystem::path m_loginFile;  // the start script's login file, if one was named
  std::u16string m_caption;
  // The rectangle of the normal (not maximised, minimised or full-screen)
  // state, kept while the window is in another one.
  QRect m_normalGeometry;
  Qt::WindowStates m_placementBeforeFullScreen = Qt::WindowNoState;
  QWidget* m_back = nullptr;
  QWidget* m_forward = nullptr;
  QWidget* m_searchBand = nullptr;
  QWidget* m_searchEdit = nullptr;
  QWidget* m_locationBand = nullptr;
  QWidget* m_client = nullptr;
  CConnectionBar* m_connectionBar = nullptr;
  std::unique_ptr<CFrameCommands> m_commands;
  CUpdateTimer m_updateTimer{[this] { CheckForUpdate(true); }};
  bool m_closing = false;
};

}  // namespace kestrunefrm
