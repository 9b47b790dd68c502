// The item list over the real item-list controller on a temp SQLite
// library: load cycles, selection publishing, the modes and their views.
// The pool and the frame are recorders, published once for the program.
#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QWidgetAction>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "KestruneStoreClient.h"
#include "QuorPublished.h"
#include "shell/ComponentState.h"
#include "shell/CtlList.h"
#include "IKestruneDataLayer.h"
#include "IFramePainter.h"
#include "IKestruneDataWorker.h"
#include "IKestruneRecordHelper.h"
#include "IKestruneFrame.h"
#include "IKestruneSQL.h"
#include "IKestruneTagController.h"
#include "IKestruneTreeController.h"
#include "shell/ListColumns.h"
#include "shell/CtlDrag.h"
#include "shell/ListGridView.h"
#include "shell/ListQuickEdit.h"
#include "shell/ListTooltip.h"
#include "QuorPtr.h"
#include "shell/TreeIconSet.h"
#include "platform/diag.h"
#include "platform/ui/commands.h"
#include "platform/ui/modal.h"
#include "KestruneSP/tests/theme_fixture.h"

namespace kestruneui {
namespace {

// One message as a recorder saw it. lParam is not kept, so tests can compare ids, messages and
// wParam but not what a pointer argument led to.
struct Sent {
  UINT id;  // control id, 0 for the frame
  UINT message;
  WPARAM wParam;
  friend bool operator==(const Sent&, const Sent&) = default;
};
// The pool and the frame window append to this one log, so it also keeps the order between them.
// Tests clear it right before the action they measure; otherwise messages from set-up or from an
// earlier step would be counted.
std::vector<Sent> sent;

// Stands in for the control pool. It lives inside World, so AddRef and Release return a constant
// and Release deletes nothing; the object must stay published no longer than World exists.
class RecordingPool final : public IKestruneCtlPool {
public:
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT CreateControl(HWND, CtlKind, UINT) override { return E_NOTIMPL; }
  HRESULT AttachControl(HWND, CtlKind, UINT, int) override { return E_NOTIMPL; }
  HRESULT GetControlWindow(CtlKind, UINT, HWND*) override { return E_FAIL; }
  // The message is logged and reported as delivered, but no control receives it. A test that
  // expects the tag tree or the page to be told therefore looks in the log, not at a window.
  HRESULT SendControlMessage(CtlKind, UINT id, UINT msg, WPARAM wParam, LPARAM) override {
    sent.push_back({id, msg, wParam});
    return S_OK;
  }
  HRESULT BroadcastMessage(UINT, WPARAM, LPARAM) override { return S_OK; }
  HRESULT Lock() override { return S_OK; }
  HRESULT Unlock() override { return S_OK; }
};

// Logs each message that reaches it under id 0 and claims it as handled with result 0, so a
// command such as delete or sort has no effect here. Tests that need the effect change the options
// or the library themselves.
class FrameWindow final : public plat::MessageWindow<QWidget> {
public:
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
    sent.push_back({0, message, wParam});
    result = 0;
    return true;
  }
};

// A frame reduced to its window handle. Like the pool it is not reference counted, and the calls
// the list tests do not need answer E_NOTIMPL.
class Frame final : public IKestruneFrame {
public:
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Create(const char16_t*, int) override { return E_NOTIMPL; }
  HRESULT GetWindowHandle(HWND* window) override {
    *window = this->window;
    return S_OK;
  }
  HRESULT GetClientPlacement(RECT*, WINDOWPLACEMENT*) override { return E_NOTIMPL; }
  HRESULT Initialize() override { return E_NOTIMPL; }
  HRESULT GetLoopHook(int, void**) override { return E_NOTIMPL; }
  // Set anew by each test's constructor, because the window belongs to the fixture while this
  // frame stays published for the whole suite.
  QWidget* window = nullptr;
};

// The library, the real controllers and the recorders, published once.
struct World {
  // Members are destroyed in reverse order, so this folder, which holds the library file, outlives
  // everything declared after it. For the same reason the theme object goes before the folder its
  // package was written to.
  QTemporaryDir home;
  RecordingPool pool;
  Frame frame;
  quor::RootPtr<IKestruneInfo> info;
  quor::RootPtr<IKestruneDataLayer> layer;
  quor::RootPtr<IKestruneSQL> builder;
  quor::RootPtr<IKestruneTreeController> tree;
  quor::RootPtr<IKestruneTagController> tags;
  quor::RootPtr<IKestruneItemListController> items;
  // Borrowed from the data layer: it must go back through ReleaseDataWorker before the layer is
  // closed, which the tear-down does.
  IKestruneDataWorker* writer = nullptr;
  sptest::PackageFolder themes;
  std::unique_ptr<CQuorObject<kestrunesp::CKestruneTheme>> theme;
  quor::RootPtr<IFramePainter> frames;
};
World* world = nullptr;

// Returns the settings object's own cell by reference, so a test can assign an option or read back
// what the list stored there. The cells outlive a test: the fixture resets the organize mode, the
// view type and the read-only flag, and a test that changes other options sets what it needs or
// puts them back.
int& IntOption(InfoIntOption id) {
  int* cell = nullptr;
  world->info->GetIntPtr(id, &cell);
  return *cell;
}

class ListTest : public ::testing::Test {
protected:
  // The order matters here. The environment is redirected before the settings object is created,
  // and the settings, the open library and the SQL builder are published before the controllers
  // are created, so that a controller looking one of them up by name can find it.
  static void SetUpTestSuite() {
    world = new World;
    const QByteArray root = world->home.path().toUtf8();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) setenv(name, root, 1);
    QuorLoadResource(u"KestruneRes");
    TakeResourceInstance();
    world->info = quor::CreateObject<IKestruneInfo>(u"KestruneCfg", u"IKestruneInfo");
    quor::Publish<IKestruneInfo>(world->info.get());
    world->layer = quor::CreateObject<IKestruneDataLayer>(u"KestruneDL", u"IKestruneDataLayer");
    world->builder = quor::CreateObject<IKestruneSQL>(u"KestruneDL", u"IKestruneSQL");
    int result = -1;
    const std::u16string connection = u"N|" + (world->home.path() + "/library.kdb").toStdU16String();
    ASSERT_EQ(world->layer->Open(connection.c_str(), &result), S_OK);
    ASSERT_EQ(world->layer->AcquireDataWorker(&world->writer), S_OK);
    quor::Publish<IKestruneDataLayer>(world->layer.get());
    quor::Publish<IKestruneSQL>(world->builder.get());
    world->tree = quor::CreateObject<IKestruneTreeController>(u"KestruneUIC", u"IKestruneTreeController");
    world->tags = quor::CreateObject<IKestruneTagController>(u"KestruneUIC", u"IKestruneTagController");
    world->items = quor::CreateObject<IKestruneItemListController>(u"KestruneUIC", u"IKestruneItemListController");
    quor::Publish<IKestruneTreeController>(world->tree.get());
    quor::Publish<IKestruneTagController>(world->tags.get());
    quor::Publish<IKestruneItemListController>(world->items.get());
    quor::Publish<IKestruneCtlPool>(&world->pool);
    quor::Publish<IKestruneFrame>(&world->frame);
    // The package has to be on disk before LoadThemes runs, and SelectTheme names it by the same
    // file name.
    world->themes.Write("test.ktp", sptest::TestPackage());
    world->theme = std::make_unique<CQuorObject<kestrunesp::CKestruneTheme>>(world->themes.Path(""));
    ASSERT_EQ(world->theme->LoadThemes(), S_OK);
    ASSERT_EQ(world->theme->SelectTheme(u"test.ktp", 0), S_OK);
    quor::Publish<IKestruneTheme>(world->theme.get());
    HMODULE resources = nullptr;
    QuorGetResource(&resources);
    world->frames = quor::CreateObject<IFramePainter>(u"QuorRTG", u"IFramePainter");
    const FRAMEINFO stars{6, 0, 0, 0, 0, 3, 0};
    ASSERT_EQ(world->frames->LoadFromResource(u"Star16", resources, u"star16.png", &stars), S_OK);
    quor::Publish<IFramePainter>(world->frames.get());
  }
  static void TearDownTestSuite() {
    // The controller is reset while the library is still open; only then is the worker handed back
    // and the layer closed.
    world->items->Reset();
    world->layer->ReleaseDataWorker(&world->writer);
    world->layer->Close();
    // Each name published in the set-up is withdrawn before World is deleted. The pool and the
    // frame are plain members of it, so a reference left behind would point at freed memory.
    for (const char16_t* name : {u"IKestruneInfo", u"IKestruneDataLayer", u"IKestruneSQL", u"IKestruneTreeController",
                                 u"IKestruneTagController", u"IKestruneItemListController", u"IKestruneCtlPool",
                                 u"IKestruneFrame", u"IKestruneTheme", u"IFramePainter"})
      QuorRemoveReference(name);
    delete world;
  }

