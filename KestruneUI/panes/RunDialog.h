#pragma once
// The dialogs of the item panes and library administration, as the dialog
// pool runs them by id.
#include "IKestruneDlgPool.h"

namespace kestruneui::panes {

// Runs the dialog `id` modally over parent and writes its end code (-1 when
// it cannot be created); S_OK. E_FAIL, result untouched, for an id this
// folder does not own.
HRESULT RunDialog(HWND parent, UINT id, INT_PTR param, int* result);

// IDD_LIBINITPROCESS: a new progress window owned by parent, not yet shown;
// the caller shows it and deletes it. Null when it cannot be made.
HWND CreateLibInitProcess(HWND parent);

}  // namespace kestruneui::panes
