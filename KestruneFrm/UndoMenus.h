#pragma once
// The undo and redo menus: filled from the undo history's texts, shown as
// the undo and redo buttons' drop-downs, and the undo and redo steps, after
// which the list and the item page show the items as they are again.
#include "CommandStates.h"
#include "FrameParts.h"

class QMenu;
class QWidget;

namespace kestrunefrm {

class CUndoMenus {
public:
  CUndoMenus(const FrameParts& parts, QWidget* frame, CCommandStates& states);

  // The menus from the history; the undo and redo commands are enabled while they have entries.
  void Rebuild();
  // Forgets the history and empties the menus.
  void Clear();
  // Undoes (negative) or redoes that many steps.
  void Step(int steps);
  // The undo or redo button's drop-down: the menu is shown and its choice
  // undone or redone; false for any other button.
  bool OnDropDown(const NMTOOLBAR& notify);
  QMenu* UndoMenu() const { return m_undoMenu; }
  QMenu* RedoMenu() const { return m_redoMenu; }

private:
  const FrameParts& m_parts;
  CCommandStates& m_states;
  QMenu* m_undoMenu;
  QMenu* m_redoMenu;
};

}  // namespace kestrunefrm
