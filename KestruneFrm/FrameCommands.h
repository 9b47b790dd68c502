#pragma once
// The frame's commands and frame messages: one dispatcher keyed by command
// id behind the write gate, the command-state table shown on the toolbars
// and menus, the undo and redo menus, the toolbars' drop-down menus, the
// main window's keys, and the item pictures and links.
#include <QImage>
#include <QPoint>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "FrameCommandIds.h"
#include "FrameParts.h"

class QAction;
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
  void AddStateActions(QWidget* toolbar);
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

  void RebuildUndoMenus();
  // The five view commands: the current ViewType's checked.
  void SetViewMarks();
  void SetCheck(UINT id, bool checked);
  void Enable(UINT id, bool enabled);
  bool IsEnabled(UINT id) const;
  bool IsChecked(UINT id) const;
  QMenu* UndoMenu() const { return m_undoMenu; }
  // The user name of the login; empty when the library was opened without one.
  std::u16string LoginUser() const;
  // While the library is read-only: tells the user that the command cannot
  // change it and how to log in, and answers true. Otherwise false.
  bool RefuseWhileReadOnly();
  QMenu* RedoMenu() const { return m_redoMenu; }

private:
  struct State {
    bool enabled = true;
    bool checked = false;
  };

  void Dispatch(UINT id, WPARAM wParam, LPARAM lParam);
  int RunDialog(UINT dialogId, INT_PTR param);
  void SendView(CtlKind kind, UINT id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  void StopListWork();
  std::vector<std::int64_t> Selection() const;
  int SelectedNode() const;
  void ShowStates(UINT id);
  void ClearHistory();
  void UpdateCommandStates();
  void ItemsChanged(const std::vector<std::int64_t>& ids);

  void SetViewType(UINT id);
  void ViewRefresh();
  void ToggleItemsInSub();
  void SwitchEditMode();
  void ImportPaneMode(int target);
  void HistoryStep(int step);
  void SortColumn(UINT id);
  void NewItem();
  // The question of the string (formatted with the item count): true on yes.
  std::u16string FormatRes(UINT textId, int count) const;
  // Asks the question of the string with the count; a note follows it.
  bool Confirm(UINT textId, std::size_t count, const std::u16string& note = {});
  void DuplicateItems();
  void DeleteItems();
  void UndoRedo(int steps);
  void CategoryIcon(UINT id);
  void CheckIntegrity();
  void OpenAddress(const QString& address);

  void DropOnCategory();
  void Search();
  void DataChanged();

  // Pictures and links (ItemPictures.cpp, ItemLinks.cpp).
  void ReplacePicture(int number, const std::u16string& pageText);
  void ImportPicture();
  void RemovePicture(int number);
  QImage PictureFromFile(bool hideReadOnly);
  void StorePicture(int number, const QImage& image, bool byId);
  void ItemLinkMenu();

  FrameParts& m_parts;
  QWidget* m_frame;
  QWidget* m_searchEdit = nullptr;
  bool m_searching = false;  // the list shows the results of the search box
  std::map<UINT, State> m_states;
  std::multimap<UINT, QAction*> m_actions;
  QMenu* m_undoMenu;
  QMenu* m_redoMenu;
  std::map<UINT, QMenu*> m_dropDowns;
};

}  // namespace kestrunefrm