  // Builds a list on an empty library for each test. The frame window is set before the list
  // exists, so what the list sends to the frame while starting lands in this test's window. No
  // rows are loaded until a test sends a reload.
  ListTest() {
    sent.clear();
    world->frame.window = &frameWindow;
    IntOption(InfoIntOption::OrganizeMode) = 2;  // tag mode: all items of the library
    IntOption(InfoIntOption::ViewType) = 4;
    world->items->AttachLibrary();
    world->tags->Load();
    list = new CCtlList(&frameWindow);
    list->resize(1000, 600);
    frameWindow.resize(1000, 600);
    frameWindow.show();
    // Initialization is a message rather than part of the constructor. It is sent after the list
    // has its size and its parent is visible, so the view starts with real dimensions.
    SendMessageW(list, UWM_LIST_INIT, 0, 0);
  }
  // The hooks go first, because they hold references to locals of the test body that no longer
  // exist. The list is deleted before the controller is reset, and the test's items are removed
  // from the shared library so the next test starts empty.
  ~ListTest() override {
    plat::SetModalHooks({});
    SetCtlDragExec({});
    IntOption(InfoIntOption::ReadOnly) = 0;
    delete list;
    world->items->Reset();
    world->writer->RemoveRecords(RECORD_TYPE_ITEM, added.data(), static_cast<int>(added.size()));
  }

  // The fill callback runs after the title is set and before the insert, so it can add any field
  // or attachment to the stored item. The new id is read back from the inserted record and
  // remembered for the clean-up in the destructor.
  std::int64_t AddItem(const std::u16string& title, const std::function<void(IKestruneRecord*)>& fill = {}) {
    auto record = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
    record->SetType(RECORD_TYPE_ITEM);
    record->SetString(KFIELD_TITLE, title.c_str());
    if (fill) fill(record.get());
    IKestruneRecord* records[] = {record.get()};
    EXPECT_EQ(world->writer->InsertRecords(records, 1), S_OK);
    std::int64_t id = -1;
    record->GetInt64(KFIELD_ID, &id);
    added.push_back(id);
    return id;
  }
  // Sends a reload and waits for its completion.
  void LoadAndWait(WPARAM count = 0, const std::int64_t* ids = nullptr) {
    // Without this clear, a history message from an earlier load would satisfy the wait at once
    // and the test would look at old rows.
    sent.clear();
    SendMessageW(list, UWM_LIST_RELOAD, count, reinterpret_cast<LPARAM>(ids));
    // The history message to the frame is taken as the end of a load. A timeout after ten seconds
    // fails the test but leaves only this helper, so the calling test carries on with its next
    // line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sent.empty() && Count(0, WM_FRAME_HISTORYCHANGED) > 0; }, 10000));
  }
  int Count(UINT id, UINT message) const {
    return static_cast<int>(std::count_if(sent.begin(), sent.end(),
                                          [&](const Sent& s) { return s.id == id && s.message == message; }));
  }
  // Copies the ids out of the controller's array, so the result stays valid after the selection
  // changes again. The order is the controller's, which some tests compare.
  std::vector<std::int64_t> ControllerSelection() {
    const std::int64_t* ids = nullptr;
    int count = 0;
    world->items->GetSelection(1, &ids, &count);
    return count > 0 ? std::vector<std::int64_t>(ids, ids + count) : std::vector<std::int64_t>{};
  }
  QString Text(int row, int column = 0) { return list->Model().index(row, column).data().toString(); }
  // Finds the bar by the type of the widget embedded in the menu, and gives null for a menu
  // without one. Tests use this to tell the item menu from the flag menu.
  static CQuickEditBar* QuickEditBar(QMenu* menu) {
    for (QAction* action : menu->actions())
      if (auto* widget = qobject_cast<QWidgetAction*>(action))
        if (auto* bar = dynamic_cast<CQuickEditBar*>(widget->defaultWidget())) return bar;
    return nullptr;
  }
  // The stored copy of an item, attachments included.
  quor::RootPtr<IKestruneRecord> Stored(std::int64_t id) {
    // Reads through a worker leased for this call instead of the suite's writer, so the result is
    // what the library holds and not what the list has in memory.
    const kestrune::WorkerLease worker(world->layer.get());
    auto copy = kestrune::ReadItem(worker.get(), id);
    EXPECT_TRUE(copy);
    return copy;
  }
  // The image has the viewport's size and origin, so a rectangle from visualRect can be used
  // directly as pixel coordinates in it.
  QImage Render() {
    QWidget* viewport = list->CurrentView()->viewport();
    QImage image(viewport->size(), QImage::Format_ARGB32);
    viewport->render(&image);
    return image;
  }
  void Wheel(int delta) {
    QWidget* viewport = list->CurrentView()->viewport();
    // The event carries the Ctrl modifier, which makes the list zoom instead of scroll. A delta of
    // 120 is one notch of an ordinary wheel.
    QWheelEvent wheel(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
  }
  // Waits for the WM_COMMANDs posted to the client window (the frame recorder here).
  std::vector<WPARAM> PostedCommands() {
    // Commands are posted, not sent, so they are not in the log until the queue has run. The log
    // is not cleared here: the result covers everything since the test's last clear.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    std::vector<WPARAM> commands;
    for (const Sent& s : sent)
      if (s.id == 0 && s.message == WM_COMMAND) commands.push_back(s.wParam);
    return commands;
  }

  FrameWindow frameWindow;
  CCtlList* list = nullptr;
  std::vector<std::int64_t> added;
};

TEST_F(ListTest, LoadShowsTheLoadingTextThenSelectsRowZeroAndPublishesOnce) {
  for (const char16_t* title : {u"Alpha", u"Beta", u"Gamma"}) AddItem(title);
  LoadAndWait();
  sent.clear();
  // This second reload is started by hand instead of through LoadAndWait, because the state
  // between its start and its end is what the next lines look at.
  SendMessageW(list, UWM_LIST_RELOAD, 0, 0);
  int bits = 0;
  world->items->GetBusyState(&bits, nullptr);
  // A load of three items may already be over when SendMessageW returns, so the placeholder text
  // is checked only while the controller still reports loading.
  if (bits & ILC_BUSY_LOADING) {
    EXPECT_EQ(Text(0), QStringLiteral("Loading..."));
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return Count(0, WM_FRAME_HISTORYCHANGED) > 0; }, 10000));
  ASSERT_EQ(list->Model().rowCount(), 3);
  EXPECT_EQ(list->SelectedRows(), std::vector<int>{0});
  std::int64_t first = 0;
  ASSERT_TRUE(RecordId(list->Model().RecordAt(0), &first));
  EXPECT_EQ(ControllerSelection(), std::vector<std::int64_t>{first});
  // Selecting row 0 after a load must publish once. A second publication would make the page and
  // the bottom pane refresh twice, and these counts would be 2.
  EXPECT_EQ(Count(0, WM_FRAME_UPDATECOMMANDS), 1);
  EXPECT_EQ(Count(IDC_HTML, UWM_HTML_REFRESH), 1);
  EXPECT_EQ(Count(IDC_BOTTOMPANE, UWM_PANE_REFRESH), 1);
}

