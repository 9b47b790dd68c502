// The item list over the real item-list controller on a temp SQLite
// library: load cycles, selection publishing, the modes and their views.
// The pool and the frame are recorders, published once for the program.
#include <QApplication>
#include <QHeaderView>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CtlList.h"
#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneFrame.h"
#include "IKestruneSQL.h"
#include "IKestruneTagController.h"
#include "IKestruneTreeController.h"
#include "ListColumns.h"
#include "ListGridView.h"
#include "QuorPtr.h"
#include "platform/diag.h"
#include "KestruneSP/tests/theme_fixture.h"

namespace kestruneui {
namespace {

struct Sent {
  UINT id;  // control id, 0 for the frame
  UINT message;
  WPARAM wParam;
  friend bool operator==(const Sent&, const Sent&) = default;
};
std::vector<Sent> sent;

class RecordingPool final : public IKestruneCtlPool {
public:
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT CreateControl(HWND, CtlKind, UINT) override { return E_NOTIMPL; }
  HRESULT AttachControl(HWND, CtlKind, UINT, int) override { return E_NOTIMPL; }
  HRESULT GetControlWindow(CtlKind, UINT, HWND*) override { return E_FAIL; }
  HRESULT SendControlMessage(CtlKind, UINT id, UINT msg, WPARAM wParam, LPARAM) override {
    sent.push_back({id, msg, wParam});
    return S_OK;
  }
  HRESULT BroadcastMessage(UINT, WPARAM, LPARAM) override { return S_OK; }
  HRESULT Lock() override { return S_OK; }
  HRESULT Unlock() override { return S_OK; }
};

class FrameWindow final : public plat::MessageWindow<QWidget> {
public:
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
    sent.push_back({0, message, wParam});
    result = 0;
    return true;
  }
};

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
  QWidget* window = nullptr;
};

// The library, the real controllers and the recorders, published once.
struct World {
  QTemporaryDir home;
  RecordingPool pool;
  Frame frame;
  quor::RootPtr<IKestruneInfo> info;
  quor::RootPtr<IKestruneDataLayer> layer;
  quor::RootPtr<IKestruneSQL> builder;
  quor::RootPtr<IKestruneTreeController> tree;
  quor::RootPtr<IKestruneTagController> tags;
  quor::RootPtr<IKestruneItemListController> items;
  IKestruneDataWorker* writer = nullptr;
  sptest::PackageFolder themes;
  std::unique_ptr<CQuorObject<kestrunesp::CKestruneTheme>> theme;
};
World* world = nullptr;

int& IntOption(InfoIntOption id) {
  int* cell = nullptr;
  world->info->GetIntPtr(id, &cell);
  return *cell;
}

class ListTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    world = new World;
    const QByteArray root = world->home.path().toUtf8();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) setenv(name, root, 1);
    QuorLoadResource(u"KestruneRes");
    world->info = quor::CreateObject<IKestruneInfo>(u"KestruneCfg", u"IKestruneInfo");
    QuorRegisterReference(u"IKestruneInfo", world->info.get());
    world->layer = quor::CreateObject<IKestruneDataLayer>(u"KestruneDL", u"IKestruneDataLayer");
    world->builder = quor::CreateObject<IKestruneSQL>(u"KestruneDL", u"IKestruneSQL");
    int result = -1;
    const std::u16string connection = u"N|" + (world->home.path() + "/library.kdb").toStdU16String();
    ASSERT_EQ(world->layer->Open(connection.c_str(), &result), S_OK);
    ASSERT_EQ(world->layer->AcquireDataWorker(&world->writer), S_OK);
    QuorRegisterReference(u"IKestruneDataLayer", world->layer.get());
    QuorRegisterReference(u"IKestruneSQL", world->builder.get());
    world->tree = quor::CreateObject<IKestruneTreeController>(u"KestruneUIC", u"IKestruneTreeController");
    world->tags = quor::CreateObject<IKestruneTagController>(u"KestruneUIC", u"IKestruneTagController");
    world->items = quor::CreateObject<IKestruneItemListController>(u"KestruneUIC", u"IKestruneItemListController");
    QuorRegisterReference(u"IKestruneTreeController", world->tree.get());
    QuorRegisterReference(u"IKestruneTagController", world->tags.get());
    QuorRegisterReference(u"IKestruneItemListController", world->items.get());
    QuorRegisterReference(u"IKestruneCtlPool", static_cast<IKestruneCtlPool*>(&world->pool));
    QuorRegisterReference(u"IKestruneFrame", static_cast<IKestruneFrame*>(&world->frame));
    world->themes.Write("test.ktp", sptest::TestPackage());
    world->theme = std::make_unique<CQuorObject<kestrunesp::CKestruneTheme>>(world->themes.Path(""));
    ASSERT_EQ(world->theme->LoadThemes(), S_OK);
    ASSERT_EQ(world->theme->SelectTheme(u"test.ktp", 0), S_OK);
    QuorRegisterReference(u"IKestruneTheme", static_cast<IKestruneTheme*>(world->theme.get()));
  }
  static void TearDownTestSuite() {
    world->items->Reset();
    world->layer->ReleaseDataWorker(&world->writer);
    world->layer->Close();
    for (const char16_t* name : {u"IKestruneInfo", u"IKestruneDataLayer", u"IKestruneSQL", u"IKestruneTreeController",
                                 u"IKestruneTagController", u"IKestruneItemListController", u"IKestruneCtlPool",
                                 u"IKestruneFrame", u"IKestruneTheme"})
      QuorRemoveReference(name);
    delete world;
  }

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
    SendMessageW(list, UWM_LIST_INIT, 0, 0);
  }
  ~ListTest() override {
    delete list;
    world->items->Reset();
    world->writer->RemoveRecords(RECORD_TYPE_ITEM, added.data(), static_cast<int>(added.size()));
  }

  std::int64_t AddItem(const std::u16string& title) {
    auto record = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
    record->SetType(RECORD_TYPE_ITEM);
    record->SetString(KFIELD_TITLE, title.c_str());
    IKestruneRecord* records[] = {record.get()};
    EXPECT_EQ(world->writer->InsertRecords(records, 1), S_OK);
    std::int64_t id = -1;
    record->GetInt64(KFIELD_ID, &id);
    added.push_back(id);
    return id;
  }
  // Sends a reload and waits for its completion.
  void LoadAndWait(WPARAM count = 0, const std::int64_t* ids = nullptr) {
    sent.clear();
    SendMessageW(list, UWM_LIST_RELOAD, count, reinterpret_cast<LPARAM>(ids));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sent.empty() && Count(0, WM_FRAME_HISTORYCHANGED) > 0; }, 10000));
  }
  int Count(UINT id, UINT message) const {
    return static_cast<int>(std::count_if(sent.begin(), sent.end(),
                                          [&](const Sent& s) { return s.id == id && s.message == message; }));
  }
  std::vector<std::int64_t> ControllerSelection() {
    const std::int64_t* ids = nullptr;
    int count = 0;
    world->items->GetSelection(1, &ids, &count);
    return count > 0 ? std::vector<std::int64_t>(ids, ids + count) : std::vector<std::int64_t>{};
  }
  QString Text(int row, int column = 0) { return list->Model().index(row, column).data().toString(); }

  FrameWindow frameWindow;
  CCtlList* list = nullptr;
  std::vector<std::int64_t> added;
};

TEST_F(ListTest, LoadShowsTheLoadingTextThenSelectsRowZeroAndPublishesOnce) {
  for (const char16_t* title : {u"Alpha", u"Beta", u"Gamma"}) AddItem(title);
  LoadAndWait();
  sent.clear();
  SendMessageW(list, UWM_LIST_RELOAD, 0, 0);
  int bits = 0;
  world->items->GetBusyState(&bits, nullptr);
  if (bits & ILC_BUSY_LOADING) {
    EXPECT_EQ(Text(0), QStringLiteral("Loading..."));
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return Count(0, WM_FRAME_HISTORYCHANGED) > 0; }, 10000));
  ASSERT_EQ(list->Model().rowCount(), 3);
  EXPECT_EQ(list->SelectedRows(), std::vector<int>{0});
  std::int64_t first = 0;
  ASSERT_TRUE(RecordId(list->Model().RecordAt(0), &first));
  EXPECT_EQ(ControllerSelection(), std::vector<std::int64_t>{first});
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
  QuorSetDebugSink(&CollectDebugLine, nullptr);
  const auto marks = [] {
    return std::count_if(debugLines.begin(), debugLines.end(),
                         [](const std::u16string& line) { return line.starts_with(u"First rows painted after "); });
  };
  LoadAndWait();  // no rows: no mark
  QTest::qWait(50);
  EXPECT_EQ(marks(), 0);
  AddItem(u"Alpha");
  LoadAndWait();
  EXPECT_TRUE(QTest::qWaitFor([&] { return marks() > 0; }, 5000));
  LoadAndWait();
  list->repaint();
  QTest::qWait(50);
  QuorSetDebugSink(nullptr, nullptr);
  EXPECT_EQ(marks(), 1);
}

