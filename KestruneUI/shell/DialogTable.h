#pragma once
// The one table of dialogs: for each dialog id (and, where one id has a
// no-window use, the params of that use) the provider that runs it. A
// subsystem plugs its dialogs in by putting its provider into their rows of
// the program's table (component/DialogTable.cpp); a null provider stands for
// one that has not landed.
#include <span>

#include "IKestruneDlgPool.h"

namespace kestruneui {

struct DialogRow {
  UINT id;
  // The params the row serves; null: every param.
  bool (*serves)(INT_PTR param);
  DialogProvider provider;
  // The row applies a change without a window and never writes the result.
  bool noWindow;
};

// The first row of the id that serves the param; null for an unknown id.
const DialogRow* FindDialogRow(std::span<const DialogRow> table, UINT id, INT_PTR param);

// Makes the library-creation progress window owned by parent; null when it
// cannot be made. The provider keeps one dialog object for every call.
using ModelessProvider = HWND (*)(HWND parent);

}  // namespace kestruneui
