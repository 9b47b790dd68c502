/*
 * Builds a Qt menu from a hand-written item tree and checks how each kind of entry comes out:
 * command, separator, grayed item and submenu with a radio item.
 */
#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include "platform/ui/commands.h"
#include "platform/ui/menu.h"

namespace {

TEST(ResourceMenu, BuildsActionsThatCarryCommandIds) {
  auto item = [](std::u16string text, UINT id) {
    plat::MenuItem entry;
    entry.text = std::move(text);
    entry.id = id;
    return entry;
  };
  plat::MenuItem add = item(u"&Add Row\tIns", 40705);
  plat::MenuItem separator;
  separator.separator = true;
  plat::MenuItem remove = item(u"Delete Row\tDel", 40707);
  remove.grayed = true;
  plat::MenuItem sort = item(u"Title", 30500);
  sort.radio = true;
  sort.checked = true;
  // A popup carries no command of its own, hence id 0; its entries come from `children`.
  plat::MenuItem popup = item(u"Sort", 0);
  popup.popup = true;
  popup.children = {sort};
  // The menu is built without a parent, so the unique_ptr owns it and deletes it at the end.
  std::unique_ptr<QMenu> menu(plat::BuildMenu({add, separator, remove, popup}, nullptr));
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 4);
  EXPECT_EQ(plat::CommandId(actions[0]), 40705);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("&Add Row\tIns"));
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_FALSE(actions[2]->isEnabled());
  ASSERT_NE(actions[3]->menu(), nullptr);
  QAction* radio = actions[3]->menu()->actions().front();
  EXPECT_EQ(plat::CommandId(radio), 30500);
  EXPECT_TRUE(radio->isChecked());
  // Radio behaviour in Qt comes from an action group, so a checked mark alone would not be enough.
  ASSERT_NE(radio->actionGroup(), nullptr);
}

}  // namespace
