// The rebar and the pane toolbars as real widgets under a recording client
// and frame window, with the real options store on a temp folder: the item
// buttons' visibility table, the menu edits by login and library rights,
// the rebar's height with the menu row hidden and shown, the drop-down
// question to the frame, the pane toolbars' buttons and commands, and the
// buttons' texts, pictures and tooltips.
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QLineEdit>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <vector>

#include "QuorPublished.h"
#include "shell/CtlToolbar.h"
#include "shell/CtlToolbarSub.h"
#include "IKestruneTreeController.h"
#include "QuorPtr.h"
#include "platform/ui/commands.h"
#include "platform/ui/modal.h"

namespace kestruneui {
namespace {

// The defaulted comparison lets a test search for one message or compare the whole record with an
// expected list, order included.
struct Message {
  UINT message;
  WPARAM wParam;
  friend bool operator==(const Message&, const Message&) = default;
};

// Records what reaches it; as the frame it notes where a drop-down asks for
// its menu and whether the button is held down meanwhile, and answers with
// its menu.
class Recorder final : public plat::MessageWindow<QWidget> {
public:
  // Returning true marks each message as handled, with result as the answer. The notification
  // structure belongs to the sender, so what the tests need is copied out during the call.
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    // The high word of a WM_COMMAND wParam can hold a notification code. Dropping it lets the
    // tests look for the bare command id; other messages keep their wParam whole.
    received.push_back({message, message == WM_COMMAND ? LOWORD(wParam) : wParam});
    result = 0;
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == TBN_DROPDOWN) {
      const auto* notify = reinterpret_cast<const NMTOOLBAR*>(lParam);
      dropped = notify->iItem;
      // The button's rectangle is relative to its toolbar, so its lower left corner is mapped to
      // the screen before it is compared with where a menu appears.
      dropAt = notify->hdr.hwndFrom->mapToGlobal(QPoint(notify->rcButton.left, notify->rcButton.bottom));
      // The button is looked up one pixel inside its rectangle. This has to happen here, while the
      // sender still waits for the answer, because the button is released again afterwards.
      const auto* button = notify->hdr.hwndFrom->childAt(notify->rcButton.left + 1, notify->rcButton.top + 1);
      heldDown = qobject_cast<const QToolButton*>(button) && static_cast<const QToolButton*>(button)->isDown();
      // The menu travels back as a pointer in the result. With dropMenu null the answer is 0,
      // which tells the rebar that there is no menu for it to show.
      result = reinterpret_cast<LRESULT>(dropMenu);
    }
    return true;
  }
  std::vector<Message> received;
  int dropped = 0;
  QPoint dropAt;
  bool heldDown = false;
  QMenu* dropMenu = nullptr;
  bool Got(UINT message, WPARAM wParam) const {
    return std::ranges::find(received, Message{message, wParam}) != received.end();
  }
};

// Only the window handle is implemented, as the place where the toolbars send their messages. The
// constant reference counts mean that Release never deletes the object, which is a member of the
// fixture.
class FakeFrame final : public IKestruneFrame {
public:
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Create(const char16_t*, int) override { return E_NOTIMPL; }
  HRESULT GetWindowHandle(HWND* out) override {
    *out = &window;
    return S_OK;
  }
  HRESULT GetClientPlacement(RECT*, WINDOWPLACEMENT*) override { return E_NOTIMPL; }
  HRESULT Initialize() override { return E_NOTIMPL; }
  HRESULT GetLoopHook(int, void**) override { return E_NOTIMPL; }
  Recorder window;
};

using V = ItemButtonVisibility;
constexpr int kCategory = 12;
// The value lies above the int range, so the cast turns it negative, to -1610612733. It thereby
// covers a node id below zero beside the positive category id.
constexpr int kFixedNode = static_cast<int>(0xA0000003u);

