/*
 * Stores command ids and menu data as dynamic Qt properties, so plain actions and menus carry them
 * without a subclass or a side table.
 */
#include "platform/ui/commands.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

#include "platform/ui/message.h"

namespace plat {
namespace {
constexpr char kCommandId[] = "kestruneCommandId";
constexpr char kMenuData[] = "kestruneMenuData";
}  // namespace

void SetCommandId(QAction* action, WORD commandId) {
  action->setProperty(kCommandId, QVariant::fromValue<quint16>(commandId));
}

void BindCommand(QAction* action, WORD commandId, HWND window) {
  SetCommandId(action, commandId);
  // The id is captured by value: a later SetCommandId changes what CommandId answers, not what
  // this trigger sends. Binding twice adds a second connection.
  QObject::connect(action, &QAction::triggered, window,
                   [window, commandId] { SendMessageW(window, WM_COMMAND, MAKEWPARAM(commandId, 0), 0); });
}

WORD CommandId(const QAction* action) { return action->property(kCommandId).value<quint16>(); }

void SetMenuData(HMENU menu, std::uintptr_t data) { menu->setProperty(kMenuData, QVariant::fromValue<quintptr>(data)); }

std::uintptr_t MenuData(const QMenu* menu) { return menu->property(kMenuData).value<quintptr>(); }

}  // namespace plat
