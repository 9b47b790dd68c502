// The item list over the real item-list controller, a generated SQLite
// library and the default theme, offscreen at 1280 x 800: full repaints of
// each mode at the top, middle and end of the list, a page scroll with its
// repaint, and the time from a load's completion to the first painted frame.
// Libraries of 10,000 and 100,000 items show whether the list's size matters.
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/ComponentState.h"
#include "shell/CtlList.h"
#include "IFramePainter.h"
#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneSQL.h"
#include "IKestruneTagController.h"
#include "IKestruneTheme.h"
#include "QuorPtr.h"
#include "platform/text.h"

namespace {

template <class T>
using Ptr = quor::RootPtr<T>;
using quor::CreateObject;
using kestruneui::CCtlList;

// Runs the event loop until the condition holds or ten minutes have passed. The condition is
// tested once more at the end, so one that came true in the last pass still counts.
bool Wait(const std::function<bool()>& done) {
  const QDeadlineTimer limit(600000);
  while (!done() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

// One library of `items` generated items and the list over it.
struct World {
  explicit World(int items) : items(items) {
    options = CreateObject<IKestruneInfo>(u"KestruneCfg", u"IKestruneInfo");
    theme = CreateObject<IKestruneTheme>(u"KestruneSP", u"IKestruneTheme");
    sql = CreateObject<IKestruneSQL>(u"KestruneDL", u"IKestruneSQL");
    layer = CreateObject<IKestruneDataLayer>(u"KestruneDL", u"IKestruneDataLayer");
    tree = CreateObject<IKestruneTreeController>(u"KestruneUIC", u"IKestruneTreeController");
    tags = CreateObject<IKestruneTagController>(u"KestruneUIC", u"IKestruneTagController");
    itemList = CreateObject<IKestruneItemListController>(u"KestruneUIC", u"IKestruneItemListController");
    frames = CreateObject<IFramePainter>(u"QuorRTG", u"IFramePainter");
    const FRAMEINFO stars{6, 0, 0, 0, 0, 3, 0};
    frames->LoadFromResource(u"Star16", kestruneui::ResourceInstance(), u"star16.png", &stars);
    theme->LoadThemes();
    theme->SelectTheme(KESTRUNE_DEFAULT_THEME, 0);
    const std::u16string connection = u"N|" + home.filePath("library.kdb").toStdU16String();
    int result = 0;
    layer->Open(connection.c_str(), &result);
    for (auto [name, object] : References()) QuorRegisterReference(name, object);
    Fill();
    // The option store hands out the address of its cell, so the write below changes the stored
    // option itself.
    int* organize = nullptr;
    options->GetIntPtr(InfoIntOption::OrganizeMode, &organize);
    *organize = 2;  // tag mode with no tag chosen: every item of the library
    itemList->AttachLibrary();
    tags->Load();
    list = std::make_unique<CCtlList>(nullptr);
    list->resize(1280, 800);
    list->show();
    SendMessageW(list.get(), UWM_LIST_INIT, 0, 0);
    SendMessageW(list.get(), UWM_LIST_RELOAD, 0, 0);
    // The load finishes through the event loop; waiting for the full row count keeps the first
    // load out of the measurements.
    Wait([&] { return list->Model().rowCount() == items; });
  }
  // The list goes first, while the controllers and the open library are still there. The members
  // are released after this body in reverse order of declaration, so the library's folder,
  // declared ahead of the services, is deleted after them.
  ~World() {
    list.reset();
    itemList->Reset();
    layer->Close();
    for (auto [name, object] : References()) QuorRemoveReference(name);
  }
  // One table serves registration and removal, so the destructor takes away exactly the names the
  // constructor added. The pointers are borrowed; the members keep the objects alive.
  std::vector<std::pair<const char16_t*, IRoot*>> References() {
    return {{u"IKestruneInfo", options.get()},       {u"IKestruneTheme", theme.get()},
            {u"IKestruneSQL", sql.get()},            {u"IKestruneDataLayer", layer.get()},
            {u"IKestruneTreeController", tree.get()}, {u"IKestruneItemListController", itemList.get()},
            {u"IKestruneTagController", tags.get()},
            {u"IFramePainter", frames.get()}};
  }
  void Fill() {
    IKestruneDataWorker* worker = nullptr;
    layer->AcquireDataWorker(&worker);
    constexpr int kBatch = 5000;
    // Inserts in batches, so 10,000 items take two calls and 100,000 take twenty, and only one
    // batch of records is held at a time.
    for (int first = 0; first < items; first += kBatch) {
      // These pointers own the records while the batch holds bare ones, so both must last until
      // the insert returns.
      std::vector<Ptr<IKestruneRecord>> records;
      std::vector<IKestruneRecord*> batch;
      for (int i = first; i < std::min(items, first + kBatch); ++i) {
        records.push_back(CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord"));
        IKestruneRecord* record = records.back().get();
        record->SetType(RECORD_TYPE_ITEM);
        record->SetString(KFIELD_TITLE, (u"Item " + plat::Utf8ToUtf16(std::to_string(i))).c_str());
        record->SetString(KFIELD_MEDIA, i % 2 ? u"Book" : u"Film");
        record->SetString(KFIELD_CATALOGNO, (u"C-" + plat::Utf8ToUtf16(std::to_string(i))).c_str());
        // Ratings run from 0 to 50 and start again, so item 51 has 0.
        record->SetInt(KFIELD_RATING, i % 51);
        batch.push_back(record);
      }
      worker->InsertRecords(batch.data(), static_cast<int>(batch.size()));
    }
    layer->ReleaseDataWorker(&worker);
  }
  void SetMode(int mode) {
    int* view = nullptr;
    options->GetIntPtr(InfoIntOption::ViewType, &view);
    *view = mode;
    SendMessageW(list.get(), UWM_LIST_SETVIEWMODE, mode, 0);
  }

  int items;
  QTemporaryDir home;
  Ptr<IKestruneInfo> options;
  Ptr<IKestruneTheme> theme;
  Ptr<IKestruneSQL> sql;
  Ptr<IKestruneDataLayer> layer;
  Ptr<IKestruneTreeController> tree;
  Ptr<IKestruneTagController> tags;
  Ptr<IKestruneItemListController> itemList;
  Ptr<IFramePainter> frames;
  std::unique_ptr<CCtlList> list;
};

// Kept from one benchmark to the next, because filling a library is slow; only one exists at a
// time.
std::unique_ptr<World> g_world;

World& WorldOf(int items) {
  if (!g_world || g_world->items != items) {
    // The old world must be gone before the new one is made. Both register the same names, and a
    // plain assignment would build the new one first and then let the old destructor remove its
    // registrations.
    g_world.reset();
    g_world = std::make_unique<World>(items);
  }
  return *g_world;
}

// Args: items, mode, position (0 top, 1 middle, 2 end).
void BM_FullRepaint(benchmark::State& state) {
  World& world = WorldOf(static_cast<int>(state.range(0)));
  world.SetMode(static_cast<int>(state.range(1)));
  QAbstractItemView* view = world.list->CurrentView();
  // For 10,000 items the positions give rows 0, 4999 and 9999; multiplying before halving keeps
  // the end exact.
  const int row = static_cast<int>(state.range(2)) * (world.items - 1) / 2;
  view->scrollTo(world.list->Model().index(row, 0), QAbstractItemView::PositionAtCenter);
  // Handles events left by the mode switch and the scroll before timing starts.
  QCoreApplication::processEvents();
  // repaint() paints before it returns, whereas update() would only queue a paint, so each
  // iteration is one whole frame.
  for (auto _ : state) view->viewport()->repaint();
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Args: items, mode.
void BM_PageScrollAndRepaint(benchmark::State& state) {
  World& world = WorldOf(static_cast<int>(state.range(0)));
  world.SetMode(static_cast<int>(state.range(1)));
  QAbstractItemView* view = world.list->CurrentView();
  // The list mode's columns scroll sideways; the other modes scroll down.
  QScrollBar* bar =
      view->verticalScrollBar()->maximum() > 0 ? view->verticalScrollBar() : view->horizontalScrollBar();
  for (auto _ : state) {
    // Starts again from 0 after the end, so the loop can run for any number of iterations.
    // setValue() holds the last step to the maximum. If neither bar can scroll, the value stays 0
    // and only the repaint is measured.
    bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + bar->pageStep());
    view->viewport()->repaint();
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// From the model reset of a completed load to the end of the first paint.
void BM_LoadCompletionToFirstFrame(benchmark::State& state) {
  World& world = WorldOf(static_cast<int>(state.range(0)));
  world.SetMode(static_cast<int>(state.range(1)));
  QWidget* viewport = world.list->CurrentView()->viewport();
  QElapsedTimer clock;
  bool reset = false;
  bool painted = false;
  // The clock restarts at every reset, so the time spent reading the items before it is not
  // counted.
  auto connection = QObject::connect(&world.list->Model(), &QAbstractItemModel::modelAboutToBeReset, [&] {
    clock.start();
    reset = true;
  });
  struct PaintWatch : QObject {
    bool* reset;
    bool* painted;
    bool eventFilter(QObject*, QEvent* event) override {
      // The filter sees the event before the viewport paints, but Wait tests the flag only after
      // processEvents returns, when that paint is done. Paints before the reset are ignored, since
      // they still show the old rows.
      if (event->type() == QEvent::Paint && *reset) *painted = true;
      return false;
    }
  } watch;
  watch.reset = &reset;
  watch.painted = &painted;
  viewport->installEventFilter(&watch);
  for (auto _ : state) {
    // Cleared before the reload is sent, so that the previous iteration's paint cannot end this
    // wait.
    reset = painted = false;
    SendMessageW(world.list.get(), UWM_LIST_RELOAD, 0, 0);
    Wait([&] { return painted; });
    // The library expects seconds, so 8,000,000 ns is reported as 0.008.
    state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
  }
  // The shared world outlives this function, while the filter and the connected lambda use its
  // local variables; both must be detached before returning.
  viewport->removeEventFilter(&watch);
  QObject::disconnect(connection);
}

// The item count is the outermost loop, so the 15 combinations of one size run together and
// WorldOf does not rebuild the library between them.
void RepaintArgs(benchmark::internal::Benchmark* b) {
  for (int items : {10000, 100000})
    for (int mode : {0, 1, 2, 3, 4})
      for (int position : {0, 1, 2}) b->Args({items, mode, position});
}
void ModeArgs(benchmark::internal::Benchmark* b) {
  for (int items : {10000, 100000})
    for (int mode : {0, 1, 2, 3, 4}) b->Args({items, mode});
}

BENCHMARK(BM_FullRepaint)->Apply(RepaintArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageScrollAndRepaint)->Apply(ModeArgs)->Unit(benchmark::kMillisecond);
// Manual time makes the report use the value set in the loop rather than the whole reload. The
// iteration count is fixed, because the uncounted part of each reload also takes time.
BENCHMARK(BM_LoadCompletionToFirstFrame)->Apply(ModeArgs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  // Points the home and settings folders at a temporary one, so that lookups through these
  // variables miss the user's own files. This and the platform choice must come before
  // QApplication is made, which reads the environment.
  QTemporaryDir folders;
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
    qputenv(name, folders.path().toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The resource module has to be in place before the first World, whose constructor loads an
  // image from it.
  QuorLoadResource(u"KestruneRes");
  kestruneui::TakeResourceInstance();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The world holds widgets, so it must go while the application object still exists; left to
  // static destruction, it would outlive it.
  g_world.reset();
  return 0;
}
