#pragma once
// The item-extras pane: the picture template, notes, status flag and linked
// files of the items selected in the item list, and the command that clears
// their review. Every change is written into all selected items.
#include <QHash>
#include <QIcon>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

#include "IKestruneCtlPool.h"
#include "ItemExtraData.h"
#include "VSGroupComboPaint.h"
#include "SheetPane.h"
#include "KestruneRes/ResourceIds.h"

class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestruneui {
class CMiniHtmlCtrl;
}

namespace kestruneui::panes {

enum : int {
  IDD_ITEMEXTRA = 107,
  IDC_EXTRA_FILETREE = 1001,
  IDC_EXTRA_REFRESH = 1003,
  IDC_EXTRA_CLEARREVIEW = 1005,
  IDC_EXTRA_LINKFOLDER = 1007,
  IDC_EXTRA_LINKFILES = 1008,
  IDC_EXTRA_NOTES = 1011,
  IDC_EXTRA_GROUP = 1014,
  IDC_EXTRA_FLAG = 1015,
  IDC_EXTRA_CAPTION = 1019,
  IDC_EXTRA_NOTESSTATE = 1020,
  IDC_EXTRA_CLEARLINKS = 1025,
};

// The flag menu's commands: no status, the statuses 0 to 7, the dialog.
constexpr UINT ID_FLAG_NONE = 30002;
constexpr UINT ID_FLAG_STATUS0 = 30003;
constexpr UINT ID_FLAG_CUSTOM = 30011;

class CCtlItemExtra : public CSheetPane<CItemExtraDataThread> {
public:
  // pool: where the pool writes its own pointer for the control of this pane.
  CCtlItemExtra(QWidget* parent, IKestruneCtlPool* const* pool);

  void OnSelectionChanged() override;
  void OnCommand(int id);
  // The folder of the shown file list; empty when none is shown.
  const QString& Folder() const { return m_folder; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void OnLoaded() override;
  void HandOver(CItemExtraDataThread& loader) override;

private:
  void OnPictureStyleChanged(int index);
  void OnNotesChanged();
  // The notes caption: a state text (IDS_NOTESCHANGED, IDS_NOTESSAVED) or, for 0, none.
  void ShowNotesState(UINT stateText);
  void OnFileTreeDoubleClick(QTreeWidgetItem* item);
  void ShowFlagMenu();
  void FillFileTree(const QString& list);
  QIcon FileIcon(const QString& path);
  void EnableEditing(bool on, bool refresh);
  // Writes the change into every selected item; a failure is reported.
  bool WriteSelection(const std::function<void(IKestruneRecord*)>& change);
  void WriteFileList(const QString& list);
  void SendToFrame(UINT message, WPARAM wParam = 0);

  std::vector<std::int64_t> m_selection;
  int m_status = -1;
  QString m_customStatus;
  quor::RootPtr<IKestruneRecord> m_item;
  QString m_folder;
  QHash<QString, QIcon> m_icons;  // by file suffix

  CVSGroupComboPaint m_painter;
  CGroupCombo* m_group;
  QPushButton* m_flag;
  QPlainTextEdit* m_notes;
  QPushButton* m_save;
  CMiniHtmlCtrl* m_notesState;
  QTreeWidget* m_tree;
};

}  // namespace kestruneui::panes