// The start-up mark: one line, written after the first paint with rows,
// however often the list loads and paints afterwards.
std::vector<std::u16string> debugLines;
void CollectDebugLine(void*, const char16_t* line) { debugLines.emplace_back(line); }

TEST_F(ListTest, FirstPaintWithRowsWritesTheStartUpMarkOnce) {
  debugLines.clear();
  // The sink sees all debug lines of the process, so the lambda below picks out the mark by its
  // beginning; the rest of the line is left out of the comparison.
  QuorSetDebugSink(&CollectDebugLine, nullptr);
  const auto marks = [] {
    return std::count_if(debugLines.begin(), debugLines.end(),
                         [](const std::u16string& line) { return line.starts_with(u"First rows painted after "); });
  };
  LoadAndWait();  // no rows: no mark
  // Painting happens in the event loop, some time after the load has ended. Waiting here gives a
  // wrong mark for the empty list the chance to appear.
  QTest::qWait(50);
  EXPECT_EQ(marks(), 0);
  AddItem(u"Alpha");
  LoadAndWait();
  EXPECT_TRUE(QTest::qWaitFor([&] { return marks() > 0; }, 5000));
  LoadAndWait();
  list->repaint();
  QTest::qWait(50);
  // The sink is removed before the last check, so a failing check does not leave it in place for
  // later tests.
  QuorSetDebugSink(nullptr, nullptr);
  EXPECT_EQ(marks(), 1);
}

TEST_F(ListTest, EmptyResultGivesNoRowsAndAChangeOnAnEmptyListReloads) {
  LoadAndWait();
  EXPECT_EQ(list->Model().rowCount(), 0);
  EXPECT_TRUE(list->SelectedRows().empty());
  const std::int64_t id = AddItem(u"New");
  sent.clear();
  // With no rows on show there is none to refresh for this id, so the list has to load again. That
  // is why the wait is for the end of a load.
  SendMessageW(list, UWM_LIST_ITEMSCHANGED, 1, reinterpret_cast<LPARAM>(&id));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Count(0, WM_FRAME_HISTORYCHANGED) > 0; }, 10000));
  EXPECT_EQ(list->Model().rowCount(), 1);
}

TEST_F(ListTest, ItemsChangedRefreshesThoseRecordsAndTellsTheTagCloud) {
  const std::int64_t a = AddItem(u"A");
  AddItem(u"B");
  LoadAndWait();
  // The record holds just the type, the id and the new title; the id tells the writer which stored
  // item to modify.
  auto record = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
  record->SetType(RECORD_TYPE_ITEM);
  record->SetInt64(KFIELD_ID, a);
  record->SetString(KFIELD_TITLE, u"Renamed");
  IKestruneRecord* records[] = {record.get()};
  ASSERT_EQ(world->writer->ModifyRecords(records, 1), S_OK);
  sent.clear();
  std::int64_t ids[] = {a};
  SendMessageW(list, UWM_LIST_ITEMSCHANGED, 1, reinterpret_cast<LPARAM>(ids));
  ids[0] = -5;  // the list copied the ids at once
  // Checked before the event loop runs, so the tag tree is told within the call itself and not
  // after the asynchronous refresh.
  EXPECT_EQ(Count(IDC_TAG, UWM_TAG_RELOAD), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Count(0, WM_FRAME_HISTORYCHANGED) > 0; }, 10000));
  // The new title can move the item to another row, so the titles of all rows are collected and
  // the position is left open.
  QStringList titles;
  for (int row = 0; row < list->Model().rowCount(); ++row) titles << Text(row);
  EXPECT_TRUE(titles.contains("Renamed")) << titles.join(",").toStdString();
  EXPECT_EQ(list->SelectedRows().size(), 1u);
  EXPECT_EQ(ControllerSelection(), std::vector<std::int64_t>{a});
}

