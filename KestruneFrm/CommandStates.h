#pragma once
// The command-state table: whether the commands the toolbars and menus show
// are enabled and checked, shown on the toolbars' actions and on a popup's
// actions as it opens, and worked out again from the selection and options.
#include <QString>

#include <map>

#include "FrameParts.h"

class QAction;
class QMenu;
class QWidget;

namespace kestrunefrm {

class CCommandStates {
public:
  explicit CCommandStates(const FrameParts& parts);

  // The toolbar's actions of commands in the table show their states.
  void AddActions(QWidget* toolbar);
  // The actions of an opening popup take the states of their commands.
  void ShowOn(QMenu* menu) const;
  // Commands outside the table are enabled and unchecked; setting them does nothing.
  void SetCheck(UINT id, bool checked);
  void Enable(UINT id, bool enabled);
  // While the command is disabled its toolbar button and menu entry say why
  // in their tooltip; an empty text says nothing.
  void SetWhyDisabled(UINT id, const QString& why);
  bool IsEnabled(UINT id) const;
  bool IsChecked(UINT id) const;
  // The category and item commands from the read-only cell and the
  // library's connection, the organize mode, the selected node and whether
  // items are selected.
  void Update();

private:
  struct State {
    bool enabled = true;
    bool checked = false;
    QString whyDisabled;
  };
  static void Show(QAction* action, const State& state);
  void Show(UINT id);

  const FrameParts& m_parts;
  std::map<UINT, State> m_states;
  std::multimap<UINT, QAction*> m_actions;
};

}  // namespace kestrunefrm
