/*
 * Builds menus from descriptions loaded out of a resource module. Menu bar popups are located by
 * searching the description tree for a command, and only the chosen entries become a QMenu, which
 * the caller owns. The column and context menus are then adjusted action by action, matched by
 * command id. A menu that cannot be loaded or found comes back as null.
 */
#include "ListMenus.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/ui/commands.h"
#include "platform/ui/menu.h"

namespace kestruneui {
namespace {

constexpr UINT kMenuBar = 128;
constexpr UINT kFirstColumnCommand = 40116;  // the column submenu holds it
constexpr UINT kImportItemsCommand = 40027;  // the import submenu holds it
constexpr UINT kNewItemCommand = 40029;      // the item menu holds it
// The item context menu's entries that change items.
constexpr std::array<UINT, 8> kWriteCommands{40030, 40021, 40023, 40031, 40029, 40020, 40027, 40137};

// Searches depth first and answers the popup that holds the command as a direct child, not an
// ancestor of it. The pointer leads into `items` and lives only as long as they do.
const plat::MenuItem* PopupHolding(const std::vector<plat::MenuItem>& items, UINT command) {
  for (const plat::MenuItem& item : items) {
    if (!item.popup) continue;
    if (std::ranges::any_of(item.children, [&](const plat::MenuItem& c) { return !c.popup && c.id == command; }))
      return &item;
    if (const plat::MenuItem* found = PopupHolding(item.children, command)) return found;
  }
  return nullptr;
}

std::unique_ptr<QMenu> MenuBarPopup(HMODULE module, UINT holding) {
  plat::MenuDescription bar;
  if (!plat::LoadMenuDescription(module, MAKEINTRESOURCEW(kMenuBar), &bar)) return nullptr;
  // Points into `bar`, so the menu has to be built before this function returns.
  const plat::MenuItem* popup = PopupHolding(bar.items, holding);
  return popup ? std::unique_ptr<QMenu>(plat::BuildMenu(popup->children, nullptr)) : nullptr;
}

const plat::MenuItem* EntryOf(const plat::MenuItem& popup, UINT command) {
  const auto found = std::ranges::find_if(popup.children, [&](const plat::MenuItem& c) { return !c.popup && c.id == command; });
  return found == popup.children.end() ? nullptr : &*found;
}

}  // namespace

// Also used in reverse by ColumnHeaderMenu, which finds the shown field behind a menu command by
// comparing these results.
UINT ColumnCommand(FieldId field) {
  static constexpr std::pair<FieldId, UINT> kCommands[] = {
      {KFIELD_TITLE, 40115},    {KFIELD_MEDIA, 40116},     {KFIELD_RELEASEDATE, 40117}, {KFIELD_RATING, 40118},
      {KFIELD_STATUS, 40119},   {KFIELD_NUMCOPIES, 40120}, {KFIELD_CATALOGNO, 40121},   {KFIELD_LOCATION, 40122},
      {KFIELD_SUBID, 40123},    {KFIELD_ACTORS, 40124},    {KFIELD_ARTISTS, 40125},     {KFIELD_AUTHORS, 40126},
      {KFIELD_DIRECTORS, 40127}, {KFIELD_DATEADDED, 40128}};
  for (const auto& [known, command] : kCommands)
    if (known == field) return command;
  return 0;
}

std::unique_ptr<QMenu> ColumnHeaderMenu(HMODULE module, const std::vector<FieldId>& shown) {
  std::unique_ptr<QMenu> menu = MenuBarPopup(module, kFirstColumnCommand);
  if (!menu) return nullptr;
  for (QAction* action : menu->actions()) {
    const UINT command = plat::CommandId(action);
    // Command 0 is ruled out first: fields without a command also map to 0, and an entry with that
    // id would otherwise appear checked.
    const bool checked = command && std::ranges::any_of(shown, [&](FieldId f) { return ColumnCommand(f) == command; });
    // Made checkable before the check is set, as the check mark belongs to checkable actions.
    // Entries of fields not shown keep the checkable state they came with.
    action->setCheckable(checked || action->isCheckable());
    action->setChecked(checked);
  }
  return menu;
}

std::unique_ptr<QMenu> ItemContextMenu(HMODULE module, bool readOnly) {
  std::unique_ptr<QMenu> menu(plat::LoadPopupMenu(module, u"MENU_LISTCONTEXT", 0, nullptr));
  if (!menu || !readOnly) return menu;
  // actions() returns a list of its own, so removing entries from the menu does not disturb the
  // loop. Only top-level entries are looked at.
  for (QAction* action : menu->actions()) {
    if (std::ranges::find(kWriteCommands, plat::CommandId(action)) == kWriteCommands.end()) continue;
    menu->removeAction(action);
    // removeAction only takes the action out of the menu and does not destroy it.
    delete action;
  }
  return menu;
}

std::unique_ptr<QMenu> AddItemsMenu(HMODULE module) {
  plat::MenuDescription bar;
  if (!plat::LoadMenuDescription(module, MAKEINTRESOURCEW(kMenuBar), &bar)) return nullptr;
  const plat::MenuItem* itemMenu = PopupHolding(bar.items, kNewItemCommand);
  const plat::MenuItem* importMenu = PopupHolding(bar.items, kImportItemsCommand);
  // Both popups are required; with one missing there is no menu at all rather than half of one.
  if (!itemMenu || !importMenu) return nullptr;
  std::vector<plat::MenuItem> entries;
  if (const plat::MenuItem* newItem = EntryOf(*itemMenu, kNewItemCommand)) entries.push_back(*newItem);
  // The import entries are copied in flat, directly after the new item entry, instead of as a
  // submenu.
  entries.insert(entries.end(), importMenu->children.begin(), importMenu->children.end());
  return std::unique_ptr<QMenu>(plat::BuildMenu(entries, nullptr));
}

}  // namespace kestruneui