TEST_F(ListTest, SelectItemsFindsIdsInAnyOrderAndPublishesOnce) {
  for (const char16_t* title : {u"a", u"b", u"c", u"d"}) AddItem(title);
  LoadAndWait();
  // Ids in display order, read from the model, since the order of insertion need not be the order
  // of the rows.
  std::vector<std::int64_t> rowIds;
  for (int row = 0; row < 4; ++row) {
    std::int64_t id = 0;
    ASSERT_TRUE(RecordId(list->Model().RecordAt(row), &id));
    rowIds.push_back(id);
  }
  struct Case {
    std::vector<std::int64_t> ids;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {{rowIds[1], rowIds[3]}, {1, 3}},
      {{rowIds[3], rowIds[1]}, {1, 3}},  // out of display order, as a new sort order leaves them
      {{rowIds[0], rowIds[1], rowIds[2], rowIds[3]}, {0, 1, 2, 3}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    sent.clear();
    // In the last case the count is 0, which clears the selection. Even that counts as one
    // publication, because the page has to drop what it showed.
    SendMessageW(list, UWM_LIST_SELECTITEMS, c.ids.size(), reinterpret_cast<LPARAM>(c.ids.data()));
    EXPECT_EQ(list->SelectedRows(), c.rows);
    EXPECT_EQ(Count(0, WM_FRAME_UPDATECOMMANDS), 1);
    EXPECT_EQ(Count(IDC_HTML, UWM_HTML_REFRESH), 1);
  }
  sent.clear();
  SendMessageW(list, UWM_LIST_SELECTALLROWS, 0, 0);
  // The controller receives the ids from the top row to the bottom one, equal to rowIds and not
  // merely the same set.
  EXPECT_EQ(ControllerSelection(), rowIds);
  EXPECT_EQ(Count(0, WM_FRAME_UPDATECOMMANDS), 1);
}

// A new sort order moves the rows under the selection: the selected items
// stay selected at their new rows, the controller (whose selection the page
// shows) keeps them, and the status bar is told.
TEST_F(ListTest, ANewSortOrderKeepsTheSelectedItemsSelected) {
  const std::int64_t a = AddItem(u"a");
  AddItem(u"b");
  const std::int64_t c = AddItem(u"c");
  // Direction 0 sorts a, b, c. The option is set explicitly because it is not among those the
  // fixture resets.
  IntOption(InfoIntOption::TagModeSortDir) = 0;
  LoadAndWait();
  const std::vector<std::int64_t> chosen{a, c};
  SendMessageW(list, UWM_LIST_SELECTITEMS, chosen.size(), reinterpret_cast<LPARAM>(chosen.data()));
  ASSERT_EQ(list->SelectedRows(), (std::vector<int>{0, 2}));
  sent.clear();
  IntOption(InfoIntOption::TagModeSortDir) = 1;
  SendMessageW(list, UWM_LIST_UPDATECOLUMNS, 0, 0);
  ASSERT_EQ(Text(0), QStringLiteral("c"));
  // With three rows reversed, a and c merely change places, so the selected rows are 0 and 2
  // before and after. The proof that the items were followed is the controller's order, now c
  // before a.
  EXPECT_EQ(list->SelectedRows(), (std::vector<int>{0, 2}));
  EXPECT_EQ(ControllerSelection(), (std::vector<std::int64_t>{c, a}));
  EXPECT_EQ(Count(IDC_BOTTOMPANE, UWM_PANE_REFRESH), 1);

  // One item at the top goes to the bottom, still selected.
  SendMessageW(list, UWM_LIST_SELECTITEMS, 1, reinterpret_cast<LPARAM>(&c));
  IntOption(InfoIntOption::TagModeSortDir) = 0;
  SendMessageW(list, UWM_LIST_UPDATECOLUMNS, 0, 0);
  ASSERT_EQ(Text(0), QStringLiteral("a"));
  // Under the descending order c was row 0; ascending puts it at row 2. Had the list kept row
  // numbers, row 0 and so item a would be selected now.
  EXPECT_EQ(list->SelectedRows(), std::vector<int>{2});
  EXPECT_EQ(ControllerSelection(), std::vector<std::int64_t>{c});
  IntOption(InfoIntOption::TagModeSortDir) = 0;
}

TEST_F(ListTest, ModesShowTheirViewsAndDetailsHasTheTitleColumn) {
  AddItem(u"Only");
  LoadAndWait();
  // The list starts in mode 4, so going through 1, 2, 3 and 0 first makes each step a real change,
  // the last one included. Mode 0 comes after 3 because it is reached by storing 0 and asking for
  // the stored mode.
  for (int mode : {1, 2, 3, 0, 4}) {
    if (mode == 0) IntOption(InfoIntOption::ViewType) = 0;  // wParam 0 applies the stored mode
    SendMessageW(list, UWM_LIST_SETVIEWMODE, mode, 0);
    EXPECT_EQ(IntOption(InfoIntOption::ViewType), mode);
    QAbstractItemView* view = list->CurrentView();
    // The grid serves two modes and the two Qt views serve the others, so exactly one of these
    // three flags is true for each mode.
    const bool grid = dynamic_cast<CListGridView*>(view) != nullptr;
    const bool rows = qobject_cast<QListView*>(view) != nullptr;
    const bool details = qobject_cast<QTreeView*>(view) != nullptr;
    EXPECT_EQ(grid, mode == 0 || mode == 3) << mode;
    EXPECT_EQ(rows, mode == 1 || mode == 2) << mode;
    EXPECT_EQ(details, mode == 4) << mode;
    // All views work on one selection model owned by the list, which is how a selection survives a
    // change of view.
    EXPECT_EQ(view->selectionModel(), &list->Selection());
    EXPECT_TRUE(list->Selection().isRowSelected(0)) << mode;  // new columns keep the selection
    EXPECT_EQ(Text(0), QStringLiteral("Only"));
  }
  auto* details = qobject_cast<QTreeView*>(list->CurrentView());
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(list->Model().Columns().front(), KFIELD_TITLE);
  EXPECT_FALSE(list->Model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty());
  SendMessageW(list, UWM_LIST_SETVIEWMODE, 1, 0);
  EXPECT_EQ(list->Model().columnCount(), 1);
}

// A click on a column header asks the frame for that column's sort (Media
// too); the header marks the column and direction the list is sorted by,
// whoever set them.
TEST_F(ListTest, HeaderClicksAskForTheColumnsSortAndTheHeaderMarksTheSort) {
  AddItem(u"Low", [](IKestruneRecord* r) {
    r->SetInt(KFIELD_RATING, 10);
    r->SetString(KFIELD_MEDIA, u"DVD");
  });
  AddItem(u"High", [](IKestruneRecord* r) {
    r->SetInt(KFIELD_RATING, 90);
    r->SetString(KFIELD_MEDIA, u"Audio CD");
  });
  IntOption(InfoIntOption::TagModeSort) = 0;  // title
  IntOption(InfoIntOption::TagModeSortDir) = 0;
  LoadAndWait();
  SendMessageW(list, UWM_LIST_SETVIEWMODE, 4, 0);
  auto* details = qobject_cast<QTreeView*>(list->CurrentView());
  ASSERT_NE(details, nullptr);
  QHeaderView* header = details->header();
  const auto& columns = list->Model().Columns();
  // For a field that has no column this gives columns.size(), one past the last section; the
  // asserts below rule that out before a click is aimed with it.
  const auto column = [&](FieldId field) {
    return static_cast<int>(std::find(columns.begin(), columns.end(), field) - columns.begin());
  };
  ASSERT_LT(column(KFIELD_MEDIA), static_cast<int>(columns.size()));
  ASSERT_LT(column(KFIELD_RATING), static_cast<int>(columns.size()));
  EXPECT_TRUE(header->isSortIndicatorShown());
  EXPECT_EQ(header->sortIndicatorSection(), 0);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

  const auto clickHeader = [&](FieldId field) {
    const int section = column(field);
    // The middle of the section is used because a press near a border grabs the resize handle.
    // sectionViewportPosition accounts for a scrolled header.
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    sent.clear();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    return PostedCommands();
  };
  // The click only asks: the recorded frame changes no option, so the list is still sorted by
  // title when the next header is clicked. The Media command is 30500 + 31, and 31 is the sort
  // value stored further down.
  EXPECT_EQ(clickHeader(KFIELD_MEDIA), std::vector<WPARAM>{30531});
  EXPECT_EQ(clickHeader(KFIELD_RATING), std::vector<WPARAM>{30513});

  // The frame sets the sort a command names (Media, descending here) and
  // has the list sort again.
  IntOption(InfoIntOption::TagModeSort) = 31;
  IntOption(InfoIntOption::TagModeSortDir) = 1;
  SendMessageW(list, UWM_LIST_UPDATECOLUMNS, 0, 0);
  // A title sort in ascending order would put High first, so Low in row 0 shows that Media in
  // descending order was applied.
  EXPECT_EQ(Text(0), QStringLiteral("Low"));  // DVD before Audio CD
  EXPECT_EQ(header->sortIndicatorSection(), column(KFIELD_MEDIA));
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  IntOption(InfoIntOption::TagModeSort) = 0;
  IntOption(InfoIntOption::TagModeSortDir) = 0;
}

TEST_F(ListTest, DeleteKeyAndDoubleClickGoToTheFrame) {
  AddItem(u"One");
  LoadAndWait();
  sent.clear();
  QTest::keyClick(list->CurrentView(), Qt::Key_Delete);
  // The whole log is compared, not a count, so the key sends the delete command and nothing
  // besides it, and does so without waiting for the event loop.
  EXPECT_EQ(sent, (std::vector<Sent>{{0, WM_COMMAND, ID_LIST_DELETE}}));
  IntOption(InfoIntOption::DoubleClickBehavior) = 0;
  sent.clear();
  // The view's signal is emitted directly, which tests the list's reaction without depending on
  // the system's double-click timing.
  emit list->CurrentView()->doubleClicked(list->Model().index(0, 0));
  EXPECT_EQ(Count(IDC_HTML, UWM_HTML_OPENITEMWINDOW), 1);
  // Behaviour 0 asked the page to open its window; behaviour 1 together with detail mode 0 sends
  // the open command to the frame instead.
  IntOption(InfoIntOption::DoubleClickBehavior) = 1;
  IntOption(InfoIntOption::DetailMode) = 0;
  sent.clear();
  emit list->CurrentView()->doubleClicked(list->Model().index(0, 0));
  EXPECT_EQ(sent, (std::vector<Sent>{{0, WM_COMMAND, ID_LIST_OPENITEM}}));
}

TEST_F(ListTest, APaintLooksUpIconsForVisibleRowsOnlyAndTheShelfShowsTheTile) {
  // 300 items are far more than fit in the window, so looking up pictures for all rows would
  // clearly pass the limit below.
  for (int i = 0; i < 300; ++i) AddItem(u"Item " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
  LoadAndWait();
  IntOption(InfoIntOption::ViewType) = 0;
  SendMessageW(list, UWM_LIST_SETVIEWMODE, 0, 0);
  auto* grid = dynamic_cast<CListGridView*>(list->CurrentView());
  ASSERT_NE(grid, nullptr);
  // The counter keeps running over the life of the list, so the cost of one paint is the
  // difference around it.
  const int before = list->Pictures().Lookups();
  QImage image(grid->viewport()->size(), QImage::Format_ARGB32);
  grid->viewport()->render(&image);
  // The extra line covers the one cut off at the lower edge: whole lines come from the integer
  // division, and one partly visible line is added.
  const int visible = grid->Columns() * (grid->viewport()->height() / grid->CellSize().height() + 1);
  const int asked = list->Pictures().Lookups() - before;
  EXPECT_GT(asked, 0);
  EXPECT_LE(asked, visible);

  SendMessageW(list, UWM_LIST_SETVIEWMODE, 3, 0);
  ASSERT_FALSE(list->Pictures().Tile().isNull());
  QImage shelf(grid->viewport()->size(), QImage::Format_ARGB32);
  grid->viewport()->render(&shelf);
  EXPECT_EQ(shelf.pixel(1, 1), qRgb(200, 150, 100));  // the background between the cells
  EXPECT_EQ(shelf.pixel(grid->visualRect(list->Model().index(1, 0)).center()), qRgb(9, 9, 9));  // the empty cell
  // The selected row 0 glows yellow: its dark cell is tinted towards yellow.
  const QColor glow = shelf.pixelColor(grid->visualRect(list->Model().index(0, 0)).center());
  // A new load selects row 0. Its cell would be plain 9, 9, 9 like the one beside it; the glow
  // raises red and green but not blue, which is what yellow does.
  EXPECT_GT(glow.red(), 9);
  EXPECT_GT(glow.green(), 9);
  EXPECT_LE(glow.blue(), 9);
}

TEST_F(ListTest, DimmingStepsDownToTwentyFiveAndBackAndAReloadRestoresIt) {
  std::vector<int> steps;
  // Called on each poll of the wait, so it samples the alpha while the timer lowers it, and ends
  // the wait when 25 is reached.
  auto record = [&] {
    steps.push_back(list->DimAlpha());
    return list->DimAlpha() == 25;
  };
  SendMessageW(list, UWM_LIST_DIMITEMS, 0, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return record(); }, 5000));
  // Steps of 50 from 255, clamped at 25 (a slow machine may see fewer of them).
  steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
  const std::vector<int> all{255, 205, 155, 105, 55, 25};
  // std::includes needs ascending input, so both falling sequences are read backwards. It accepts
  // missing steps but no value outside the list: 255 - 4 * 50 is 55, and the next step would be 5
  // and is held at 25.
  EXPECT_TRUE(std::includes(all.rbegin(), all.rend(), steps.rbegin(), steps.rend())) << ::testing::PrintToString(steps);
  SendMessageW(list, UWM_LIST_UNDIMITEMS, 0, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->DimAlpha() == 255; }, 5000));
  // The second part starts a reload while the dimming is still in progress. The loaded items must
  // come back at full strength, and the timer must not go on dimming them.
  SendMessageW(list, UWM_LIST_DIMITEMS, 0, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->DimAlpha() < 255; }, 5000));
  LoadAndWait();
  EXPECT_EQ(list->DimAlpha(), 255);
}

