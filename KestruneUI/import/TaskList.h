#pragma once
// The task list of the import and reload bars: the running tasks on the
// left under the lead task's progress, the finished ones on the right as
// links that publish their results to the result view, and a remove button
// per row. The rows are rebuilt from the engine at every paint.
#include <string>
#include <vector>

#include "import/BottomPaneModel.h"
#include "import/PaneKit.h"

namespace kestruneui {

class CTaskList {
public:
  explicit CTaskList(PaneKit& kit);

  const TaskRows& Rows() const { return m_rows; }
  // The rows from the engine's tasks, under the engine's lock.
  void Rebuild();
  void Clear() { m_rows = TaskRows(); }
  // The title line of a bar at (x, margin) from texts[0], the finished
  // rows' texts put at texts[first] on: the hovered link underlined (counted
  // over the first + 4 texts), the title's links recorded as the first
  // areas. Answers the title's area.
  RECT PaintTitle(HDC dc, std::vector<std::u16string>& texts, int first, int x);
  // Draws the two panels right of `left`; the finished rows' texts are
  // texts[first] on, with their links appended to the kit's areas.
  void Paint(HDC dc, std::vector<std::u16string>& texts, int first, int left);

  // Removes the task of remove button `button` (the running rows' first).
  void CancelRow(int button);
  // Shows the results of finished row `row`; false when it has none.
  bool PublishTaskResults(int row);
  // Posts one publish check; the host hands it to PublishFirstIfNone.
  void PostPublishCheck();
  // In the import bar, publishes the first finished row when none is shown.
  void PublishFirstIfNone();
  LRESULT OnImportResult(WPARAM index, VARIANT_BOOL* flag);
  // Moves the lead task's progress band and spinner one step.
  void OnProgressTimer();

private:
  PaneKit& m_kit;
  TaskRowTexts m_rowTexts;
  std::vector<std::u16string> m_watermarks;
  TaskRows m_rows;
  bool m_publishPosted = false;
  int m_barPosition = 0;
  int m_bandWidth = 0;
  int m_spinner = 0;
};

}  // namespace kestruneui
