#pragma once
// Command ids on QActions and application data on QMenus, where Windows keeps
// them in its menu items and menus.
#include <cstdint>

#include "platform/ui/messages.h"

class QAction;
class QMenu;

namespace plat {

// Gives the action the command id and makes its trigger send WM_COMMAND with
// that id (wParam MAKEWPARAM(id, 0), lParam 0) to the window. The connection
// ends with the window.
void BindCommand(QAction* action, WORD commandId, HWND window);
// Gives the action the command id without binding its trigger (menus that
// answer the chosen id, as TrackPopupMenu does).
void SetCommandId(QAction* action, WORD commandId);
// The action's command id; 0 when it has none.
WORD CommandId(const QAction* action);

// A menu's application data (0 until set).
void SetMenuData(HMENU menu, std::uintptr_t data);
std::uintptr_t MenuData(const QMenu* menu);

}  // namespace plat
