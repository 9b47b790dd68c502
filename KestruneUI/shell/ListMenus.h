#pragma once
// The item list's menus, built from the resource library: the column
// header's field menu, the item context menu and the empty list's add-items
// menu. Submenus of the menu bar are found by a command they hold.
#include <QMenu>

#include <memory>
#include <vector>

#include "KestruneFields.h"
#include "platform/resource.h"

namespace kestruneui {

// Command of the item field shown in the details view (0 for fields the
// column menu does not list).
UINT ColumnCommand(FieldId field);
// The View menu's column submenu with the shown fields checked; null when
// the menu is missing.
std::unique_ptr<QMenu> ColumnHeaderMenu(HMODULE module, const std::vector<FieldId>& shown);
// The item context menu; a read-only library loses the entries that change items.
std::unique_ptr<QMenu> ItemContextMenu(HMODULE module, bool readOnly);
// The empty list's menu: New item of the Item menu, then the Item menu's
// import submenu.
std::unique_ptr<QMenu> AddItemsMenu(HMODULE module);

}  // namespace kestruneui
