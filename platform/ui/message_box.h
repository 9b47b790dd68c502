#pragma once
// The message boxes of the programs: the hook that shows MessageBoxW as a Qt
// message box, for QuorSetMessageBoxHook (context unused).
#include "platform/diag.h"

namespace plat {
int ShowQtMessageBox(void* context, HWND owner, const char16_t* text, const char16_t* caption, UINT type);
}
