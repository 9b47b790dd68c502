#pragma once
// The reload bar (mode 2 of the import pane): the site link, the chooser of
// the fields a reload refreshes, the reload button that searches every
// selected item again by its web-store code, and the task list.
#include <QListWidget>
#include <QPushButton>

#include "import/ImportBar.h"
#include "import/PaneKit.h"
#include "import/TaskList.h"
#include "panes/FieldsetUI.h"

namespace kestruneui {

class CReloadBar : public panes::CFieldsetUI {
public:
  // The searches run through the import bar, which stops the camera when
  // one is refused.
  CReloadBar(PaneKit& kit, CTaskList& tasks, CImportBar& searcher);
  // Keeps the choice of fields for next time.
  ~CReloadBar() override;

  QPushButton* ReloadButton() const { return m_reload; }
  // Entering the bar: the engine takes the sites, the list and button show.
  void Show();
  void Hide();
  void Paint(HDC dc);
  void OnClick(QPoint point);
  // Searches the selected items again on their own sites.
  void OnReload();

protected:
  // The reload list has no buttons of its own to update.
  LRESULT OnFieldListChanged() override { return 0; }
  LRESULT OnFieldButton(int) override { return 0; }

private:
  // The list's choice into the engine, and into the options.
  void TakeReloadFields();
  void SaveReloadFields() const;

  PaneKit& m_kit;
  CTaskList& m_tasks;
  CImportBar& m_searcher;
  QListWidget* m_fieldList = nullptr;
  QPushButton* m_reload = nullptr;
};

}  // namespace kestruneui
