#pragma once
// The new-collection task dialog (IDD_NEWCOLLECTION): title, instruction,
// content and three command links (100, 101, 102) from one "|"-separated
// resource text, with Cancel; the result is the id of the button pressed.
#include <string_view>

#include "IKestruneDlgPool.h"

namespace kestruneui {

// Runs the dialog from the given texts. A text without six parts gets a
// debug line; missing parts are shown empty.
HRESULT RunNewCollectionDialog(HWND parent, std::u16string_view texts, int* result);

// The dialog pool's provider: the texts come from IDS_DLG_NEWCOLLECTION.
HRESULT RunNewCollection(HWND parent, UINT id, INT_PTR param, int* result);

}  // namespace kestruneui