TEST(ToolbarTable, ItemButtonsFollowModeSourceNodeAndRights) {
  const V all{true, true, true, true, true, true};
  const V none{};
  struct Case {
    int mode;
    WPARAM source;
    int node;
    int lastCollection;
    bool readOnly;
    V start, expected;
  };
  // The start value matters where a row expects it back: mode 3 leaves the buttons as they were,
  // from all as well as from none, and so does source 2 while edits are allowed. Rows that start
  // from all prove that buttons are switched off, rows from none that they are switched on.
  // Read-only clears the first five flags; the last follows the source, staying on in the row with
  // source 2 and going off in the one with source 0.
  const Case cases[] = {
      {0, 0, 0, 0, false, none, {true, false, true, false, false, false}},
      {0, 0, kCategory, 0, false, none, {true, true, true, false, false, false}},
      {0, 0, kFixedNode, 0, false, all, {false, false, true, false, false, false}},
      {0, 1, kCategory, 0, false, none, {false, false, true, true, true, false}},
      {0, 1, kCategory, NODE_HOLDING, false, none, {false, false, true, true, true, true}},
      {0, 2, kCategory, 0, false, all, all},
      {0, 2, kCategory, 0, true, all, {false, false, false, false, false, true}},
      {1, 0, kCategory, NODE_HOLDING, false, none, {false, false, true, true, true, false}},
      {2, 1, 0, 0, false, all, {false, false, true, true, true, false}},
      {3, 0, kCategory, 0, false, all, all},
      {3, 1, kCategory, 0, false, none, none},
      {0, 0, kCategory, 0, true, all, {false, false, false, false, false, false}},
      {1, 1, kCategory, 0, true, none, none},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UpdateItemButtons(c.start, c.mode, c.source, c.node, c.lastCollection, c.readOnly), c.expected)
        << "mode " << c.mode << " source " << c.source << " node " << c.node;
}

bool Has(const std::vector<plat::MenuItem>& items, UINT id) {
  // The search goes down into submenus, so an id is found at whatever depth the menu resource
  // places it.
  return std::ranges::any_of(items, [id](const plat::MenuItem& item) { return item.id == id || Has(item.children, id); });
}

TEST(ToolbarTable, MenuEditsByLoginAndRights) {
  ASSERT_EQ(QuorLoadResource(u"KestruneRes"), S_OK);
  HMODULE res = nullptr;
  QuorGetResource(&res);
  plat::MenuDescription menu;
  ASSERT_TRUE(plat::LoadMenuDescription(res, MAKEINTRESOURCEW(129), &menu));
  struct Case {
    bool readOnly;
    std::u16string login;
    bool users, password, backup, itemMenu;
  };
  // The user name is the part before the tab and is compared with its case: admin keeps the users
  // command, Admin loses it. A login without a tab or with an empty name keeps it too. Read-only
  // takes all four away, even from admin.
  const Case cases[] = {
      {false, u"admin\tsecret", true, true, true, true},  {false, u"Admin\tsecret", false, true, true, true},
      {false, u"bob\tpw", false, true, true, true},       {false, u"bob", true, true, true, true},
      {false, u"\tpw", true, true, true, true},           {true, u"admin\tsecret", false, false, false, false},
  };
  for (const Case& c : cases) {
    // The filter edits the list it is given, so each case works on a fresh copy of the loaded
    // menu.
    std::vector<plat::MenuItem> bar = menu.items;
    FilterMenuBar(bar, c.readOnly, c.login);
    EXPECT_EQ(Has(bar, 40242), c.users) << c.readOnly << " " << QString::fromStdU16String(c.login).toStdString();
    EXPECT_EQ(Has(bar, 40243), c.password);
    EXPECT_EQ(Has(bar, 40249), c.backup);
    EXPECT_EQ(Has(bar, 40030), c.itemMenu);
    // In a read-only library one whole top-level menu goes, not just its commands, so the bar is
    // one entry shorter. The other edits leave the top level alone.
    EXPECT_EQ(bar.size(), menu.items.size() - (c.itemMenu ? 0 : 1));
  }
}

