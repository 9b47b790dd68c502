#pragma once
// Turns a menu of the resource library into a QMenu: popups become submenus,
// separators separators, and every command entry an action that carries its
// command id (plat::CommandId), checked, radio-marked and greyed as described.
#include <vector>

#include "platform/resource.h"

class QMenu;
class QWidget;

namespace plat {
// A new menu (owned by `parent`, or by the caller when it is null).
QMenu* BuildMenu(const std::vector<MenuItem>& items, QWidget* parent);
// The popup at `position` of a loaded menu resource (most context menus are
// the first popup of their resource); null when the menu or popup is missing.
QMenu* LoadPopupMenu(HMODULE module, const char16_t* name, int position, QWidget* parent);
}  // namespace plat
