#pragma once
// The strip below the item list, one of three bars at a time: the browse
// bar (mode 0), the import bar (mode 1) and the reload bar (mode 2). The
// pane hosts them: it switches and fades between them, hands them its
// paints, clicks, timers and messages, and holds what they share. Every
// paint lays out the whole bar and rebuilds the link and button areas that
// clicks then use.
#include <QImage>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "import/BottomPaneModel.h"
#include "import/ImportMan.h"
#include "import/PaneKit.h"
#include "shell/BarcodeCamera.h"
#include "IKestruneCtlPool.h"
#include "platform/ui/message.h"

class QListWidget;
class QPushButton;

namespace kestruneui {

class CBrowseBar;
class CEnhancedEdit;
class CImportBar;
class CReloadBar;
class CTaskList;

class CCtlBottomPane : public plat::MessageWindow<QWidget> {
public:
  // pool: where the pool writes its own pointer for the control of this pane.
  // The engine and the camera are made here unless handed in.
  CCtlBottomPane(QWidget* parent, IKestruneCtlPool* const* pool, std::unique_ptr<CImportMan> engine = {},
                 std::unique_ptr<CBarcodeCamera> camera = {});
  ~CCtlBottomPane() override;

  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  CImportMan& Engine() { return *m_engine; }
  int Mode() const { return m_kit->mode; }
  int Opacity() const { return m_opacity; }
  const std::vector<RECT>& LinkAreas() const { return m_kit->links; }
  const std::vector<RECT>& ButtonAreas() const { return m_kit->buttons; }
  const TaskRows& Rows() const;
  // The browse bar's title and summary as last painted.
  const std::vector<std::u16string>& BrowseTexts() const;
  CEnhancedEdit* KeywordBox() const;
  QListWidget* FieldList() const;
  QPushButton* ReloadButton() const;

  void SetMode(int mode);
  void OnReload();
  // Searches each line of a keyword file after the user agreed.
  void ImportKeywordFile(const QString& path);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void Init();
  void Refresh();
  void OnTimer(UINT_PTR id);
  void PaintPane(HDC dc);

  std::unique_ptr<CImportMan> m_engine;
  std::unique_ptr<PaneKit> m_kit;
  std::unique_ptr<CBrowseBar> m_browse;
  std::unique_ptr<CTaskList> m_tasks;
  std::unique_ptr<CImportBar> m_import;
  std::unique_ptr<CReloadBar> m_reload;
  int m_opacity = 255;
  QImage m_lastFrame;  // the last fully drawn pane, under a fade
};

}  // namespace kestruneui
