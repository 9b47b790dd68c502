#include "CommandStates.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "FrameCommandIds.h"
#include "FrameViews.h"
#include "platform/ui/commands.h"

namespace kestrunefrm {
namespace {

// The commands whose state the toolbars and menus show.
constexpr UINT kStateCommands[] = {ID_PANE_IMPORT,     ID_PANE_COMPACT, ID_ITEM_EDIT,  ID_ITEM_DELETE, ID_ITEM_DUPLICATE,
                                   ID_ITEM_MOVE,       ID_ITEM_MENU_A,  ID_PURCHASE,   ID_VIEW_THUMBNAILS,
                                   ID_VIEW_LIST,       ID_VIEW_MEDIUMTHUMBNAILS,      ID_VIEW_SHELF, ID_VIEW_DETAILS,
                                   ID_VIEW_SUBCATEGORYITEMS, ID_VIEW_FULLSCREEN, ID_EDIT_UNDO, ID_EDIT_REDO,
                                   ID_CATEGORY_NEW,    ID_CATEGORY_DELETE, ID_ITEM_NEW};

}  // namespace

CCommandStates::CCommandStates(const FrameParts& parts) : m_parts(parts) {
  for (UINT id : kStateCommands) m_states[id] = State{};
}

void CCommandStates::AddActions(QWidget* toolbar) {
  if (!toolbar) return;
  for (QAction* action : toolbar->actions()) {
    const UINT id = plat::CommandId(action);
    if (m_states.count(id) == 0) continue;
    m_actions.emplace(id, action);
    Show(id);
  }
}

void CCommandStates::ShowOn(QMenu* menu) const {
  menu->setToolTipsVisible(true);  // only tooltips set on purpose: why an entry is greyed
  for (QAction* action : menu->actions()) {
    const auto it = m_states.find(plat::CommandId(action));
    if (it != m_states.end()) Show(action, it->second);
  }
}

void CCommandStates::SetCheck(UINT id, bool checked) {
  auto it = m_states.find(id);
  if (it == m_states.end()) return;
  it->second.checked = checked;
  Show(id);
}

void CCommandStates::Enable(UINT id, bool enabled) {
  auto it = m_states.find(id);
  if (it == m_states.end()) return;
  it->second.enabled = enabled;
  Show(id);
}

void CCommandStates::SetWhyDisabled(UINT id, const QString& why) {
  auto it = m_states.find(id);
  if (it == m_states.end()) return;
  it->second.whyDisabled = why;
  Show(id);
}

bool CCommandStates::IsEnabled(UINT id) const {
  auto it = m_states.find(id);
  return it == m_states.end() || it->second.enabled;
}

bool CCommandStates::IsChecked(UINT id) const {
  auto it = m_states.find(id);
  return it != m_states.end() && it->second.checked;
}

void CCommandStates::Show(QAction* action, const State& state) {
  action->setEnabled(state.enabled);
  // The action's own tooltip is kept aside the first time a reason replaces it.
  static constexpr char kOwnTip[] = "kestruneOwnToolTip";
  if (!state.whyDisabled.isEmpty() && !action->property(kOwnTip).isValid())
    action->setProperty(kOwnTip, action->toolTip());
  if (action->property(kOwnTip).isValid())
    action->setToolTip(state.enabled || state.whyDisabled.isEmpty() ? action->property(kOwnTip).toString()
                                                                    : state.whyDisabled);
  if (state.checked) action->setCheckable(true);
  action->setChecked(state.checked);
}

void CCommandStates::Show(UINT id) {
  const State state = m_states[id];
  auto range = m_actions.equal_range(id);
  for (auto it = range.first; it != range.second; ++it) Show(it->second, state);
}

void CCommandStates::Update() {
  // Nothing can be changed while the library's connection is lost either.
  const bool readOnly = *m_parts.cells.readOnly == 1 || ConnectionLost(m_parts);
  const int organizeMode = *m_parts.cells.organizeMode;
  const int node = SelectedNode(m_parts);
  const bool any = !Selection(m_parts).empty();
  Enable(ID_CATEGORY_NEW, !readOnly && organizeMode == 0 && node >= 0);
  Enable(ID_CATEGORY_DELETE, !readOnly && organizeMode == 0 && node > 0);
  // New item is greyed where it would do nothing: a status node, a fixed
  // node that lists items by what they are, the status view. The tag view
  // files the new item under the selected tags. Read-only or without the
  // connection it stays, to say why it cannot run.
  Enable(ID_ITEM_NEW, organizeMode == 2 || (organizeMode == 0 && TakesNewItems(node)));
  for (UINT id : {ID_ITEM_EDIT, ID_ITEM_DELETE, ID_ITEM_DUPLICATE, ID_ITEM_MOVE, ID_ITEM_MENU_A, ID_PANE_COMPACT}) {
    Enable(id, !readOnly && any);
  }
  Enable(ID_PURCHASE, organizeMode == 0 && node == NODE_HOLDING && any);
}

}  // namespace kestrunefrm