TEST_F(ListTest, EmptyResultGivesNoRowsAndAChangeOnAnEmptyListReloads) {
  LoadAndWait();
  EXPECT_EQ(list->Model().rowCount(), 0);
  EXPECT_TRUE(list->SelectedRows().empty());
  const std::int64_t id = AddItem(u"New");
  sent.clear();
  SendMessageW(list, UWM_LIST_ITEMSCHANGED, 1, reinterpret_cast<LPARAM>(&id));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Count(0, WM_FRAME_HISTORYCHANGED) > 0; }, 10000));
  EXPECT_EQ(list->Model().rowCount(), 1);
}

TEST_F(ListTest, ItemsChangedRefreshesThoseRecordsAndTellsTheTagCloud) {
  const std::int64_t a = AddItem(u"A");
  AddItem(u"B");
  LoadAndWait();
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
  EXPECT_EQ(Count(IDC_TAG, UWM_TAG_RELOAD), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Count(0, WM_FRAME_HISTORYCHANGED) > 0; }, 10000));
  QStringList titles;
  for (int row = 0; row < list->Model().rowCount(); ++row) titles << Text(row);
  EXPECT_TRUE(titles.contains("Renamed")) << titles.join(",").toStdString();
  EXPECT_EQ(list->SelectedRows().size(), 1u);
  EXPECT_EQ(ControllerSelection(), std::vector<std::int64_t>{a});
}

TEST_F(ListTest, SelectItemsWalksIdsInDisplayOrderAndPublishesOnce) {
  for (const char16_t* title : {u"a", u"b", u"c", u"d"}) AddItem(title);
  LoadAndWait();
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
      {{rowIds[3], rowIds[1]}, {3}},  // out of display order: the later one is not looked for again
      {{rowIds[0], rowIds[1], rowIds[2], rowIds[3]}, {0, 1, 2, 3}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    sent.clear();
    SendMessageW(list, UWM_LIST_SELECTITEMS, c.ids.size(), reinterpret_cast<LPARAM>(c.ids.data()));
    EXPECT_EQ(list->SelectedRows(), c.rows);
    EXPECT_EQ(Count(0, WM_FRAME_UPDATECOMMANDS), 1);
    EXPECT_EQ(Count(IDC_HTML, UWM_HTML_REFRESH), 1);
  }
  sent.clear();
  SendMessageW(list, UWM_LIST_SELECTALLROWS, 0, 0);
  EXPECT_EQ(ControllerSelection(), rowIds);
  EXPECT_EQ(Count(0, WM_FRAME_UPDATECOMMANDS), 1);
}

TEST_F(ListTest, ModesShowTheirViewsAndDetailsHasTheTitleColumn) {
  AddItem(u"Only");
  LoadAndWait();
  for (int mode : {1, 2, 3, 0, 4}) {
    if (mode == 0) IntOption(InfoIntOption::ViewType) = 0;  // wParam 0 applies the stored mode
    SendMessageW(list, UWM_LIST_SETVIEWMODE, mode, 0);
    EXPECT_EQ(IntOption(InfoIntOption::ViewType), mode);
    QAbstractItemView* view = list->CurrentView();
    const bool grid = dynamic_cast<CListGridView*>(view) != nullptr;
    const bool rows = qobject_cast<QListView*>(view) != nullptr;
    const bool details = qobject_cast<QTreeView*>(view) != nullptr;
    EXPECT_EQ(grid, mode == 0 || mode == 3) << mode;
    EXPECT_EQ(rows, mode == 1 || mode == 2) << mode;
    EXPECT_EQ(details, mode == 4) << mode;
    EXPECT_EQ(view->selectionModel(), &list->Selection());
    EXPECT_EQ(Text(0), QStringLiteral("Only"));
  }
  auto* details = qobject_cast<QTreeView*>(list->CurrentView());
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(list->Model().Columns().front(), KFIELD_TITLE);
  EXPECT_FALSE(list->Model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty());
  SendMessageW(list, UWM_LIST_SETVIEWMODE, 1, 0);
  EXPECT_EQ(list->Model().columnCount(), 1);
}

