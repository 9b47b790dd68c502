/*
 * Walks a menu description depth first and builds a QMenu tree from it. LoadPopupMenu reads a
 * resource, picks one top-level popup and passes its children to BuildMenu. Submenus and actions
 * belong to the menu they are added to, so deleting the root frees the whole tree.
 */
#include "platform/ui/menu.h"

#include <QActionGroup>
#include <QMenu>

#include "platform/ui/commands.h"

namespace plat {
namespace {
QString ToQString(const std::u16string& text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }

void AddItems(QMenu* menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    if (item.separator) {
      menu->addSeparator();
    } else if (item.popup) {
      QMenu* sub = menu->addMenu(ToQString(item.text));
      sub->setEnabled(!item.grayed);
      AddItems(sub, item.children);
    } else {
      QAction* action = menu->addAction(ToQString(item.text));
      // Ids keep only their low 16 bits: 0x12345 would become 0x2345.
      SetCommandId(action, static_cast<WORD>(item.id));
      action->setCheckable(item.checked || item.radio);
      action->setChecked(item.checked);
      // Each radio entry gets a group of its own, owned by the action, so checking one does not
      // uncheck its neighbours.
      if (item.radio) action->setActionGroup(new QActionGroup(action));  // round check mark
      action->setEnabled(!item.grayed);
    }
  }
}
}  // namespace

QMenu* BuildMenu(const std::vector<MenuItem>& items, QWidget* parent) {
  auto* menu = new QMenu(parent);
  AddItems(menu, items);
  return menu;
}

QMenu* LoadPopupMenu(HMODULE module, const char16_t* name, int position, QWidget* parent) {
  MenuDescription description;
  if (!LoadMenuDescription(module, name, &description)) return nullptr;
  if (position < 0 || static_cast<std::size_t>(position) >= description.items.size()) return nullptr;
  const MenuItem& popup = description.items[static_cast<std::size_t>(position)];
  if (!popup.popup) return nullptr;
  QMenu* menu = BuildMenu(popup.children, parent);
  menu->setTitle(ToQString(popup.text));
  return menu;
}
}  // namespace plat
