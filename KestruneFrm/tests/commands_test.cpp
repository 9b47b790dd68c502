// The frame's commands and frame messages over a real SQLite library with
// stand-in views: the write gate, item commands, undo menus, sort routing,
// history steps by the keys, the keys text fields keep, views and the frame
// messages.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBrowser>

#include <algorithm>
#include <utility>

#include "FieldKeys.h"
#include "IKestruneRecord.h"
#include "ItemCopies.h"
#include "command_rig.h"
#include "platform/bstr.h"
#include "platform/format.h"
#include "platform/ui/commands.h"
#include "platform/ui/modal.h"

namespace kestrunefrm::test {
namespace {

using CommandsTest = CommandRig;

// A missing record, a failed read and a null string all come back as an empty string, so a
// comparison with u"" cannot tell them apart. The new-item test calls GetString itself where that
// difference matters.
std::u16string Text(IKestruneRecord* record, FieldId field) {
  const char16_t* text = nullptr;
  return record && SUCCEEDED(record->GetString(field, &text)) && text ? text : u"";
}

// The result of GetInt is not checked: value starts at -1, so a null record reads as -1, just like
// an item that belongs to no category.
int SubId(IKestruneRecord* record) {
  std::int32_t value = -1;
  if (record) record->GetInt(KFIELD_SUBID, &value);
  return value;
}

// Asks the gate's lookup directly, without sending anything or setting ReadOnly. The id counts
// only for WM_COMMAND; the frame messages are looked up with 0.
TEST_F(CommandsTest, TheWriteGateCoversEveryWritingCommand) {
  for (UINT id : {30002u, 30007u, 30011u, 40020u, 40021u, 40022u, 40023u, 40024u, 40025u, 40027u, 40029u, 40031u,
                  40138u, 57643u, 57644u, 59901u, 59914u}) {
    EXPECT_TRUE(IsRefusedWhileReadOnly(WM_COMMAND, id)) << id;
  }
  for (UINT message : {WM_FRAME_DROPONCATEGORY, WM_FRAME_REPLACEIMAGE, WM_FRAME_IMPORTIMAGE, WM_FRAME_REMOVEIMAGE}) {
    EXPECT_TRUE(IsRefusedWhileReadOnly(message, 0)) << message;
  }
  // The other half of the rule: these must still pass. Some sit right beside refused ids, so a
  // range that grows by one is caught here: 40030 lies between 40029 and 40031, both refused, and
  // 57642 is just below 57643.
  for (UINT id : {40030u, 40035u, 57642u, 40201u, 57600u, 59411u, 30500u, 40242u}) {
    EXPECT_FALSE(IsRefusedWhileReadOnly(WM_COMMAND, id)) << id;
  }
  for (UINT message : {WM_FRAME_SEARCH, WM_FRAME_ITEMLINKMENU, WM_FRAME_DATACHANGED, WM_FRAME_UPDATECOMMANDS}) {
    EXPECT_FALSE(IsRefusedWhileReadOnly(message, 0)) << message;
  }
}

// Sends everything the gate lists to a read-only library and compares the whole database before
// and after, then repeats a few commands with the library writable to show that the gate alone
// held them back.
TEST_F(CommandsTest, WritingCommandsChangeNothingWhileReadOnly) {
  const std::int64_t a = AddItem(u"A", 7);
  const std::int64_t b = AddItem(u"B");
  // From here to the menu hook, each thing a command might wait for is supplied: a selection, a
  // category in the tree, a drop target, a Yes to questions and an image on the clipboard. Without
  // them a command could do nothing for lack of input and the test would pass for the wrong
  // reason.
  Select({a, b});
  SetTreeSelection(*tree, 7);
  SetDropNode(*pool, 7);
  boxes.answer = IDYES;
  QApplication::clipboard()->setImage(QImage(40, 30, QImage::Format_RGB32));
  plat::ModalHooks hooks;
  std::vector<UINT> menus;
  // Any popup menu that opens is noted and answered with a command id, so a menu that got past the
  // gate would show up in menus and also have its choice carried out.
  hooks.trackMenu = [&](QMenu*, const QPoint&) {
    menus.push_back(1);
    return UINT{40106};
  };
  plat::SetModalHooks(hooks);
  int undoBefore = 0;
  int redoBefore = 0;
  const char16_t** texts = nullptr;
  // Only the two counts are used; both text arrays go into the same variable, so its content means
  // nothing afterwards.
  history->GetState(&undoBefore, &texts, &redoBefore, &texts);
  ASSERT_GT(undoBefore, 0);  // an undo would change rows
  const std::string before = Dump();
  Cell(InfoIntOption::ReadOnly) = 1;

  // One string serves every gated frame message as its lParam. It stays owned here and is freed
  // once, after the loop has sent the last of them.
  BSTR page = plat::AllocBstr(u"Front");
  std::size_t refusedCommands = 0;
  for (const WriteGateRow& row : WriteGate()) {
    // Both ends of a row belong to it, so a row whose first and last are equal still sends one
    // message.
    for (UINT id = row.first; id <= row.last; ++id) {
      row.message == WM_COMMAND ? Command(id) : Message(id, 1, reinterpret_cast<LPARAM>(page));
      // Only commands are counted, because the expected number of message boxes below depends on
      // them; gated frame messages are refused without a box.
      if (row.message == WM_COMMAND) ++refusedCommands;
    }
  }
  SysFreeString(page);
  // A sort in category mode stays in memory; the account commands need a login.
  int index = -1;
  ASSERT_EQ(fields->GetIndexOfSortCommand(30507, &index), S_OK);
  Command(30507);
  // With no login set this is refused with the same text as the gated commands and opens no
  // dialog. It is the + 1 in the expected number of boxes.
  Command(ID_LIBRARY_USERS);

  EXPECT_EQ(Dump(), before);
  EXPECT_TRUE(dialogs.shown.empty());
  // Each refused command says so once, with how to log in; the frame messages
  // come from views that guard themselves and stay silent.
  EXPECT_EQ(boxes.texts, std::vector<std::u16string>(refusedCommands + 1, ResString(3054)));
  boxes.texts.clear();
  EXPECT_TRUE(menus.empty());
  EXPECT_EQ(CategorySaves(*tree), 0);
  // The sort did take effect in the category's information, while the save count above stayed 0:
  // read-only stops the write, not the change on screen.
  EXPECT_EQ(CategoryInfo(*tree).sort, index);
  int undoAfter = 0;
  int redoAfter = 0;
  history->GetState(&undoAfter, &texts, &redoAfter, &texts);
  EXPECT_EQ(undoAfter, undoBefore);
  EXPECT_EQ(redoAfter, redoBefore);

  // The same commands do their work once the library is writable.
  Cell(InfoIntOption::ReadOnly) = 0;
  // The same sort command now also saves the category, which takes the save count from 0 to 1.
  Command(30507);
  EXPECT_EQ(CategorySaves(*tree), 1);
  Command(30004);
  EXPECT_EQ(dialogs.shown, std::vector<UINT>{IDD_FLAG});
  // Both items are still selected and the scripted answer is still Yes, so the library ends up
  // empty.
  Command(ID_ITEM_DELETE);
  EXPECT_EQ(ItemCount(), 0);
}

// The counterpart of the refusal in the read-only test: once credentials are set, the same command
// opens its dialog and shows no box. LoginUser answers the part before the tab, so "admin\tsecret"
// gives "admin".
TEST_F(CommandsTest, UserAccountsDialogOpensWithALogin) {
  SetBufferText(info, InfoBufferOption::LoginCredentials, u"admin\tsecret");
  Command(ID_LIBRARY_USERS);
  EXPECT_EQ(dialogs.shown, std::vector<UINT>{IDD_USERADMIN});
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(commands->LoginUser(), u"admin");
  SetBufferText(info, InfoBufferOption::LoginCredentials, u"");
  EXPECT_EQ(commands->LoginUser(), u"");
}

TEST_F(CommandsTest, NewItemFollowsTheOrganizeMode) {
  // Positions matter here, since the cases select tags by index: 0 is "(all)", 4 is "Drama" and 9
  // is "Comedy".
  SetTags(*tags, {u"(all)", u"t1", u"t2", u"t3", u"Drama", u"t5", u"t6", u"t7", u"t8", u"Comedy"}, {});
  // One view state and what a new item made in it must look like. A subId above 0 is compared
  // exactly, while -1 accepts any value of 0 or less; subId and tag are not looked at when
  // inserted is false.
  struct Case {
    int mode;
    int node;
    std::vector<int> tags;
    bool inserted;
    int subId;
    const char16_t* tag;
  };
  // In mode 2 the selected tags go to the item, joined by a line break: {4, 9} gives
  // "Drama\r\nComedy". Selecting only "(all)" still inserts, with no tag, but selecting nothing
  // inserts nothing.
  const Case cases[] = {
      {0, NODE_LIBRARY, {}, false, 0, u""},     {0, NODE_UNFILED, {}, true, -1, u""},
      {0, 0, {}, true, -1, u""},  // the root: unfiled, and the unfiled items show
      {0, 7, {}, true, 7, u""},                 {2, 0, {4, 9}, true, -1, u"Drama\r\nComedy"},
      {2, 0, {0}, true, -1, u""},               {2, 0, {}, false, 0, u""},
      {1, NODE_STATUS_ROOT, {}, false, 0, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode * 1000 + static_cast<int>(c.tags.size()));
    Cell(InfoIntOption::OrganizeMode) = c.mode;
    // Every successful insert leaves DetailMode at 1, so it has to go back to 0 or the next case
    // would start in edit mode and prove nothing.
    Cell(InfoIntOption::DetailMode) = 0;
    SetTreeSelection(*tree, c.node);
    SetTags(*tags, {u"(all)", u"t1", u"t2", u"t3", u"Drama", u"t5", u"t6", u"t7", u"t8", u"Comedy"}, c.tags);
    const int count = ItemCount();
    // The pool keeps adding to its record, so it is emptied before each command to make the counts
    // below belong to this case alone.
    PoolSent(*pool).clear();
    Command(ID_ITEM_NEW);
    EXPECT_EQ(ItemCount(), count + (c.inserted ? 1 : 0));
    const auto changed = SentOf(CTLKIND_LIST, UWM_LIST_ITEMSCHANGED);
    if (!c.inserted) {
      EXPECT_TRUE(changed.empty());
      EXPECT_EQ(Cell(InfoIntOption::DetailMode), 0);
      continue;
    }
    ASSERT_EQ(changed.size(), 1u);
    // A new item is announced with wParam 1, a duplicate with 0, as the next test checks.
    EXPECT_EQ(changed[0].wParam, 1u);
    const auto reselected = SentOf(CTLKIND_TREE, UWM_TREE_SELECTNODE);
    if (c.mode == 0 && c.node == 0) {
      ASSERT_EQ(reselected.size(), 1u);
      EXPECT_EQ(static_cast<int>(reselected[0].wParam), NODE_UNFILED);
    } else {
      EXPECT_TRUE(reselected.empty());
    }
    EXPECT_EQ(Cell(InfoIntOption::DetailMode), 1);  // the new item opens for editing
    // The newest item.
    std::int64_t id = 0;
    // There is no break on purpose of the result: the last hit wins, which is the highest id. Gaps
    // are skipped, but an id of 100 or more would not be found.
    for (std::int64_t probe = 1; probe < 100; ++probe) {
      if (ReadItem(worker, probe)) id = probe;
    }
    const auto item = ReadItem(worker, id);
    EXPECT_EQ(Text(item.get(), KFIELD_TITLE), u"New item");
    // No placeholder word is stored as data.
    for (const FieldId field : {KFIELD_MEDIA, KFIELD_PUBLISHER, KFIELD_DESCRIPTION}) {
      const char16_t* text = nullptr;
      // Read without Text, which would turn a stored empty string and an absent value into the
      // same answer.
      EXPECT_TRUE(FAILED(item->GetString(field, &text)) || !text) << std::hex << field;
    }
    EXPECT_EQ(Text(item.get(), KFIELD_NUMMEDIA), u"1");
    if (c.subId > 0) {
      EXPECT_EQ(SubId(item.get()), c.subId);
    } else {
      EXPECT_LE(SubId(item.get()), 0);
    }
    EXPECT_EQ(Text(item.get(), KFIELD_TAG), c.tag);
  }
  // Already editing (detail or gallery): the new item's page stays in edit mode.
  for (const int mode : {1, 3}) {
    // Mode 0 on the unfiled node is one of the cases above that insert, so only the starting
    // DetailMode varies here.
    Cell(InfoIntOption::OrganizeMode) = 0;
    SetTreeSelection(*tree, NODE_UNFILED);
    Cell(InfoIntOption::DetailMode) = mode;
    PoolSent(*pool).clear();
    Command(ID_ITEM_NEW);
    EXPECT_EQ(Cell(InfoIntOption::DetailMode), mode);
    EXPECT_EQ(SentOf(CTLKIND_HTML, UWM_HTML_SETVIEWMODE).size(), 1u);
  }
}

// The order of the selection decides the order of the copies, and an id with no row behind it is
// passed over without stopping the rest.
TEST_F(CommandsTest, DuplicateAsksAndSkipsAVanishedItem) {
  const std::int64_t a = AddItem(u"A", 7);
  const std::int64_t b = AddItem(u"B");
  // No item has id 99999. The question still counts it and says 3, as it goes by the selection,
  // yet only two copies are made: 2 items become 4.
  Select({a, 99999, b});
  boxes.answer = IDNO;
  Command(ID_ITEM_DUPLICATE);
  EXPECT_EQ(ItemCount(), 2);
  std::u16string question;
  plat::Format(question, ResString(3002), 3);
  EXPECT_EQ(boxes.texts, std::vector<std::u16string>{question});

  boxes.answer = IDYES;
  Command(ID_ITEM_DUPLICATE);
  EXPECT_EQ(ItemCount(), 4);
  // The copies take the next ids in selection order, so the one right after b is the copy of A,
  // with its title and its category 7.
  const auto copy = ReadItem(worker, b + 1);
  EXPECT_EQ(Text(copy.get(), KFIELD_TITLE), u"A");
  EXPECT_EQ(SubId(copy.get()), 7);
  ASSERT_FALSE(SentOf(CTLKIND_LIST, UWM_LIST_ITEMSCHANGED).empty());
  EXPECT_EQ(SentOf(CTLKIND_LIST, UWM_LIST_ITEMSCHANGED).back().wParam, 0u);
}

TEST_F(CommandsTest, UndoMenusListTheNewestStepOnTopAndUndoSeveralSteps) {
  for (const char16_t* title : {u"A", u"B", u"C"}) AddItem(title);
  commands->RebuildUndoMenus();
  const QList<QAction*> undo = commands->UndoMenu()->actions();
  ASSERT_EQ(undo.size(), 3);
  // The entries carry ids 3, 2, 1 from top to bottom, one for each insert.
  EXPECT_EQ(plat::CommandId(undo.front()), 3);
  EXPECT_EQ(plat::CommandId(undo.back()), 1);
  EXPECT_EQ(plat::MenuData(commands->UndoMenu()), 2u);
  EXPECT_TRUE(commands->IsEnabled(ID_EDIT_UNDO));
  EXPECT_FALSE(commands->IsEnabled(ID_EDIT_REDO));

  plat::ModalHooks hooks;
  QMenu* shown = nullptr;
  hooks.trackMenu = [&](QMenu* menu, const QPoint&) {
    shown = menu;
    // Picks the middle entry. That takes back C and then B, leaving one item, one undo entry and
    // two redo entries.
    return UINT{2};
  };
  plat::SetModalHooks(hooks);
  NMTOOLBAR notify{{nullptr, 0xEB02, TBN_DROPDOWN}, ID_EDIT_UNDO, {0, 0, 20, 20}};
  // For Undo the dispatcher shows the menu and runs the choice itself, so it returns null. For the
  // import button below it returns the menu instead and shows nothing.
  EXPECT_EQ(commands->OnDropDown(notify), nullptr);
  EXPECT_EQ(shown, commands->UndoMenu());
  EXPECT_EQ(ItemCount(), 1);
  EXPECT_EQ(commands->UndoMenu()->actions().size(), 1);
  EXPECT_EQ(commands->RedoMenu()->actions().size(), 2);
  EXPECT_TRUE(commands->IsEnabled(ID_EDIT_REDO));

  Command(ID_EDIT_REDO);
  EXPECT_EQ(ItemCount(), 2);
  // Counted from the start of the test, so this covers the two-step undo and the redo together.
  EXPECT_EQ(SentOf(CTLKIND_HTML, UWM_HTML_REFRESH).size(), 2u);

  // The library's drop-down menus come from the menu bar and are kept.
  NMTOOLBAR import{{nullptr, 0xEB01, TBN_DROPDOWN}, ID_PANE_IMPORT, {0, 0, 20, 20}};
  QMenu* menu = commands->OnDropDown(import);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(plat::CommandId(menu->actions()[0]), ID_PANE_IMPORT);
  EXPECT_EQ(plat::CommandId(menu->actions()[1]), ID_PANE_COMPACT);
  EXPECT_EQ(commands->OnDropDown(import), menu);
}

// The server library's store records no undo steps: Undo and Redo are
// greyed and say why, on the toolbar and in the menu. With steps to undo (a
// library file's store records them) Undo is back with its own tooltip.
TEST_F(CommandsTest, WithoutUndoStepsUndoAndRedoAreGreyedAndSayWhy) {
  const QString why = QString::fromStdU16String(ResString(3110));
  // Makes sure the text was really loaded; otherwise the tooltip comparisons below could match on
  // an empty string.
  ASSERT_TRUE(why.contains(QStringLiteral("no undo history")));
  QWidget toolbar;
  QMenu menu;
  std::vector<QAction*> buttons, entries;
  for (UINT id : {ID_EDIT_UNDO, ID_EDIT_REDO}) {
    auto* button = new QAction(QStringLiteral("Step"), &toolbar);
    button->setToolTip(QStringLiteral("Step"));
    // The command id is what links an action to its command state; the label "Step" plays no part.
    plat::SetCommandId(button, static_cast<WORD>(id));
    toolbar.addAction(button);
    buttons.push_back(button);
    QAction* entry = menu.addAction(QStringLiteral("&Step"));
    plat::SetCommandId(entry, static_cast<WORD>(id));
    entries.push_back(entry);
  }
  // Toolbar actions are registered once and then follow every rebuild. A menu gets its states only
  // when it opens, which is why OnInitMenuPopup is called again after the insert below.
  commands->AddStateActions(&toolbar);
  commands->RebuildUndoMenus();
  commands->OnInitMenuPopup(&menu);
  // Qt menus do not show tooltips unless told to, so without this the reason would be set but
  // never seen.
  EXPECT_TRUE(menu.toolTipsVisible());
  for (QAction* action : {buttons[0], buttons[1], entries[0], entries[1]}) {
    EXPECT_FALSE(action->isEnabled());
    EXPECT_EQ(action->toolTip(), why);
  }

  AddItem(u"A");
  commands->RebuildUndoMenus();
  commands->OnInitMenuPopup(&menu);
  EXPECT_TRUE(buttons[0]->isEnabled());
  EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("Step"));
  EXPECT_TRUE(entries[0]->isEnabled());
  // One insert gives a step to undo but none to redo, so Redo keeps the explanation while Undo has
  // its own tooltip back.
  EXPECT_EQ(buttons[1]->toolTip(), why);
}

TEST_F(CommandsTest, SortChoiceGoesWhereTheViewKeepsIt) {
  int index = -1;
  ASSERT_EQ(fields->GetIndexOfSortCommand(30507, &index), S_OK);
  struct Case {
    int mode;
    int node;
    InfoIntOption cell;  // ReadOnly: the category's own sort column
  };
  const Case cases[] = {{2, 0, InfoIntOption::TagModeSort},
                        {1, NODE_STATUS_ROOT, InfoIntOption::StatusModeSort},
                        {0, NODE_FAVORITES, InfoIntOption::QuickviewSort},
                        {0, NODE_HOLDING, InfoIntOption::QuickviewSort},
                        {0, 7, InfoIntOption::ReadOnly}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    // Two cases in a row write QuickviewSort. Without the reset the second would find the index
    // left by the first and pass even if its command did nothing.
    for (InfoIntOption cell : {InfoIntOption::TagModeSort, InfoIntOption::StatusModeSort, InfoIntOption::QuickviewSort}) {
      Cell(cell) = -1;
    }
    CategoryInfo(*tree).sort = -1;
    Cell(InfoIntOption::OrganizeMode) = c.mode;
    SetTreeSelection(*tree, c.node);
    // The save count runs on through all cases, so each compares with the value just before its
    // own command.
    const int saves = CategorySaves(*tree);
    PoolSent(*pool).clear();
    Command(30507);
    if (c.cell == InfoIntOption::ReadOnly) {
      EXPECT_EQ(CategoryInfo(*tree).sort, index);
      EXPECT_EQ(CategorySaves(*tree), saves + 1);
    } else {
      EXPECT_EQ(Cell(c.cell), index);
      EXPECT_EQ(CategoryInfo(*tree).sort, -1);
      EXPECT_EQ(CategorySaves(*tree), saves);
    }
    // Wherever the choice is kept, the list and the bottom pane are each told once.
    EXPECT_EQ(SentOf(CTLKIND_LIST, UWM_LIST_UPDATECOLUMNS).size(), 1u);
    EXPECT_EQ(SentOf(CTLKIND_BOTTOMPANE, UWM_PANE_REFRESH).size(), 1u);
  }
}

TEST_F(CommandsTest, BackAndForwardKeysStepOnlyWithinTheHistory) {
  commands->LoadAccelerators();
  frame->resize(300, 200);
  frame->show();
  QApplication::setActiveWindow(frame.get());
  // Qt runs window shortcuts only in the active window, so the key presses below would be lost
  // without this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  // Three entries, mode and id paired by position: (0, 7), (2, 4) and (1, NODE_STATUS_ROOT),
  // starting on the first.
  SetHistory(*nav, {0, 2, 1}, {7, 4, NODE_STATUS_ROOT}, 0);

  // Back on the first entry: the command does arrive, but the position stays 0 and no view is told
  // anything.
  QTest::keyClick(frame.get(), Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(NavPosition(*nav), 0);
  EXPECT_TRUE(SentOf(CTLKIND_LOCATIONBAND, UWM_LOCATION_SUPPRESSHISTORY).empty());
  EXPECT_EQ(frame->commandsSeen, std::vector<UINT>{ID_NAVIGATE_BACK});

  QTest::keyClick(frame.get(), Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(NavPosition(*nav), 1);
  // Stepping to an entry of another mode sends that mode's own command through the frame window,
  // then selects the entry, here tag 4.
  EXPECT_EQ(frame->commandsSeen, (std::vector<UINT>{ID_NAVIGATE_BACK, ID_NAVIGATE_FORWARD, ID_ORGANIZE_TAG}));
  const auto tagSelect = SentOf(CTLKIND_TAG, UWM_TAG_SELECT);
  ASSERT_EQ(tagSelect.size(), 1u);
  EXPECT_EQ(tagSelect[0].wParam, 4u);
  const auto suppress = SentOf(CTLKIND_LOCATIONBAND, UWM_LOCATION_SUPPRESSHISTORY);
  // A step is wrapped in a pair of messages, 1 before and 0 after. The count therefore grows by
  // two for each step really taken.
  ASSERT_EQ(suppress.size(), 2u);
  EXPECT_EQ(suppress[0].wParam, 1u);
  EXPECT_EQ(suppress[1].wParam, 0u);

  // The first press reaches the last entry and the second has nowhere to go, so the position stops
  // at 2 and only one more pair is added, 2 + 2 = 4.
  QTest::keyClick(frame.get(), Qt::Key_Right, Qt::AltModifier);
  QTest::keyClick(frame.get(), Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(NavPosition(*nav), 2);
  EXPECT_EQ(SentOf(CTLKIND_LOCATIONBAND, UWM_LOCATION_SUPPRESSHISTORY).size(), 4u);
  const auto treeSelect = SentOf(CTLKIND_TREE, UWM_TREE_SELECTNODE);
  ASSERT_EQ(treeSelect.size(), 1u);
  // Going through 32 unsigned bits keeps a negative id from being sign-extended when it is widened
  // to a 64-bit WPARAM.
  EXPECT_EQ(treeSelect[0].wParam, static_cast<WPARAM>(static_cast<std::uint32_t>(NODE_STATUS_ROOT)));
  frame->hide();
}

// Each of the window's shortcut keys pressed where the keyboard is: the keys
// a text field edits with stay in the field (Ctrl+A selects its text, not
// every item), the others run their command from a field as from anywhere;
// outside a text field every key runs its command.
TEST_F(CommandsTest, TextFieldsKeepTheirEditingKeysFromTheShortcuts) {
  const struct {
    QKeySequence key;
    bool fieldKeeps;
  } kKeys[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_A), true},    {QKeySequence(Qt::CTRL | Qt::Key_Z), true},
      {QKeySequence(Qt::CTRL | Qt::Key_Y), true},    {QKeySequence(Qt::CTRL | Qt::Key_N), false},
      {QKeySequence(Qt::CTRL | Qt::Key_F), false},   {QKeySequence(Qt::Key_F3), false},
      {QKeySequence(Qt::Key_F1), false},             {QKeySequence(Qt::Key_F2), false},
      {QKeySequence(Qt::CTRL | Qt::Key_E), false},   {QKeySequence(Qt::CTRL | Qt::Key_D), false},
      {QKeySequence(Qt::CTRL | Qt::Key_O), false},   {QKeySequence(Qt::CTRL | Qt::Key_P), false},
      {QKeySequence(Qt::ALT | Qt::Key_Left), false}, {QKeySequence(Qt::ALT | Qt::Key_Right), false},
      {QKeySequence(Qt::Key_F11), false},
  };
  commands->LoadAccelerators();
  new CFieldKeyGuard(frame.get());
  CFrameCommands* owner = std::exchange(frame->commands, nullptr);  // commands are seen, not run
  std::vector<QKeySequence> ran;
  for (QAction* action : frame->actions()) {
    // Every shortcut on the window needs a row in kKeys, so a new accelerator fails here until
    // someone decides whether text fields keep it. The reverse is caught in the loop below: a row
    // without an action runs nothing where one run is expected.
    EXPECT_TRUE(std::ranges::any_of(kKeys, [&](const auto& c) { return c.key == action->shortcut(); }))
        << "a window key without a case here: " << action->shortcut().toString().toStdString();
    QObject::connect(action, &QAction::triggered, [&ran, action] { ran.push_back(action->shortcut()); });
  }
  auto* line = new QLineEdit(frame.get());
  auto* password = new QLineEdit(frame.get());
  password->setEchoMode(QLineEdit::Password);
  auto* notes = new QPlainTextEdit(frame.get());
  auto* reader = new QTextBrowser(frame.get());
  auto* rows = new QListWidget(frame.get());
  frame->resize(400, 300);
  frame->show();
  QApplication::setActiveWindow(frame.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));

  const struct {
    QWidget* widget;
    // The text browser counts as no text field, although it shows text: it is not for typing, so
    // Ctrl+A there runs the window's command.
    bool textField;
  } kWidgets[] = {{line, true}, {password, true}, {notes, true}, {reader, false}, {rows, false}};
  for (const auto& w : kWidgets) {
    w.widget->setFocus();
    for (const auto& c : kKeys) {
      ran.clear();
      QTest::keySequence(w.widget, c.key);
      // Ctrl+Z in the line edit is kept by the field and runs nothing; Ctrl+N in the same field,
      // or Ctrl+Z in the list, runs its command exactly once.
      const bool wanted = !(w.textField && c.fieldKeeps);
      EXPECT_EQ(ran.size(), wanted ? 1u : 0u)
          << w.widget->metaObject()->className() << " " << c.key.toString().toStdString();
    }
  }

  // What the kept keys do: the field's own editing.
  line->setText(QStringLiteral("Scratch A"));
  line->setFocus();
  // Starts without a selection, so the selected text can only come from Ctrl+A.
  line->deselect();
  QTest::keySequence(line, QKeySequence(Qt::CTRL | Qt::Key_A));
  EXPECT_EQ(line->selectedText(), QStringLiteral("Scratch A"));
  // Clearing also empties the editor's undo history, and letters typed in one go form a single
  // step, so one Ctrl+Z takes back the whole word.
  notes->clear();
  notes->setFocus();
  QTest::keyClicks(notes, QStringLiteral("typed"));
  QTest::keySequence(notes, QKeySequence(Qt::CTRL | Qt::Key_Z));
  EXPECT_EQ(notes->toPlainText(), QString());
  // The frame belongs to the fixture and lives on after this body, so it gets its dispatcher back.
  frame->commands = owner;
  frame->hide();
}

TEST_F(CommandsTest, ViewCommandsSetTheViewTypeAndItsMark) {
  Command(ID_VIEW_DETAILS);
  EXPECT_EQ(Cell(InfoIntOption::ViewType), 4);
  for (UINT id : {ID_VIEW_THUMBNAILS, ID_VIEW_LIST, ID_VIEW_MEDIUMTHUMBNAILS, ID_VIEW_SHELF}) {
    EXPECT_FALSE(commands->IsChecked(id)) << id;
  }
  EXPECT_TRUE(commands->IsChecked(ID_VIEW_DETAILS));
  ASSERT_EQ(SentOf(CTLKIND_LIST, UWM_LIST_SETVIEWMODE).size(), 1u);
  // The list gets its own number for the view: ViewType is 4 for details, but the message carries
  // 0.
  EXPECT_EQ(SentOf(CTLKIND_LIST, UWM_LIST_SETVIEWMODE)[0].wParam, 0u);

  Cell(InfoIntOption::ShowItemsInSub) = 1;
  Command(ID_VIEW_SUBCATEGORYITEMS);
  EXPECT_EQ(Cell(InfoIntOption::ShowItemsInSub), 0);
  EXPECT_FALSE(commands->IsChecked(ID_VIEW_SUBCATEGORYITEMS));
  Command(ID_VIEW_SUBCATEGORYITEMS);
  EXPECT_EQ(Cell(InfoIntOption::ShowItemsInSub), 1);
  EXPECT_TRUE(commands->IsChecked(ID_VIEW_SUBCATEGORYITEMS));
  // The option is flipped twice, 1 to 0 and back to 1, and the list reloads each time.
  EXPECT_EQ(SentOf(CTLKIND_LIST, UWM_LIST_RELOAD).size(), 2u);

  // Menus show the states when they open; the category-icon placeholder grows its icons.
  QMenu menu;
  plat::SetCommandId(menu.addAction(QStringLiteral("Details")), static_cast<WORD>(ID_VIEW_DETAILS));
  QMenu icons;
  plat::SetCommandId(icons.addAction(QStringLiteral(" ")), static_cast<WORD>(ID_CATEGORY_ICON_PLACEHOLDER));
  commands->OnInitMenuPopup(&menu);
  commands->OnInitMenuPopup(&icons);
  EXPECT_TRUE(menu.actions()[0]->isChecked());
  // The placeholder stays as entry 0 and 13 icons follow it, so entry 13 has the id
  // ID_CATEGORY_ICON_FIRST + 12.
  ASSERT_EQ(icons.actions().size(), 14);
  EXPECT_EQ(plat::CommandId(icons.actions()[1]), ID_CATEGORY_ICON_FIRST);
  EXPECT_EQ(plat::CommandId(icons.actions()[13]), ID_CATEGORY_ICON_FIRST + 12);
}

TEST_F(CommandsTest, CommandStatesFollowReadOnlyTheSelectionAndTheNode) {
  // itemCommands needs a writable library and a selection together, while purchase follows the
  // node and stays on even when read-only.
  struct Case {
    int readOnly;
    bool selection;
    int node;
    bool itemCommands;
    bool purchase;
  };
  const Case cases[] = {{0, true, 7, true, false},
                        {1, true, 7, false, false},
                        {0, false, 7, false, false},
                        {0, true, NODE_HOLDING, true, true},
                        {1, true, NODE_HOLDING, false, true}};
  const std::int64_t a = AddItem(u"A");
  for (const Case& c : cases) {
    Cell(InfoIntOption::ReadOnly) = c.readOnly;
    Select(c.selection ? std::vector<std::int64_t>{a} : std::vector<std::int64_t>{});
    SetTreeSelection(*tree, c.node);
    // States are worked out when this message arrives, so without it the checks would see those of
    // the previous case.
    Message(WM_FRAME_UPDATECOMMANDS);
    for (UINT id : {ID_ITEM_EDIT, ID_ITEM_DELETE, ID_ITEM_DUPLICATE, ID_ITEM_MOVE, ID_PANE_COMPACT}) {
      EXPECT_EQ(commands->IsEnabled(id), c.itemCommands) << id << " case " << c.readOnly << c.selection << c.node;
    }
    EXPECT_EQ(commands->IsEnabled(ID_PURCHASE), c.purchase);
    // Deleting a category depends on the node and on write access, not on whether items are
    // selected.
    EXPECT_EQ(commands->IsEnabled(ID_CATEGORY_DELETE), c.readOnly == 0 && c.node == 7);
    EXPECT_EQ(commands->IsEnabled(ID_ITEM_NEW), c.node == 7) << "filed in the category (read-only: to say why not)";
  }
}

// Dropping on the unfiled node changes nothing and tells no view. Dropping on category 7 moves
// both real items, including B out of category 3, and the unknown id between them does not stop
// the move.
TEST_F(CommandsTest, DropOnACategoryMovesTheSelectedItems) {
  const std::int64_t a = AddItem(u"A");
  const std::int64_t b = AddItem(u"B", 3);
  Select({a, 99999, b});
  SetDropNode(*pool, NODE_UNFILED);
  const std::string before = Dump();
  Message(WM_FRAME_DROPONCATEGORY);
  EXPECT_EQ(Dump(), before);
  EXPECT_TRUE(SentOf(CTLKIND_LIST, UWM_LIST_ITEMSCHANGED).empty());

  SetDropNode(*pool, 7);
  Message(WM_FRAME_DROPONCATEGORY);
  EXPECT_EQ(SubId(ReadItem(worker, a).get()), 7);
  EXPECT_EQ(SubId(ReadItem(worker, b).get()), 7);
  // One notice covers the whole drop, not one per item.
  EXPECT_EQ(SentOf(CTLKIND_LIST, UWM_LIST_ITEMSCHANGED).size(), 1u);
  // The menu is up to date without a call to RebuildUndoMenus here, and the two moved items share
  // a single undo step.
  EXPECT_EQ(commands->UndoMenu()->actions().size(), 3);  // two inserts and the move
}

TEST_F(CommandsTest, SearchAndDataChangedMessages) {
  QLineEdit edit;
  commands->SetSearchEdit(&edit);
  // With an empty box and no search under way there is nothing to end, so no view hears of it.
  Message(WM_FRAME_SEARCH);
  EXPECT_TRUE(PoolSent(*pool).empty());
  edit.setText(QStringLiteral("blue moon"));
  Message(WM_FRAME_SEARCH);
  EXPECT_EQ(SentOf(CTLKIND_LIST, UWM_LIST_SEARCH).size(), 1u);
  // Clearing the box ends the search: the list shows the node's view again.
  EXPECT_TRUE(SentOf(CTLKIND_LIST, UWM_LIST_RELOAD).empty());
  // Spaces alone count as an empty box, so this ends the search rather than starting one for
  // blanks.
  edit.setText(QStringLiteral("  "));
  Message(WM_FRAME_SEARCH);
  EXPECT_EQ(SentOf(CTLKIND_LIST, UWM_LIST_SEARCH).size(), 1u);
  EXPECT_EQ(SentOf(CTLKIND_LIST, UWM_LIST_RELOAD).size(), 1u);
  Message(WM_FRAME_SEARCH);
  EXPECT_EQ(SentOf(CTLKIND_LIST, UWM_LIST_RELOAD).size(), 1u);  // once

  const std::int64_t a = AddItem(u"A");
  Select({a});
  // With this setting each data-changed message flips DetailMode, 0 to 1 and then back to 0; with
  // the setting at 0, further down, the mode stays as it is.
  Cell(InfoIntOption::DoubleClickBehavior) = 1;
  Message(WM_FRAME_DATACHANGED);
  EXPECT_EQ(Cell(InfoIntOption::DetailMode), 1);
  Message(WM_FRAME_DATACHANGED);
  EXPECT_EQ(Cell(InfoIntOption::DetailMode), 0);
  const auto select = SentOf(CTLKIND_LIST, UWM_LIST_SELECTITEMS);
  ASSERT_EQ(select.size(), 2u);
  EXPECT_EQ(select[0].wParam, 1u);
  Cell(InfoIntOption::OrganizeMode) = 2;
  Cell(InfoIntOption::DoubleClickBehavior) = 0;
  Message(WM_FRAME_DATACHANGED);
  EXPECT_EQ(Cell(InfoIntOption::DetailMode), 0);
  // Counted over the whole test: only the message sent in mode 2 made the tag view reload.
  EXPECT_EQ(SentOf(CTLKIND_TAG, UWM_TAG_RELOAD).size(), 1u);
}

}  // namespace
}  // namespace kestrunefrm::test
