/*
 * Mirrors the undo history in two menus and turns a choice in them into a number of steps. Rebuild
 * reads the history's texts, gives each entry its step count as command id and enables the
 * commands to match. OnDropDown shows a menu and hands the chosen id to Step, which changes the
 * history and calls Rebuild again, as both lists are then out of date.
 */
#include "UndoMenus.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "FrameCommandIds.h"
#include "FrameViews.h"
#include "KestruneRes/ResourceIds.h"
#include "platform/ui/commands.h"
#include "platform/ui/menu.h"
#include "platform/ui/modal.h"
#include "platform/ui/res_text.h"

namespace kestrunefrm {
namespace {

constexpr UINT kMenuDataUndo = 2;

}  // namespace

// The frame is the menus' Qt parent and deletes them. The parts and command states are kept by
// reference, so both must outlive this object.
CUndoMenus::CUndoMenus(const FrameParts& parts, QWidget* frame, CCommandStates& states)
    : m_parts(parts), m_states(states), m_undoMenu(new QMenu(frame)), m_redoMenu(new QMenu(frame)) {}

void CUndoMenus::Rebuild() {
  m_undoMenu->clear();
  m_redoMenu->clear();
  plat::SetMenuData(m_undoMenu, kMenuDataUndo);
  plat::SetMenuData(m_redoMenu, kMenuDataUndo);
  // The counts stay 0 without a history, so both menus end up empty and both commands disabled.
  int undoCount = 0;
  int redoCount = 0;
  const char16_t** undoTexts = nullptr;
  const char16_t** redoTexts = nullptr;
  if (m_parts.history) m_parts.history->GetState(&undoCount, &undoTexts, &redoCount, &redoTexts);
  // Entry k carries id k and text k - 1, whatever its place in the menu: three texts give the ids
  // 1 to 3, with 3 on top. On an empty menu value(0) is null, and insertAction then appends.
  const auto fill = [](QMenu* menu, int count, const char16_t** texts) {
    for (int k = 1; k <= count && texts; ++k) {
      auto* action = new QAction(QString::fromUtf16(texts[k - 1]), menu);
      plat::SetCommandId(action, static_cast<WORD>(k));
      menu->insertAction(menu->actions().value(0), action);  // the last text inserted is the topmost
    }
  };
  fill(m_undoMenu, undoCount, undoTexts);
  fill(m_redoMenu, redoCount, redoTexts);
  m_states.Enable(ID_EDIT_UNDO, !m_undoMenu->isEmpty());
  m_states.Enable(ID_EDIT_REDO, !m_redoMenu->isEmpty());
  // The server library's store records no steps: the commands stay greyed
  // and say why.
  const QString why = plat::ResText(m_parts.resources, IDS_NO_UNDO_HISTORY);
  m_states.SetWhyDisabled(ID_EDIT_UNDO, why);
  m_states.SetWhyDisabled(ID_EDIT_REDO, why);
}

void CUndoMenus::Clear() {
  if (m_parts.history) m_parts.history->Clear();
  Rebuild();
}

bool CUndoMenus::OnDropDown(const NMTOOLBAR& notify) {
  const UINT id = static_cast<UINT>(notify.iItem);
  if (id != ID_EDIT_UNDO && id != ID_EDIT_REDO) return false;
  // In a read-only library the click counts as handled, but no menu opens.
  if (*m_parts.cells.readOnly == 1) return true;
  QMenu* menu = id == ID_EDIT_UNDO ? m_undoMenu : m_redoMenu;
  QPoint corner(notify.rcButton.left, notify.rcButton.bottom);
  // The button's rectangle is relative to the toolbar, while the menu needs a screen position.
  if (notify.hdr.hwndFrom) corner = notify.hdr.hwndFrom->mapToGlobal(corner);
  const int k = static_cast<int>(plat::TrackPopupMenu(menu, corner));
  // The id is the step count: entry 3 of the undo menu gives -3, of the redo menu 3. With no
  // choice made, nothing is stepped.
  if (k > 0) Step(id == ID_EDIT_UNDO ? -k : k);
  return true;
}

// The selection is read before the step, so the items reported as changed are those selected when
// the user asked for it.
void CUndoMenus::Step(int steps) {
  const std::vector<std::int64_t> ids = Selection(m_parts);
  if (m_parts.history) m_parts.history->UndoRedo(steps);
  Rebuild();
  ItemsChanged(m_parts, ids);
  SendView(m_parts, CTLKIND_HTML, IDC_HTML, UWM_HTML_REFRESH);
}

}  // namespace kestrunefrm
