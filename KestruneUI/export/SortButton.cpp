#include "SortButton.h"

#include <QAction>
#include <QMenu>

#include "controls/MenuButton.h"
#include "QuorCom.h"
#include "platform/ui/commands.h"

namespace kestruneui::exportui {
namespace {

constexpr UINT ID_SORT_FIRST = 30500;
constexpr UINT ID_SORT_LAST = 30531;

// The entry carries the mark, the others none, and the caption is its text.
void ShowEntry(CMenuButtonCtrl* button, UINT command) {
  if (QMenu* menu = button->Menu()) {
    for (QAction* action : menu->actions()) {
      const UINT id = plat::CommandId(action);
      if (id >= ID_SORT_FIRST && id <= ID_SORT_LAST) action->setChecked(id == command);
    }
  }
  button->SetCaptionFromMenu(command, MF_BYCOMMAND);
}

}  // namespace

CMenuButtonCtrl* MakeSortButton(QWidget* parent, int id, HWND target, int entry) {
  auto* button = new CMenuButtonCtrl(parent);
  button->setObjectName(QString::number(id));
  HMODULE module = nullptr;
  if (SUCCEEDED(QuorGetResource(&module))) button->LoadSortMenu(module);
  button->SetLeftAligned();
  button->m_commandTarget = target;
  for (UINT command = ID_SORT_FIRST; command <= ID_SORT_LAST; ++command) button->SetRadioItem(command);
  const UINT shown = ID_SORT_FIRST + static_cast<UINT>(entry);
  ShowEntry(button, shown <= ID_SORT_LAST ? shown : ID_SORT_FIRST);
  return button;
}

int TakeSortCommand(CMenuButtonCtrl* button, UINT command) {
  if (command < ID_SORT_FIRST || command > ID_SORT_LAST) return -1;
  ShowEntry(button, command);
  return static_cast<int>(command - ID_SORT_FIRST);
}

QString SortArrow(int descending) { return descending ? QStringLiteral("\u02C5") : QStringLiteral("\u02C4"); }

}  // namespace kestruneui::exportui
