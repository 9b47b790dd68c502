#include "ProgramTables.h"

#include "shell/NewCollectionDialog.h"
#include "shell/Pickers.h"
#include "panes/RunDialog.h"
#include "export/ExportDialogs.h"
#include "export/PrintDialog.h"

namespace kestruneui {
namespace {

// IDD_FLAG: a status index from -1 (no status) to 7 is applied to the selected
// items without a window.
bool IsStatusIndex(INT_PTR param) { return param >= -1 && param <= 7; }
// IDD_DETAILFIELD: a field id of 1 or more is toggled without a window.
bool IsFieldId(INT_PTR param) { return param >= 1; }

// The export and shopping wizards; the export wizard takes the category picker
// of the shell (items only).
HRESULT RunExportDialog(HWND parent, UINT id, INT_PTR param, int* result) {
  const exportui::CategoryPicker picker = [](QWidget* owner, QPoint at, int current)
      -> std::optional<exportui::PickedCategory> {
    CCtlCategoryPicker categories(1);
    const int picked = categories.TrackPopup(owner, at, current);
    return exportui::PickedCategory{picked, categories.GetItemTextById(picked)};
  };
  return exportui::RunDialog(parent, id, param, result, picker);
}

// The print dialog with the shell's category pickers: the popup (items
// only) and the entries of either list.
HRESULT RunPrintDialog(HWND parent, UINT, INT_PTR, int* result) {
  const exportui::CategoryPicker picker = [](QWidget* owner, QPoint at, int current)
      -> std::optional<exportui::PickedCategory> {
    CCtlCategoryPicker categories(1);
    const int picked = categories.TrackPopup(owner, at, current);
    return exportui::PickedCategory{picked, categories.GetItemTextById(picked)};
  };
  const exportui::CategoryList list = [](int shortList) {
    CCtlCategoryPicker categories(shortList);
    std::vector<exportui::CategoryEntry> entries;
    for (const PickerEntry& entry : categories.Entries())
      entries.push_back({entry.id, entry.level, entry.text});
    return entries;
  };
  const int answer = exportui::RunPrintDialog(parent, picker, list);
  if (result) *result = answer;
  return S_OK;
}

const DialogRow kDialogs[] = {
    {IDD_PRINT, nullptr, &RunPrintDialog, false},
    {IDD_MOVEITEM, nullptr, &panes::RunDialog, false},
    {IDD_MOVECATEGORY, nullptr, &panes::RunDialog, false},
    {IDD_NEWCOLLECTION, nullptr, &RunNewCollection, false},
    {IDD_FLAG, &IsStatusIndex, &panes::RunDialog, true},  // CDlgFlag::ApplyFlag
    {IDD_FLAG, nullptr, &panes::RunDialog, false},
    {IDD_DETAILFIELD, &IsFieldId, &panes::RunDialog, true},  // CDlgDetailField::ToggleField
    {IDD_DETAILFIELD, nullptr, &panes::RunDialog, false},
    {IDD_CONN, nullptr, &panes::RunDialog, false},
    {IDD_LIBINIT, nullptr, &panes::RunDialog, false},
    {IDD_ABOUT, nullptr, &panes::RunDialog, false},
    {IDD_CONTACTMAN, nullptr, &panes::RunDialog, false},
    {IDD_USERADMIN, nullptr, &panes::RunDialog, false},
    {IDD_CHANGEPASSWORD, nullptr, &panes::RunDialog, false},
    {IDD_BACKUP, nullptr, &panes::RunDialog, false},  // CDlgBackup::DoModal, silent backup first
    {IDD_DELETECATEGORY, nullptr, &panes::RunDialog, false},
    {IDD_WIZARDEXPORT, nullptr, &RunExportDialog, false},
    {IDD_OPTIONS, nullptr, &panes::RunDialog, false},
    {IDD_WIZARDBUY, nullptr, &RunExportDialog, false},
};

}  // namespace

std::span<const DialogRow> DialogTable() { return kDialogs; }

ModelessProvider LibInitProcessProvider() { return &panes::CreateLibInitProcess; }

}  // namespace kestruneui