TEST_F(ListTest, ShelfRowsGetLabelsAndCtrlWheelZoomsWithinItsLimits) {
  // The titles run from "Ta x" to "Tl x". A label uses the first word, so the trailing x must not
  // appear in it.
  for (int i = 0; i < 12; ++i) AddItem(u"T" + std::u16string(1, static_cast<char16_t>(u'a' + i)) + u" x");
  IntOption(InfoIntOption::PaintTitleLabelsOnDeck) = 1;
  IntOption(InfoIntOption::VSZoomPercentage) = 100;
  LoadAndWait();
  SendMessageW(list, UWM_LIST_SETVIEWMODE, 3, 0);
  auto* grid = dynamic_cast<CListGridView*>(list->CurrentView());
  ASSERT_NE(grid, nullptr);
  const int perRow = grid->Columns();
  ASSERT_GT(perRow, 1);
  // Rounds up so that a partly filled row counts: with 5 to a row, (12 + 4) / 5 = 3 rows. Index
  // shelfRows is then the first row without items.
  const int shelfRows = (12 + perRow - 1) / perRow;
  // With 5 to a row the first label is "Ta - Te". The minimum covers a window wide enough to hold
  // all 12 items in one row.
  EXPECT_EQ(list->ShelfLabel(0), QString("Ta - T%1").arg(QChar('a' + std::min(perRow, 12) - 1)));
  EXPECT_FALSE(list->ShelfLabel(shelfRows - 1).isEmpty());
  EXPECT_TRUE(list->ShelfLabel(shelfRows).isEmpty());
  // The template's cell and gaps make the shelf cell.
  const ShelfTemplate& t = list->Template();
  EXPECT_EQ(grid->CellSize(), QSize(t.width + t.hspace, t.height + t.vspace));
  IntOption(InfoIntOption::PaintTitleLabelsOnDeck) = 0;
  // The option has no notification of its own; the list reads it again when told to update its
  // columns.
  SendMessageW(list, UWM_LIST_UPDATECOLUMNS, 0, 0);
  EXPECT_TRUE(list->ShelfLabel(0).isEmpty());

  struct Case {
    int from, delta, to;
    int paneMessages;
  };
  // One notch changes the zoom by one percent, held between 75 and 200. At a limit the value stays
  // and the bottom pane is not told, yet the list still counts as zooming for a while.
  for (const Case& c : {Case{199, 120, 200, 1}, Case{200, 120, 200, 0}, Case{75, -120, 75, 0}, Case{100, -120, 99, 1}}) {
    IntOption(InfoIntOption::VSZoomPercentage) = c.from;
    sent.clear();
    Wheel(c.delta);
    EXPECT_TRUE(list->Zooming());
    EXPECT_EQ(IntOption(InfoIntOption::VSZoomPercentage), c.to) << c.from;
    EXPECT_EQ(Count(IDC_BOTTOMPANE, UWM_PANE_ZOOMCHANGED), c.paneMessages) << c.from;
    // Each case waits for the zoom to finish, so that it starts from rest and its message count is
    // its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->Zooming(); }, 5000));  // the zoom ends by itself
  }
  // At the end the shelf is prepared at the new zoom and the cells follow it.
  EXPECT_EQ(grid->CellSize(), QSize(list->Template().width + list->Template().hspace,
                                    list->Template().height + list->Template().vspace));
}

TEST_F(ListTest, AnEmptyListShowsThePanelAndItsButtonOpensTheAddItemsMenu) {
  LoadAndWait();
  ASSERT_TRUE(list->EmptyButton()->isVisible());
  const QImage image = Render();
  const QRect button = list->EmptyButton()->geometry();
  // One pixel of tolerance, because centring an odd width in an even one cannot be exact.
  EXPECT_LE(std::abs(button.center().x() - image.width() / 2), 1);
  EXPECT_LT(button.top(), image.height() / 2 + 3 * button.height());
  // The panel's fill lies above the button, the list's background beside it.
  const int panelY = button.top() - button.height();
  bool filled = false;
  // The panel's width is not known here, so the whole pixel row is searched for its fill, while
  // the pixel at x = 2 must lie outside it.
  for (int x = 0; x < image.width(); ++x) filled = filled || image.pixel(x, panelY) == qRgb(0xE6, 0xE6, 0xE6);
  EXPECT_TRUE(filled);
  EXPECT_EQ(image.pixel(2, panelY), qRgb(0xF1, 0xF1, 0xF1));
  std::vector<UINT> offered;
  plat::ModalHooks hooks;
  // Takes the place of the running menu: it notes what was offered and answers as if 40027 had
  // been chosen. The hook stays until the fixture's destructor removes it.
  hooks.trackMenu = [&](QMenu* menu, const QPoint&) -> UINT {
    for (QAction* action : menu->actions()) offered.push_back(plat::CommandId(action));
    return 40027;
  };
  plat::SetModalHooks(hooks);
  sent.clear();
  QTest::mouseClick(list->EmptyButton(), Qt::LeftButton);
  // New item first, then the two ways to import.
  EXPECT_EQ(offered, (std::vector<UINT>{40029, 40027, 40138}));
  EXPECT_EQ(PostedCommands(), std::vector<WPARAM>{40027});
  const std::int64_t id = AddItem(u"Now");
  (void)id;
  LoadAndWait();
  EXPECT_FALSE(list->EmptyButton()->isVisible());
  // A search that finds nothing offers nothing to add.
  const std::u16string text = u"nothing like it";
  SendMessageW(list, UWM_LIST_SEARCH, 0, reinterpret_cast<LPARAM>(text.c_str()));
  // Waits on the row count instead of the log: the list held one row before the search, so zero
  // rows means the result has arrived. The events processed next give the button the chance to be
  // shown wrongly.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->Model().rowCount() == 0; }, 10000));
  QCoreApplication::processEvents();
  EXPECT_FALSE(list->EmptyButton()->isVisible());
}

