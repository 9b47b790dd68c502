#pragma once
// The export dialogs as the dialog pool runs them by id.
#include "ExportWizard.h"
#include "IKestruneDlgPool.h"

namespace kestruneui::exportui {

// Runs the dialog `id` modally over parent and writes its end code; S_OK.
// E_FAIL, result untouched, for an id this folder does not own. `picker`
// opens the category picker for the wizard's scope page.
HRESULT RunDialog(HWND parent, UINT id, INT_PTR param, int* result, const CategoryPicker& picker);

}  // namespace kestruneui::exportui