class Toolbars : public ::testing::Test {
protected:
  Toolbars() {
    const QByteArray root = home.path().toUtf8();
    // This has to come before the info object is created below, so that the options store opens in
    // the temporary folder and not in the user's own. The final 1 overwrites values already set.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) setenv(name, root, 1);
    QuorLoadResource(u"KestruneRes");
    // The rebar already sends the frame a message while it is being made, so both objects are
    // published before a test makes a toolbar.
    quor::Publish<IKestruneFrame>(&frame);
    info = quor::CreateObject<IKestruneInfo>(u"KestruneCfg", u"IKestruneInfo");
    quor::Publish<IKestruneInfo>(info.get());
    client.resize(900, 600);
    // Qt reports a child as visible only when its parents are shown, so the visibility checks
    // depend on this call.
    client.show();
  }
  ~Toolbars() override {
    // The toolbar goes first, while the frame and the options it works with are still published.
    // Left to its parent, the client, it would go only after both were withdrawn.
    delete made;
    quor::Unpublish<IKestruneFrame>();
    quor::Unpublish<IKestruneInfo>();
    // The hooks can capture locals of a test by reference, so they must not outlast it into the
    // next one.
    plat::SetModalHooks({});
  }
  // Returns the option's own storage, so an assignment to the result changes the setting in place,
  // without a message to the toolbars.
  int& Option(InfoIntOption option) {
    int* cell = nullptr;
    EXPECT_EQ(info->GetIntPtr(option, &cell), S_OK);
    return *cell;
  }
  // Only the latest widget is remembered. A test that makes several in turn deletes the previous
  // one itself or leaves it to the client, its parent.
  QWidget* Make(QWidget* (*maker)(QWidget*)) {
    made = maker(&client);
    return made;
  }
  // The last top edge the rebar sent the client.
  int LastTop() const {
    // The search runs from the newest message back, because a rebar that changes its height
    // several times leaves one message for each. The result is -1 when none has come.
    for (auto it = client.received.rbegin(); it != client.received.rend(); ++it)
      if (it->message == UWM_CLIENT_SETTOP) return static_cast<int>(it->wParam);
    return -1;
  }
  // Handles two layouts: an owner with toolbars as direct children, as the rebar has, and an owner
  // that is itself a toolbar. The result is null when the command has no button, which the edition
  // test relies on.
  static QToolButton* ButtonOf(QWidget* toolbarOwner, UINT command) {
    for (QToolBar* bar : toolbarOwner->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
      for (QAction* action : bar->actions())
        if (plat::CommandId(action) == command) return qobject_cast<QToolButton*>(bar->widgetForAction(action));
    if (auto* bar = qobject_cast<QToolBar*>(toolbarOwner))
      for (QToolButton* button : bar->findChildren<QToolButton*>())
        if (button->defaultAction() && plat::CommandId(button->defaultAction()) == command) return button;
    return nullptr;
  }

  // Members are destroyed in reverse order, so the folder outlives the options object that stores
  // into it, and the client with its remaining child widgets goes before the frame.
  QTemporaryDir home;
  FakeFrame frame;
  quor::RootPtr<IKestruneInfo> info;
  Recorder client;
  QWidget* made = nullptr;
};

TEST_F(Toolbars, RebarGrowsByTheMenuRowFromAltAndShrinksWhenTheKeyboardLeaves) {
  QWidget* rebar = Make(&MakeCtlToolbar);
  // The new width, 900, travels in lParam. The rebar takes that width with a height of its own
  // choosing and reports the height to the client, where LastTop reads it.
  SendMessageW(rebar, 0x0005, 0, 900);
  const int bare = LastTop();
  EXPECT_GT(bare, 16);
  EXPECT_EQ(rebar->geometry(), QRect(0, 0, 900, bare));
  auto* menuBar = rebar->findChild<QMenuBar*>();
  ASSERT_NE(menuBar, nullptr);
  EXPECT_FALSE(menuBar->isVisible());
  EXPECT_EQ(menuBar->actions().size(), 5);

  QTest::keyPress(rebar, Qt::Key_Alt);
  QTest::keyRelease(rebar, Qt::Key_Alt);
  EXPECT_TRUE(menuBar->isVisible());
  const int withMenu = LastTop();
  EXPECT_GE(withMenu, bare + menuBar->sizeHint().height());

  // The first menu opens; Escape closes it, a second Escape leaves the row.
  if (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup, Qt::Key_Escape);
  EXPECT_TRUE(menuBar->isVisible());
  // The window deactivated for a moment keeps the row.
  QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  // The event lives on the stack, so it is sent directly and handled before the call returns. The
  // focus reason is what separates this case from the tab case further down.
  QApplication::sendEvent(menuBar, &deactivated);
  EXPECT_TRUE(menuBar->isVisible());
  QTest::keyClick(menuBar, Qt::Key_Escape);
  EXPECT_FALSE(menuBar->isVisible());
  EXPECT_EQ(LastTop(), bare);
  // The keyboard moving on ends the row.
  QTest::keyPress(rebar, Qt::Key_Alt);
  QTest::keyRelease(rebar, Qt::Key_Alt);
  if (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup, Qt::Key_Escape);
  ASSERT_TRUE(menuBar->isVisible());
  QFocusEvent tabbedAway(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(menuBar, &tabbedAway);
  EXPECT_FALSE(menuBar->isVisible());
  // Alt held with another key is a shortcut, not the menu.
  QTest::keyPress(rebar, Qt::Key_Alt);
  // The Left key arrives between the press and the release of Alt, so the release that follows
  // must no longer count as a lone Alt.
  QTest::keyClick(rebar, Qt::Key_Left, Qt::AltModifier);
  QTest::keyRelease(rebar, Qt::Key_Alt);
  EXPECT_FALSE(menuBar->isVisible());
  // Ctrl+Alt (quick tagging) is not the menu, whichever key goes up first.
  QTest::keyPress(rebar, Qt::Key_Control);
  QTest::keyPress(rebar, Qt::Key_Alt, Qt::ControlModifier);
  // Control goes up first, so the release of Alt arrives without modifiers and looks just like
  // that of a lone Alt. The rebar has to remember that Control was down.
  QTest::keyRelease(rebar, Qt::Key_Control, Qt::AltModifier);
  QTest::keyRelease(rebar, Qt::Key_Alt);
  EXPECT_FALSE(menuBar->isVisible());
  // Nor is Alt held through a click.
  QTest::keyPress(rebar, Qt::Key_Alt);
  // The click lands two pixels above the rebar's lower edge.
  QTest::mouseClick(rebar, Qt::LeftButton, Qt::AltModifier, QPoint(450, LastTop() - 2));
  QTest::keyRelease(rebar, Qt::Key_Alt);
  EXPECT_FALSE(menuBar->isVisible());
}

// The menu row never moves what is below it during a click: a choice hides
// it at once, and a click elsewhere hides it only when the click is over.
TEST_F(Toolbars, TheMenuRowGoesAfterAChoiceOrAClickNeverDuringOne) {
  QWidget* rebar = Make(&MakeCtlToolbar);
  SendMessageW(rebar, 0x0005, 0, 900);
  const int bare = LastTop();
  auto* menuBar = rebar->findChild<QMenuBar*>();
  ASSERT_NE(menuBar, nullptr);
  // The field stands well below the rebar, so a click on it is a click outside the menu row. As a
  // local it is destroyed before the client that is its parent.
  QLineEdit below(&client);
  below.setGeometry(10, 200, 200, 24);
  below.show();
  client.activateWindow();

  // Alt, then a choice from the first menu.
  QTest::keyPress(rebar, Qt::Key_Alt);
  QTest::keyRelease(rebar, Qt::Key_Alt);
  auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(popup, nullptr);
  QAction* command = nullptr;
  // Takes the first entry that can be chosen directly; separators, submenus and disabled or hidden
  // entries would send no command.
  for (QAction* action : popup->actions())
    if (!command && !action->isSeparator() && !action->menu() && action->isEnabled() && action->isVisible())
      command = action;
  ASSERT_NE(command, nullptr);
  const std::size_t before = frame.window.received.size();
  popup->setActiveAction(command);
  QTest::keyClick(popup, Qt::Key_Return);
  EXPECT_FALSE(menuBar->isVisible());
  EXPECT_EQ(LastTop(), bare);
  EXPECT_GT(frame.window.received.size(), before) << "the choice reached the frame";

  // Alt, Escape out of the menu, then a click below.
  QTest::keyPress(rebar, Qt::Key_Alt);
  QTest::keyRelease(rebar, Qt::Key_Alt);
  if (QWidget* open = QApplication::activePopupWidget()) QTest::keyClick(open, Qt::Key_Escape);
  ASSERT_TRUE(menuBar->isVisible());
  const int withMenu = LastTop();
  QTest::mousePress(&below, Qt::LeftButton, {}, QPoint(5, 5));
  // Running the event loop while the button is still down gives a hide that was queued too early
  // the chance to show itself. The same call after the release lets the proper one run.
  QCoreApplication::processEvents();
  EXPECT_EQ(LastTop(), withMenu) << "nothing moves under the pressed button";
  QTest::mouseRelease(&below, Qt::LeftButton, {}, QPoint(5, 5));
  QCoreApplication::processEvents();
  EXPECT_FALSE(menuBar->isVisible());
  EXPECT_EQ(LastTop(), bare);
}

TEST_F(Toolbars, UpdateButtonsEchoesToTheFrameAndHidesEditsWhenReadOnly) {
  QWidget* rebar = Make(&MakeCtlToolbar);
  // Making the rebar already brings the buttons up to date once, for source 0, and tells the
  // frame.
  EXPECT_TRUE(frame.window.Got(WM_FRAME_UPDATECOMMANDS, 0));
  ASSERT_NE(ButtonOf(rebar, 40226), nullptr);
  // The checks read the action's own visibility, which does not depend on whether the toolbar has
  // room for the button.
  EXPECT_FALSE(ButtonOf(rebar, 40226)->defaultAction()->isVisible());
  EXPECT_TRUE(ButtonOf(rebar, 40020)->defaultAction()->isVisible());  // root node
  EXPECT_FALSE(ButtonOf(rebar, 40030)->defaultAction()->isVisible());

  frame.window.received.clear();
  SendMessageW(rebar, UWM_TOOLBAR_UPDATEBUTTONS, 1, 0);
  // The record was cleared just before, so comparing it whole also proves that the update sends
  // the frame exactly one message, with the source passed on.
  EXPECT_EQ(frame.window.received, (std::vector<Message>{{WM_FRAME_UPDATECOMMANDS, 1}}));
  EXPECT_TRUE(ButtonOf(rebar, 40030)->defaultAction()->isVisible());
  EXPECT_FALSE(ButtonOf(rebar, 40020)->defaultAction()->isVisible());

  // New item stays in reach whatever has the focus, with its label.
  QToolButton* newItem = ButtonOf(rebar, 40029);
  ASSERT_NE(newItem, nullptr);
  EXPECT_EQ(newItem->text(), QStringLiteral("New item"));
  EXPECT_EQ(newItem->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
  EXPECT_FALSE(newItem->icon().isNull());
  for (WPARAM source : {0, 1}) {
    SendMessageW(rebar, UWM_TOOLBAR_UPDATEBUTTONS, source, 0);
    EXPECT_TRUE(newItem->defaultAction()->isVisible()) << source;
  }
  SendMessageW(rebar, 0x0005, 0, 900);
  frame.window.received.clear();
  QTest::mouseClick(newItem, Qt::LeftButton);
  EXPECT_TRUE(frame.window.Got(WM_COMMAND, 40029));

  // Writing the option alone sends nothing; the buttons follow with the next update message.
  Option(InfoIntOption::ReadOnly) = 1;
  SendMessageW(rebar, UWM_TOOLBAR_UPDATEBUTTONS, 1, 0);
  for (UINT id : {40029u, 40020u, 40024u, 40027u, 40030u, 40031u}) EXPECT_FALSE(ButtonOf(rebar, id)->defaultAction()->isVisible()) << id;

  HWND bars[2] = {};
  // The first parameter is the size of the array, which the rebar fills with its main and second
  // toolbar, in that order.
  EXPECT_EQ(SendMessageW(rebar, UWM_TOOLBAR_GETBARS, 2, reinterpret_cast<LPARAM>(bars)), 0);
  EXPECT_EQ(bars[0]->objectName(), "MainToolbar");
  EXPECT_EQ(bars[1]->objectName(), "SecondToolbar");
}

TEST_F(Toolbars, ButtonsSendCommandsToTheFrameAndDropDownItsMenus) {
  QWidget* rebar = Make(&MakeCtlToolbar);
  SendMessageW(rebar, 0x0005, 0, 900);
  frame.window.received.clear();
  QTest::mouseClick(ButtonOf(rebar, 40020), Qt::LeftButton);
  EXPECT_TRUE(frame.window.Got(WM_COMMAND, 40020));

  // The frame answers its menu: shown at the button's lower left corner,
  // the choice goes to the frame.
  QMenu menu;
  plat::SetCommandId(menu.addAction(QStringLiteral("From file")), 41000);
  frame.window.dropMenu = &menu;
  QMenu* shown = nullptr;
  QPoint shownAt;
  plat::ModalHooks hooks;
  // Stands in for the user's choice: no popup opens, the menu and its position are noted, and
  // 41000 comes back as the chosen command.
  hooks.trackMenu = [&](QMenu* m, const QPoint& at) -> UINT {
    shown = m;
    shownAt = at;
    return 41000;
  };
  plat::SetModalHooks(hooks);
  QToolButton* import = ButtonOf(rebar, 40027);  // the arrow part drops down
  // Two pixels from the right edge is inside the arrow part. A click in the middle would send the
  // button's own command, which must not reach the frame here.
  QTest::mouseClick(import, Qt::LeftButton, {}, QPoint(import->width() - 2, import->height() / 2));
  EXPECT_EQ(frame.window.dropped, 40027);
  EXPECT_EQ(frame.window.dropAt, import->mapToGlobal(QPoint(0, import->height())));
  EXPECT_TRUE(frame.window.heldDown);
  // The button was down while the frame was asked and has to be up again once the menu is done.
  EXPECT_FALSE(import->isDown());
  EXPECT_EQ(shown, &menu);
  EXPECT_EQ(shownAt, frame.window.dropAt);
  EXPECT_TRUE(frame.window.Got(WM_COMMAND, 41000));
  EXPECT_FALSE(frame.window.Got(WM_COMMAND, 40027));

  // The frame tracks its own menu (undo, on the second toolbar): the rebar shows none.
  frame.window.dropMenu = nullptr;
  shown = nullptr;
  QToolButton* undo = ButtonOf(rebar, 57643);
  QTest::mouseClick(undo, Qt::LeftButton, {}, QPoint(undo->width() - 2, undo->height() / 2));
  EXPECT_EQ(frame.window.dropped, 57643);
  EXPECT_EQ(frame.window.dropAt, undo->mapToGlobal(QPoint(0, undo->height())));
  // For WM_NOTIFY the recorder keeps the whole wParam, which for a button on the second toolbar is
  // 0xEB02.
  EXPECT_TRUE(frame.window.Got(WM_NOTIFY, 0xEB02));
  EXPECT_EQ(shown, nullptr);
  // This click lands in the middle of the button and still asks for the menu instead of sending a
  // command.
  QTest::mouseClick(ButtonOf(rebar, 40039), Qt::LeftButton);  // a whole-button drop-down
  EXPECT_EQ(frame.window.dropped, 40039);
  EXPECT_FALSE(frame.window.Got(WM_COMMAND, 40039));
}

TEST_F(Toolbars, PaneToolbarsCommandsReachTheClient) {
  // The edition is set before the toolbar is made, and the toolbar is made anew for the other one:
  // edition 1 gives three command buttons, edition 2 adds 40088.
  Option(InfoIntOption::Edition) = 1;
  QWidget* content = Make(&MakeCtlToolbarContent);
  const auto buttons = content->findChildren<QToolButton*>();
  // Buttons without a command are left out of the count, such as the extension button that a
  // QToolBar creates for itself.
  EXPECT_EQ(std::ranges::count_if(buttons, [](QToolButton* b) { return b->defaultAction() && plat::CommandId(b->defaultAction()); }), 3);
  EXPECT_EQ(ButtonOf(content, 40088), nullptr);
  SIZE size{};
  EXPECT_EQ(SendMessageW(content, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size)), 1);
  EXPECT_GT(size.cx, 3 * 16);
  EXPECT_GE(size.cy, 16);
  SendMessageW(content, TB_CHECKBUTTON, 40085, 1);
  EXPECT_TRUE(ButtonOf(content, 40085)->isChecked());
  QTest::mouseClick(ButtonOf(content, 40084), Qt::LeftButton);
  EXPECT_TRUE(client.Got(WM_COMMAND, 40084));
  // Make replaces this pointer below, so the fixture's destructor does not delete the widget a
  // second time.
  delete made;

  Option(InfoIntOption::Edition) = 2;
  content = Make(&MakeCtlToolbarContent);
  EXPECT_NE(ButtonOf(content, 40088), nullptr);
  // A narrow pane shows every button, the texts giving way to the images.
  const int full = content->sizeHint().width();
  for (const int width : {full + 20, full / 2}) {
    SCOPED_TRACE(width);
    content->resize(width, content->sizeHint().height());
    // Lets the layout settle at the new width before the positions are read.
    QCoreApplication::processEvents();
    for (UINT command : {40084u, 40085u, 40087u, 40088u}) {
      QToolButton* button = ButtonOf(content, command);
      ASSERT_NE(button, nullptr);
      EXPECT_TRUE(button->isVisible()) << command;
      EXPECT_LE(button->geometry().right(), content->width()) << command;
    }
  }
  delete made;

  QWidget* tree = Make(&MakeCtlToolbarTree);
  QToolButton* camera = ButtonOf(tree, 40244);
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->toolButtonStyle(), Qt::ToolButtonIconOnly);
  EXPECT_FALSE(camera->toolTip().isEmpty());
  client.received.clear();
  QTest::mouseClick(camera, Qt::LeftButton);
  EXPECT_TRUE(client.Got(WM_COMMAND, 40244));
}

// Every button shows a picture of the icon set, and one that shows no text
// names its command in a tooltip when the pointer rests on it; the first two
// main buttons name the menus they open.
TEST_F(Toolbars, ButtonsWithoutTextShowTooltips) {
  Option(InfoIntOption::Edition) = 2;
  QWidget* rebar = Make(&MakeCtlToolbar);
  EXPECT_EQ(ButtonOf(rebar, 40039)->text(), QStringLiteral("Library"));
  EXPECT_EQ(ButtonOf(rebar, 40040)->text(), QStringLiteral("View"));
  EXPECT_EQ(ButtonOf(rebar, 40002)->toolTip(), QStringLiteral("Help"));
  // Made without Make, so that the fixture keeps the rebar as its widget; the test deletes these
  // two itself at the end.
  QWidget* tree = MakeCtlToolbarTree(&client);
  QWidget* content = MakeCtlToolbarContent(&client);
  int textless = 0;
  for (QWidget* owner : {static_cast<QWidget*>(rebar), tree, content}) {
    for (QToolButton* button : owner->findChildren<QToolButton*>()) {
      if (!button->defaultAction() || !plat::CommandId(button->defaultAction())) continue;
      const UINT command = plat::CommandId(button->defaultAction());
      EXPECT_FALSE(button->icon().isNull()) << command;
      if (button->toolButtonStyle() != Qt::ToolButtonIconOnly) continue;
      ++textless;
      ASSERT_FALSE(button->toolTip().isEmpty()) << command;
      // Sending the help event directly replaces the pointer resting on the button, so there is no
      // delay to wait for.
      QHelpEvent hover(QEvent::ToolTip, button->rect().center(), button->mapToGlobal(button->rect().center()));
      QApplication::sendEvent(button, &hover);
      EXPECT_TRUE(QToolTip::isVisible()) << command;
      EXPECT_EQ(QToolTip::text(), button->toolTip()) << command;
      // Hidden again so that the next button cannot pass on a tooltip left over from this one.
      QToolTip::hideText();
    }
  }
  // The content toolbar adds nothing, as its buttons show their texts here. The exact count also
  // proves that the loop really reached the buttons.
  EXPECT_EQ(textless, 3 + 4);  // undo, redo, help; the tree toolbar's four
  delete tree;
  delete content;
}

}  // namespace
}  // namespace kestruneui
