#pragma once
// The import bar (mode 1 of the import pane): the site and target category
// links, the keyword box with its options button, the camera switch with
// the camera's preview, the keyword-file and recommendation links, and the
// task list. It also runs the import options and site commands the pane
// gets from its menus, and the searches of the keyword box, the camera, a
// keyword file and the reload bar.
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "import/PaneKit.h"
#include "import/TaskList.h"
#include "shell/BarcodeCamera.h"

namespace kestruneui {

class CEnhancedEdit;

class CImportBar {
public:
  // The camera is made here unless handed in.
  CImportBar(PaneKit& kit, CTaskList& tasks, std::unique_ptr<CBarcodeCamera> camera);

  CEnhancedEdit* KeywordBox() const { return m_keywords; }
  // Entering the bar: the engine takes the sites and the tree's category,
  // the keyword box shows with the focus.
  void Show();
  void Hide();
  void Paint(HDC dc);
  void OnClick(QPoint point);
  // The camera menu for a right click on the preview; false elsewhere.
  bool OnRightClick(QPoint point);
  // The fade ended: the camera starts when it is switched on.
  void OnFadeEnd();
  // The camera's timers.
  void OnTimer(UINT_PTR id);
  void OnCommand(int id);
  void OnKeywordCommit(const std::u16string& text);
  // A batch search; false ends the batch (refused, or the user cancelled).
  bool SearchOrStop(const std::u16string& text, std::int64_t parameter, const char16_t* type);
  // Searches each line of a keyword file after the user agreed.
  void ImportKeywordFile(const QString& path);
  void StopCamera();

private:
  void OnRecommendationCommand(int command);
  void ShowOptionsMenu(QPoint screen);
  void StartCamera();
  void OnScanTimer();
  void OnBarcode();
  RECT PreviewRect() const;

  PaneKit& m_kit;
  const PaneOptions& m_options;
  CTaskList& m_tasks;
  std::unique_ptr<CBarcodeCamera> m_camera;
  CEnhancedEdit* m_keywords = nullptr;
  std::vector<std::u16string> m_scannerTexts;
  std::u16string m_categoryName;
  int m_caretHeight = 16;
};

}  // namespace kestruneui