TEST_F(ListTest, TheContextMenuOfASelectedRowPostsOneChoiceAndReadOnlyDropsTheWritingEntries) {
  AddItem(u"First");
  AddItem(u"Second");
  LoadAndWait();
  QAbstractItemView* view = list->CurrentView();
  std::vector<std::vector<UINT>> menus;
  plat::ModalHooks hooks;
  hooks.trackMenu = [&](QMenu* menu, const QPoint&) -> UINT {
    menus.emplace_back();
    // The quick-edit bar sits in the menu as a widget action without being a menu command, so it
    // is left out of the ids and tested separately below.
    for (QAction* action : menu->actions())
      if (!action->isSeparator() && !qobject_cast<QWidgetAction*>(action)) menus.back().push_back(plat::CommandId(action));
    EXPECT_EQ(QuickEditBar(menu) != nullptr, IntOption(InfoIntOption::ReadOnly) == 0);  // no bar when read-only
    return 40030;
  };
  plat::SetModalHooks(hooks);
  auto contextMenuOn = [&](int row) {
    const QPoint at = view->visualRect(list->Model().index(row, 0)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
  };
  sent.clear();
  // Row 1 is not selected after the load. An event sent to the viewport does not select as a real
  // right press would, so the list has to decide by the selection alone.
  contextMenuOn(1);  // not selected: no menu
  EXPECT_TRUE(menus.empty());
  contextMenuOn(0);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].front(), 40030u);
  EXPECT_EQ(PostedCommands(), std::vector<WPARAM>{40030});
  IntOption(InfoIntOption::ReadOnly) = 1;
  contextMenuOn(0);
  ASSERT_EQ(menus.size(), 2u);
  // The same eight entries go as in the menu built without a list. The hook answers 40030 here
  // too, so this part looks at the menu's contents and not at what is posted.
  EXPECT_EQ(menus[1].size() + 8, menus[0].size());
  EXPECT_EQ(std::count(menus[1].begin(), menus[1].end(), 40030u), 0);
}

TEST_F(ListTest, AQuitWhileTheContextMenuRunsEndsTheMenuWithoutACommand) {
  AddItem(u"First");
  LoadAndWait();
  QAbstractItemView* view = list->CurrentView();
  const QPoint at = view->visualRect(list->Model().index(0, 0)).center();
  bool menuShown = false;
  // No menu hook is set in this test, so the real popup runs its own event loop inside the
  // sendEvent call below. The timer fires in that loop, notes that the popup is up and asks the
  // application to quit.
  QTimer::singleShot(100, [&] {
    menuShown = QApplication::activePopupWidget() != nullptr;
    QCoreApplication::exit(0);
  });
  sent.clear();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
  QApplication::sendEvent(view->viewport(), &event);  // the real menu's own loop runs here
  EXPECT_TRUE(menuShown);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  // Reaching this point shows that the loop returned. A menu closed by a quit has made no choice,
  // so nothing may be posted.
  EXPECT_TRUE(PostedCommands().empty());
}

TEST_F(ListTest, ADragCarriesTheListBlockAndTheShelfPictureOfUpToTenItems) {
  for (int i = 0; i < 12; ++i) AddItem(u"Drag " + std::u16string(1, static_cast<char16_t>(u'a' + i)));
  LoadAndWait();
  SendMessageW(list, UWM_LIST_SETVIEWMODE, 3, 0);
  SendMessageW(list, UWM_LIST_SELECTALLROWS, 0, 0);
  std::vector<QPixmap> pictures;
  std::vector<std::optional<CtlDragData>> blocks;
  size_t draggedRows = 0;
  // Replaces the blocking drag loop. The picture and the data are copied out inside the hook, and
  // answering IgnoreAction tells the list that no target took the items.
  SetCtlDragExec([&](QDrag& drag) {
    draggedRows = list->SelectedRows().size();
    pictures.push_back(drag.pixmap());
    blocks.push_back(DecodeCtlDragData(drag.mimeData()->data(kCtlDragMimeType)));
    return Qt::IgnoreAction;
  });
  QAbstractItemView* view = list->CurrentView();
  auto drag = [&] {
    const QPoint from = view->visualRect(list->Model().index(0, 0)).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    for (const QPoint step : {QPoint(10, 10), QPoint(30, 30)}) {  // the first move arms the drag, the next starts it
      QMouseEvent move(QEvent::MouseMove, from + step, view->viewport()->mapToGlobal(from + step), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(view->viewport(), &move);
    }
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, from + QPoint(30, 30));
  };
  drag();
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(draggedRows, 12u);  // the press on a selected item kept the selection
  const int w1 = list->Pictures().Cell().width();
  // Integer arithmetic: a cell 100 wide gives a picture 500 / 3 = 166 wide. The width is worked
  // out from the cell, not from the twelve dragged rows.
  EXPECT_EQ(pictures[0].width(), 5 * w1 / 3);
  ASSERT_TRUE(blocks[0]);
  EXPECT_EQ(blocks[0]->sourceKind, CTLDRAG_FROM_LIST);
  EXPECT_EQ(blocks[0]->sourceWindow, static_cast<std::int64_t>(IDC_LIST));
  IntOption(InfoIntOption::ReadOnly) = 1;
  // The same gesture as before, so the unchanged number of pictures comes from the read-only
  // option alone.
  drag();
  EXPECT_EQ(pictures.size(), 1u);  // read-only libraries start no drag
}

TEST_F(ListTest, ListModesShowTheCategoryIconAndMediumRowsTheRatingStars) {
  // Both titles are the same, so the two rows draw the same text and differ only by the rating.
  AddItem(u"Same", [](IKestruneRecord* r) { r->SetInt(KFIELD_RATING, 50); });
  AddItem(u"Same");
  LoadAndWait();
  SendMessageW(list, UWM_LIST_SETVIEWMODE, 1, 0);
  const auto icon = list->Model().index(0, 0).data(Qt::DecorationRole).value<QIcon>();
  ASSERT_FALSE(icon.isNull());
  // The pictures are compared as images because two icons can hold equal pixels without being the
  // same object.
  EXPECT_EQ(icon.pixmap(16).toImage(), TreeIcon(1).pixmap(16).toImage());  // no category
  SendMessageW(list, UWM_LIST_SETVIEWMODE, 2, 0);
  EXPECT_FALSE(list->Model().index(0, 0).data(Qt::DecorationRole).isValid());
  // The load selected row 0. Without clearing that, its highlight would make the rows differ even
  // if no star were drawn.
  SendMessageW(list, UWM_LIST_SELECTITEMS, 0, 0);
  const QImage image = Render();
  const QRect first = list->CurrentView()->visualRect(list->Model().index(0, 0));
  const QRect second = list->CurrentView()->visualRect(list->Model().index(1, 0));
  ASSERT_EQ(first.size(), second.size());
  int differing = 0;
  // Walks both rows in step, relative to their own corners, which is valid because their sizes
  // were asserted equal. The comparison yields 0 or 1, so the sum is the number of differing
  // pixels.
  for (int y = 0; y < first.height(); ++y)
    for (int x = 0; x < first.width(); ++x)
      differing += image.pixel(first.x() + x, first.y() + y) != image.pixel(second.x() + x, second.y() + y);
  EXPECT_GT(differing, 100);  // five stars for the rated item only
}

