/*
 * Checks that a Qt action bound to a window turns its trigger into a command message, and that a
 * menu keeps a number. A recorder window stands at the receiving end and its log is compared after
 * each trigger.
 */
#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/commands.h"
#include "platform/ui/tests/recorder.h"

namespace plat::testing {
namespace {

TEST(CommandActions, TriggerSendsWmCommandWithTheId) {
  Recorder window;
  QAction action;
  BindCommand(&action, 40016, &window);
  EXPECT_EQ(CommandId(&action), 40016);
  action.trigger();
  ASSERT_EQ(window.received.size(), 1u);
  EXPECT_EQ(window.received[0].message, WM_COMMAND);
  EXPECT_EQ(LOWORD(window.received[0].wParam), 40016);
  EXPECT_EQ(HIWORD(window.received[0].wParam), 0);
  EXPECT_EQ(window.received[0].lParam, 0);
}

TEST(CommandActions, UnboundActionHasNoIdAndDeadWindowGetsNothing) {
  QAction plain;
  EXPECT_EQ(CommandId(&plain), 0);

  QAction action;
  auto window = std::make_unique<Recorder>();
  BindCommand(&action, 7, window.get());
  window.reset();
  action.trigger();  // the connection ended with the window
  // The id stays with the action, so it can still be read after the window it was bound to has
  // gone.
  EXPECT_EQ(CommandId(&action), 7);
}

TEST(MenuData, IsZeroUntilSet) {
  QMenu menu;
  EXPECT_EQ(MenuData(&menu), 0u);
  SetMenuData(&menu, 2);
  EXPECT_EQ(MenuData(&menu), 2u);
}

}  // namespace
}  // namespace plat::testing
