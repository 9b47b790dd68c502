/*
 * Drives a menu button through mouse and keyboard while a hook stands in for the popup menu, so no
 * test blocks on a real one. A page window records the messages it gets, which shows the order:
 * the init message arrives before the menu opens, and the chosen command comes later through the
 * event queue. The last test compares grabbed images instead of messages.
 */
#include <QAction>
#include <QMenu>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <vector>

#include "controls/MenuButton.h"
#include "QuorCom.h"
#include "platform/ui/commands.h"
#include "platform/ui/modal.h"

namespace kestruneui {
namespace {

class Page : public plat::MessageWindow<QWidget> {
public:
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
    // Every message is recorded, handled or not. A command keeps its id from the low word, and
    // other messages get 0, so an init entry compares by its message alone.
    received.emplace_back(message, message == WM_COMMAND ? LOWORD(wParam) : 0);
    result = 0;
    return message == WM_COMMAND || message == WM_INITMENUPOPUP;
  }
  std::vector<std::pair<UINT, WORD>> received;
};

struct MenuButtonTest : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_EQ(QuorLoadResource(u"KestruneRes"), S_OK); }
  void SetUp() override {
    page.resize(300, 80);
    button = new CMenuButtonCtrl(&page);
    button->setGeometry(10, 10, 200, 30);
    HMODULE module = nullptr;
    ASSERT_EQ(QuorGetResource(&module), S_OK);
    button->LoadSortMenu(module);
    button->SetLeftAligned();
    button->m_commandTarget = &page;
    // The loop includes both ends, so ids 30500 to 30530 become radio items before the caption is
    // taken from the first one.
    for (UINT id = 30500; id <= 30530; ++id) button->SetRadioItem(id);
    button->SetCaptionFromMenu(30500, MF_BYCOMMAND);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  }
  // Answers the menu with `command`, noting what the page had received by then.
  plat::ModalHooks Answer(UINT command) {
    plat::ModalHooks hooks;
    hooks.trackMenu = [this, command](QMenu* menu, const QPoint&) -> UINT {
      // This copy is made while the menu would be open, so it holds just what was sent before that
      // moment. The hook returns at once with the command, and 0 stands for a dismissed menu.
      seenBeforeMenu = page.received;
      shownMenu = menu;
      return command;
    };
    // Hands back the hooks that were set before, which the caller must reinstall after the click,
    // because the lambda refers to this fixture.
    return plat::SetModalHooks(hooks);
  }
  Page page;
  CMenuButtonCtrl* button = nullptr;
  std::vector<std::pair<UINT, WORD>> seenBeforeMenu;
  QMenu* shownMenu = nullptr;
};

TEST_F(MenuButtonTest, CaptionIsTheEntryBetweenTwoSpaces) {
  EXPECT_EQ(button->text(), QStringLiteral("  &Title  "));
  QAction* title = button->Menu()->actions().front();
  EXPECT_TRUE(title->isCheckable());
  EXPECT_NE(title->actionGroup(), nullptr);
}

TEST_F(MenuButtonTest, InitComesBeforeTheMenuAndTheChoiceIsPosted) {
  const plat::ModalHooks previous = Answer(30503);
  QTest::mouseClick(button, Qt::LeftButton);
  plat::SetModalHooks(previous);
  ASSERT_EQ(seenBeforeMenu.size(), 1u);
  EXPECT_EQ(seenBeforeMenu[0].first, WM_INITMENUPOPUP);
  EXPECT_EQ(shownMenu, button->Menu());
  EXPECT_EQ(page.received.size(), 1u);  // posted, not yet delivered
  ASSERT_TRUE(QTest::qWaitFor([&] { return page.received.size() == 2; }));
  EXPECT_EQ(page.received[1], (std::pair<UINT, WORD>{WM_COMMAND, 30503}));
  button->SetCaptionFromMenu(30503, MF_BYCOMMAND);
  EXPECT_EQ(button->text(), QStringLiteral("  A&uthors  "));
}

TEST_F(MenuButtonTest, DismissPostsNothingAndF4Opens) {
  const plat::ModalHooks previous = Answer(0);
  button->setFocus();
  QTest::keyClick(button, Qt::Key_F4);
  plat::SetModalHooks(previous);
  EXPECT_NE(shownMenu, nullptr);
  // Gives a posted command the chance to arrive, so that the count of one below really shows that
  // dismissing posts nothing.
  QCoreApplication::processEvents();
  ASSERT_EQ(page.received.size(), 1u);
  EXPECT_EQ(page.received[0].first, WM_INITMENUPOPUP);
}

TEST_F(MenuButtonTest, ArrowStaysRightAndTheNormalStateIsTranslucent) {
  auto face = [&] { return button->grab().toImage(); };
  const QImage opaque = face();
  button->m_normalOpacity = 0;  // the bevel fully transparent: the parent shows
  button->clearFocus();
  const QImage clear = face();
  const QColor parent = page.palette().color(QPalette::Window);
  EXPECT_EQ(clear.pixelColor(100, 2), parent);
  EXPECT_NE(opaque.pixelColor(100, 2), parent);
  // The arrow's ink lies in the rightmost 22 pixels, whatever the alignment.
  auto arrowInk = [&](const QImage& image) {
    int dark = 0;
    // In the 200 by 30 button this scans columns 180 to 195 and rows 8 to 21, which leaves out the
    // border, and counts the pixels darker than grey 100.
    for (int x = image.width() - 20; x < image.width() - 4; ++x)
      for (int y = 8; y < image.height() - 8; ++y) dark += qGray(image.pixel(x, y)) < 100;
    return dark;
  };
  EXPECT_GT(arrowInk(clear), 0);
}

}  // namespace
}  // namespace kestruneui