// List mode lays its titles out in columns as wide as the longest title
// needs, however short the first row's title is; a title longer than the
// pane is cut at the pane's width, not beyond it.
TEST_F(ListTest, ListModeColumnsShowTheLongestTitleWholeUpToThePaneWidth) {
  const QString longTitle = QStringLiteral("Zebras counting the stars over the harbour at Kerrow");
  AddItem(u"Alpha");
  AddItem(longTitle.toStdU16String());
  LoadAndWait();
  SendMessageW(list, UWM_LIST_SETVIEWMODE, 1, 0);
  QCoreApplication::processEvents();
  auto* view = qobject_cast<QListView*>(list->CurrentView());
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(Text(0), QStringLiteral("Alpha"));
  // The width this title needs with the view's own font and icon size. The assert after it makes
  // sure the pane is wide enough for the first half of the test to mean anything.
  const int needed = ListItemWidth(view, QFontMetrics(view->font()), view->iconSize(), longTitle);
  ASSERT_LT(needed, view->viewport()->width());
  const QRect first = view->visualRect(list->Model().index(0, 0));
  const QRect second = view->visualRect(list->Model().index(1, 0));
  EXPECT_GE(second.width(), needed);
  // All items share one width, so the short first row is as wide as the long one. Taking the width
  // from row 0 alone would cut the second title.
  EXPECT_EQ(first.width(), second.width());
  EXPECT_LE(second.width(), view->viewport()->width());

  // In a pane narrower than the title the columns are the pane's width.
  frameWindow.resize(needed / 2, 600);
  // The list is resized by hand as well, because the recording frame does not lay out its child.
  list->resize(needed / 2, 600);
  LoadAndWait();
  QCoreApplication::processEvents();
  const QRect narrow = view->visualRect(list->Model().index(1, 0));
  EXPECT_LE(narrow.width(), view->viewport()->width());
  // Up to two pixels may be lost between the pane and the column; a column much narrower would cut
  // the title more than necessary.
  EXPECT_GE(narrow.width(), view->viewport()->width() - 2);
}

TEST_F(ListTest, TypingFindsTheTitleAndShowsTheTip) {
  for (const char16_t* title : {u"Alpha", u"Beta", u"Gamma"}) AddItem(title);
  LoadAndWait();
  // The key arrives as a lower-case g, which still finds "Gamma", so the search ignores case,
  // while the tip shows the letter as typed.
  QTest::keyClick(list->CurrentView(), Qt::Key_G);
  EXPECT_EQ(Text(list->CurrentView()->currentIndex().row()), "Gamma");
  EXPECT_TRUE(list->TypeAheadTip()->isVisible());
  EXPECT_EQ(list->TypeAheadTip()->text(), "Searching for: g");
  // The tip goes away by itself after a pause; no further key or click is sent here.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !list->TypeAheadTip()->isVisible(); }, 5000));
}

TEST_F(ListTest, TheQuickEditBarWritesAllSelectedItemsOnceAndKeepsTheirOtherFields) {
  std::vector<std::int64_t> ids;
  auto helper = quor::CreateObject<IKestruneRecordHelper>(u"KestruneDL", u"IKestruneRecordHelper");
  const sptest::Bytes cover = sptest::Png(sptest::Solid(8, 8, qRgba(1, 2, 3, 255)));
  for (const char16_t* title : {u"One", u"Two", u"Three"})
    ids.push_back(AddItem(title, [&](IKestruneRecord* r) {
      r->SetString(KFIELD_CATALOGNO, u"K-7");
      helper->SetAttachmentByType(r, 1, cover.data(), static_cast<int>(cover.size()));
    }));
  std::int32_t before = 0;
  ASSERT_EQ(Stored(ids[0])->GetInt(KFIELD_ATTACHMENTCOUNT, &before), S_OK);
  LoadAndWait();
  SendMessageW(list, UWM_LIST_SELECTALLROWS, 0, 0);
  QAbstractItemView* view = list->CurrentView();
  // What the next menu should do with the bar. The hook holds this variable by reference, so
  // assigning a new function before each openMenu call scripts that menu.
  std::function<void(CQuickEditBar&)> act;
  std::vector<std::vector<UINT>> flagMenus;
  plat::ModalHooks hooks;
  // One hook serves both menus. A menu with the bar runs the script and answers 0, no command; the
  // flag button, clicked from inside such a script, opens a second menu without a bar, and the
  // hook is entered again for it.
  hooks.trackMenu = [&](QMenu* menu, const QPoint&) -> UINT {
    if (CQuickEditBar* bar = QuickEditBar(menu)) {
      act(*bar);
      return 0;
    }
    flagMenus.emplace_back();  // the flag button's menu: the checked entry, then the choice
    for (QAction* action : menu->actions())
      if (action->isChecked()) flagMenus.back().push_back(plat::CommandId(action));
    return 30005;
  };
  plat::SetModalHooks(hooks);
  auto openMenu = [&] {
    const QPoint at = view->visualRect(list->Model().index(0, 0)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
  };
  // Counts the change messages that name three items. One message for each item would carry a
  // wParam of 1 and not be counted.
  auto changedMessages = [&] {
    return std::count_if(sent.begin(), sent.end(), [](const Sent& s) {
      return s.id == IDC_LIST && s.message == UWM_LIST_ITEMSCHANGED && s.wParam == 3;
    });
  };

  act = [&](CQuickEditBar& bar) {
    EXPECT_EQ(bar.Styles()->count(), 2);  // the theme's picture styles
    EXPECT_EQ(bar.Styles()->currentIndex(), -1) << "an item without a style shows none";
    // QComboBox emits activated only for a choice made by the user, so setting the index would not
    // be enough; the signal is raised by hand.
    emit bar.Styles()->activated(1);
  };
  sent.clear();
  openMenu();
  EXPECT_EQ(changedMessages(), 1);
  for (std::int64_t id : ids) {
    auto stored = Stored(id);
    const char16_t* text = nullptr;
    ASSERT_EQ(stored->GetString(KFIELD_GROUP, &text), S_OK);
    EXPECT_EQ(QString::fromUtf16(text), "Disc");
    // The catalogue number and the attachment are what a careless rewrite would lose: the bar
    // changes one field, and the stored items must keep the others.
    ASSERT_EQ(stored->GetString(KFIELD_CATALOGNO, &text), S_OK);
    EXPECT_EQ(QString::fromUtf16(text), "K-7");
    std::int32_t attachments = 0;
    EXPECT_EQ(stored->GetInt(KFIELD_ATTACHMENTCOUNT, &attachments), S_OK);
    EXPECT_EQ(attachments, 1);
  }

  act = [&](CQuickEditBar& bar) {
    EXPECT_EQ(bar.Styles()->currentText(), "Disc");
    const QRect box = bar.StarBox();
    const QPoint middle(box.left() + box.width() / 2, box.center().y());
    // Moving without a pressed button previews the rating: the middle of the box shows 25 of 50.
    // The click at the right edge is what stores a value, 50 for all three items.
    QMouseEvent move(QEvent::MouseMove, middle, bar.mapToGlobal(middle), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &move);
    EXPECT_EQ(bar.ShownRating(), 25);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(box.right(), box.center().y()));
  };
  sent.clear();
  openMenu();
  EXPECT_EQ(changedMessages(), 1);
  for (std::int64_t id : ids) {
    std::int32_t rating = 0;
    EXPECT_EQ(Stored(id)->GetInt(KFIELD_RATING, &rating), S_OK);
    EXPECT_EQ(rating, 50);
  }

  // The style and rating steps write to the library directly, whereas a flag is passed on as a
  // command and is the frame's to carry out.
  act = [&](CQuickEditBar& bar) { bar.FlagButton()->click(); };
  sent.clear();
  openMenu();
  ASSERT_EQ(flagMenus.size(), 1u);
  EXPECT_EQ(flagMenus[0], std::vector<UINT>{ID_FLAG_NONE});  // no status yet
  EXPECT_EQ(PostedCommands(), std::vector<WPARAM>{30005});  // the flag command goes to the client window
}

