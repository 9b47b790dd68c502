#pragma once
// The frame's commands and frame messages: two tables from command id and
// from frame message to handler, behind the write gate; the toolbars'
// drop-down menus, the main window's keys and the search. The command
// states, the undo menus and the item commands are parts of their own.
#include <map>
#include <span>
#include <string>

#include "CommandStates.h"
#include "FrameCommandIds.h"
#include "FrameParts.h"
#include "ItemCommands.h"
#include "UndoMenus.h"

class QMenu;
class QWidget;

namespace kestrunefrm {

class CFrameCommands {
public:
  CFrameCommands(FrameParts& parts, QWidget* frame);
  ~CFrameCommands();
  CFrameCommands(const CFrameCommands&) = delete;
  CFrameCommands& operator=(const CFrameCommands&) = delete;

  void SetSearchEdit(QWidget* edit) { m_searchEdit = edit; }
  // The toolbar's actions join the command-state table.
  void AddStateActions(QWidget* toolbar) { m_states.AddActions(toolbar); }
  // Accelerator table 129 as shortcuts of the frame window.
  void LoadAccelerators();

  // WM_COMMAND; false when the id is none of the dispatcher's.
  bool OnCommand(WPARAM wParam, LPARAM lParam);
  // The frame messages; false for another message.
  bool OnFrameMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // TBN_DROPDOWN: the menu the toolbar shows (kept here), or null. The undo
  // and redo menus are shown and answered here.
  QMenu* OnDropDown(const NMTOOLBAR& notify);
  // A popup of the main window opens: the category icons, then the states.
  void OnInitMenuPopup(QMenu* menu);

  void RebuildUndoMenus() { m_undo.Rebuild(); }
  // The five view commands: the current ViewType's checked.
  void SetViewMarks();
  void SetCheck(UINT id, bool checked) { m_states.SetCheck(id, checked); }
  void Enable(UINT id, bool enabled) { m_states.Enable(id, enabled); }
  bool IsEnabled(UINT id) const { return m_states.IsEnabled(id); }
  bool IsChecked(UINT id) const { return m_states.IsChecked(id); }
  QMenu* UndoMenu() const { return m_undo.UndoMenu(); }
  // The user name of the login; empty when the library was opened without one.
  std::u16string LoginUser() const;
  // While the library is read-only, or its connection is lost: tells the
  // user that the command cannot change it and why (and how to log in), and
  // answers true. Otherwise false.
  bool RefuseWrite();
  QMenu* RedoMenu() const { return m_undo.RedoMenu(); }

private:
  // A command id or frame message with its parameters.
  struct Command {
    UINT id;
    WPARAM wParam;
    LPARAM lParam;
  };
  using Handler = void (*)(CFrameCommands& commands, const Command& command);
  // One row of a table: the handler of the ids first to last.
  struct Row {
    constexpr Row(UINT id, Handler handler) : first(id), last(id), run(handler) {}
    constexpr Row(UINT from, UINT to, Handler handler) : first(from), last(to), run(handler) {}
    UINT first;
    UINT last;
    Handler run;
  };
  static std::span<const Row> CommandTable();
  static std::span<const Row> MessageTable();
  // Runs the handler of the id; false when the table has none.
  bool Run(std::span<const Row> table, const Command& command);

  int RunDialog(UINT dialogId, INT_PTR param);
  void StopListWork();
  void ToClient(const Command& command);
  void TreeCommand(UINT message);
  void HelpContents();

  void SetViewType(UINT id);
  void ViewRefresh();
  void ToggleItemsInSub();
  void ImportPaneMode(int target);
  void HistoryStep(int step);
  void SortColumn(UINT id);
  void CategoryIcon(UINT id);
  void CheckIntegrity();
  void OpenAddress(const QString& address);

  void Search();
  void DataChanged();

  FrameParts& m_parts;
  QWidget* m_frame;
  QWidget* m_searchEdit = nullptr;
  bool m_searching = false;  // the list shows the results of the search box
  CCommandStates m_states;
  CUndoMenus m_undo;
  CItemCommands m_items;
  std::map<UINT, QMenu*> m_dropDowns;
};

}  // namespace kestrunefrm
