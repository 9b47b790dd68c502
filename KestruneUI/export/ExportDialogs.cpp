#include "ExportDialogs.h"

namespace kestruneui::exportui {

HRESULT RunDialog(HWND parent, UINT id, INT_PTR, int* result, const CategoryPicker& picker) {
  if (id != IDD_WIZARDEXPORT) return E_FAIL;
  const int answer = RunExportWizard(parent, picker);
  if (result) *result = answer;
  return S_OK;
}

}  // namespace kestruneui::exportui