TEST_F(ListTest, TheItemTooltipShowsOnHoverInTheThumbnailModesAndHasStarsOnlyForRatedItems) {
  AddItem(u"Rated", [](IKestruneRecord* r) {
    r->SetString(KFIELD_MEDIA, u"DVD");
    r->SetString(KFIELD_CATALOGNO, u"A-1");
    r->SetString(KFIELD_LOCATION, u"Shelf 2\r\nBox 4");
    r->SetInt(KFIELD_RATING, 30);
  });
  // Same fields and a title of the same length as the first item, so the two tips should differ in
  // height by the row of stars and nothing else.
  AddItem(u"Raten", [](IKestruneRecord* r) {
    r->SetString(KFIELD_MEDIA, u"DVD");
    r->SetString(KFIELD_CATALOGNO, u"A-1");
    r->SetString(KFIELD_LOCATION, u"Shelf 2\r\nBox 4");
  });
  IntOption(InfoIntOption::UseLVToolTips) = 1;
  LoadAndWait();
  IntOption(InfoIntOption::ViewType) = 0;
  SendMessageW(list, UWM_LIST_SETVIEWMODE, 0, 0);
  QAbstractItemView* view = list->CurrentView();
  auto hover = [&](QPoint at) {
    // The tooltip event is sent straight to the viewport, so the test does not have to rest the
    // pointer and wait for the system's delay.
    QHelpEvent event(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
  };
  CItemTooltip* tip = list->ItemTooltip();
  const QRect first = view->visualRect(list->Model().index(0, 0));
  hover(first.center());
  ASSERT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->Title(), "Rated (DVD)");
  EXPECT_TRUE(tip->Details().contains(": A-1"));
  // The two lines of the location are joined with a comma, so each field keeps to one line of the
  // tip.
  EXPECT_TRUE(tip->Details().contains(": Shelf 2, Box 4"));
  EXPECT_FALSE(tip->Details().endsWith("\r\n"));
  EXPECT_EQ(tip->geometry().top(), view->viewport()->mapToGlobal(QPoint(0, first.bottom() + 1)).y());  // below the item
  const int ratedHeight = tip->height();
  hover(view->visualRect(list->Model().index(1, 0)).center());
  EXPECT_EQ(tip->Title(), "Raten (DVD)");
  // The row of stars takes 16 pixels, and an item without a rating must not leave them blank.
  EXPECT_EQ(tip->height(), ratedHeight - 16);  // no star row
  hover(QPoint(view->viewport()->width() - 2, view->viewport()->height() - 2));  // off any item
  EXPECT_FALSE(tip->isVisible());
  // The option is read on each hover, so switching it off works without telling the list.
  IntOption(InfoIntOption::UseLVToolTips) = 0;
  hover(first.center());
  EXPECT_FALSE(tip->isVisible());
  IntOption(InfoIntOption::UseLVToolTips) = 1;
  SendMessageW(list, UWM_LIST_SETVIEWMODE, 4, 0);  // only the thumbnail and shelf modes have it
  hover(list->CurrentView()->visualRect(list->Model().index(0, 0)).center());
  EXPECT_FALSE(tip->isVisible());
}

TEST(ListQuickEdit, StarsRateInHalvesAcrossTheBox) {
  struct Case {
    int x, rating;
  };
  // The box starts at x = 10 and is 88 wide for 50 points. Half of it gives 25, 13 pixels give 5,
  // 4 pixels are too few for a half star, and an x beyond the box is held at 50.
  for (const Case& c : {Case{10, 0}, Case{10 + 88, 50}, Case{10 + 44, 25}, Case{10 + 13, 5}, Case{10 + 4, 0}, Case{200, 50}})
    EXPECT_EQ(StarRatingAt(c.x, 10), c.rating) << c.x;
}

TEST(ListColumns, DisplayOrderFromTheStoredSet) {
  const int T = static_cast<int>(KFIELD_TITLE), R = static_cast<int>(KFIELD_RATING), M = static_cast<int>(KFIELD_MEDIA);
  // Each order entry is an index into ids: with T, R, M the orders 2, 0, 1 give M, T, R.
  struct Case {
    std::vector<int> ids, orders;
    std::vector<FieldId> columns;
  };
  const Case cases[] = {
      {{T, R, M}, {0, 1, 2}, {KFIELD_TITLE, KFIELD_RATING, KFIELD_MEDIA}},
      {{T, R, M}, {2, 0, 1}, {KFIELD_MEDIA, KFIELD_TITLE, KFIELD_RATING}},
      {{T, R, M}, {1, 1, 9, -1}, {KFIELD_RATING, KFIELD_TITLE, KFIELD_MEDIA}},  // bad and repeated skipped, rest appended
      {{R, M}, {1, 0}, {KFIELD_TITLE, KFIELD_MEDIA, KFIELD_RATING}},           // the title leads when missing
      {{}, {}, {KFIELD_TITLE}},
  };
  // In the third case index 1 places R, the repeated 1 and the entries 9 and -1 are dropped, and T
  // and M follow in the order of their ids. Empty input still yields the title column.
  for (const Case& c : cases) EXPECT_EQ(ListColumnsInDisplayOrder(c.ids, c.orders), c.columns);
}

TEST(ListGrid, CellsArePlacedFromTheRowNumberAndSelectionsAreRanges) {
  QStringListModel model(QStringList(25, "x"));
  CListGridView grid;
  grid.setModel(&model);
  grid.SetCellSize(QSize(100, 50));
  grid.resize(420, 120);
  grid.show();
  // Columns are whole cells only. The strip left over at the right belongs to no cell, which the
  // indexAt check beyond the last column relies on.
  ASSERT_EQ(grid.viewport()->width() / 100, grid.Columns());
  const int columns = grid.Columns();
  // Row columns + 1 is the second cell of the second line, so it starts one cell width across and
  // one cell height down.
  EXPECT_EQ(grid.visualRect(model.index(columns + 1, 0)), QRect(100, 50, 100, 50));
  EXPECT_EQ(grid.indexAt(QPoint(150, 60)).row(), columns + 1);
  EXPECT_FALSE(grid.indexAt(QPoint(columns * 100 + 5, 5)).isValid());
  grid.scrollTo(model.index(24, 0));
  // visualRect takes the scroll position into account, so after scrolling the last cell lies
  // inside the viewport, and indexAt must undo the same offset to find row 24 again.
  EXPECT_TRUE(grid.viewport()->rect().contains(grid.visualRect(model.index(24, 0))));
  EXPECT_EQ(grid.indexAt(grid.visualRect(model.index(24, 0)).center()).row(), 24);
  // Keys: Right on the last cell stays there; Down moves one line.
  grid.setCurrentIndex(model.index(24, 0));
  QTest::keyClick(&grid, Qt::Key_Right);
  EXPECT_EQ(grid.currentIndex().row(), 24);
  grid.setCurrentIndex(model.index(0, 0));
  QTest::keyClick(&grid, Qt::Key_Down);
  EXPECT_EQ(grid.currentIndex().row(), columns);
}

}  // namespace
}  // namespace kestruneui