TEST_F(ListTest, DeleteKeyAndDoubleClickGoToTheFrame) {
  AddItem(u"One");
  LoadAndWait();
  sent.clear();
  QTest::keyClick(list->CurrentView(), Qt::Key_Delete);
  EXPECT_EQ(sent, (std::vector<Sent>{{0, WM_COMMAND, ID_LIST_DELETE}}));
  IntOption(InfoIntOption::DoubleClickBehavior) = 0;
  sent.clear();
  emit list->CurrentView()->doubleClicked(list->Model().index(0, 0));
  EXPECT_EQ(Count(IDC_HTML, UWM_HTML_OPENITEMWINDOW), 1);
  IntOption(InfoIntOption::DoubleClickBehavior) = 1;
  IntOption(InfoIntOption::DetailMode) = 0;
  sent.clear();
  emit list->CurrentView()->doubleClicked(list->Model().index(0, 0));
  EXPECT_EQ(sent, (std::vector<Sent>{{0, WM_COMMAND, ID_LIST_OPENITEM}}));
}

TEST_F(ListTest, APaintLooksUpIconsForVisibleRowsOnlyAndTheShelfShowsTheTile) {
  for (int i = 0; i < 300; ++i) AddItem(u"Item " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
  LoadAndWait();
  IntOption(InfoIntOption::ViewType) = 0;
  SendMessageW(list, UWM_LIST_SETVIEWMODE, 0, 0);
  auto* grid = dynamic_cast<CListGridView*>(list->CurrentView());
  ASSERT_NE(grid, nullptr);
  const int before = list->Pictures().Lookups();
  QImage image(grid->viewport()->size(), QImage::Format_ARGB32);
  grid->viewport()->render(&image);
  const int visible = grid->Columns() * (grid->viewport()->height() / grid->CellSize().height() + 1);
  const int asked = list->Pictures().Lookups() - before;
  EXPECT_GT(asked, 0);
  EXPECT_LE(asked, visible);

  SendMessageW(list, UWM_LIST_SETVIEWMODE, 3, 0);
  ASSERT_FALSE(list->Pictures().Tile().isNull());
  QImage shelf(grid->viewport()->size(), QImage::Format_ARGB32);
  grid->viewport()->render(&shelf);
  EXPECT_EQ(shelf.pixel(1, 1), qRgb(200, 150, 100));  // the background between the cells
  EXPECT_EQ(shelf.pixel(grid->visualRect(list->Model().index(0, 0)).center()), qRgb(9, 9, 9));  // the empty cell
}

TEST_F(ListTest, DimmingStepsDownToTwentyFiveAndBackAndAReloadRestoresIt) {
  std::vector<int> steps;
  auto record = [&] {
    steps.push_back(list->DimAlpha());
    return list->DimAlpha() == 25;
  };
  SendMessageW(list, UWM_LIST_DIMITEMS, 0, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return record(); }, 5000));
  // Steps of 50 from 255, clamped at 25 (a slow machine may see fewer of them).
  steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
  const std::vector<int> all{255, 205, 155, 105, 55, 25};
  EXPECT_TRUE(std::includes(all.rbegin(), all.rend(), steps.rbegin(), steps.rend())) << ::testing::PrintToString(steps);
  SendMessageW(list, UWM_LIST_UNDIMITEMS, 0, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->DimAlpha() == 255; }, 5000));
  SendMessageW(list, UWM_LIST_DIMITEMS, 0, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->DimAlpha() < 255; }, 5000));
  LoadAndWait();
  EXPECT_EQ(list->DimAlpha(), 255);
}

TEST(ListColumns, DisplayOrderFromTheStoredSet) {
  const int T = static_cast<int>(KFIELD_TITLE), R = static_cast<int>(KFIELD_RATING), M = static_cast<int>(KFIELD_MEDIA);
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
  for (const Case& c : cases) EXPECT_EQ(ListColumnsInDisplayOrder(c.ids, c.orders), c.columns);
}

TEST(ListGrid, CellsArePlacedFromTheRowNumberAndSelectionsAreRanges) {
  QStringListModel model(QStringList(25, "x"));
  CListGridView grid;
  grid.setModel(&model);
  grid.SetCellSize(QSize(100, 50));
  grid.resize(420, 120);
  grid.show();
  ASSERT_EQ(grid.viewport()->width() / 100, grid.Columns());
  const int columns = grid.Columns();
  EXPECT_EQ(grid.visualRect(model.index(columns + 1, 0)), QRect(100, 50, 100, 50));
  EXPECT_EQ(grid.indexAt(QPoint(150, 60)).row(), columns + 1);
  EXPECT_FALSE(grid.indexAt(QPoint(columns * 100 + 5, 5)).isValid());
  grid.scrollTo(model.index(24, 0));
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
