// The item view's page of the selected item, from a library of 10,000 items
// with the selected one carrying its cover: load() to loadFinished through
// the real scheme handler and data server, and the handler's own share (its
// worker from start to the reply handed back on the GUI thread).
#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <benchmark/benchmark.h>

#include "QuorPublished.h"
#include "shell/html/HtmlMessages.h"
#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneExternalDispatch.h"
#include "IKestruneInfo.h"
#include "IKestruneItemListController.h"
#include "IKestrunePipeServer.h"
#include "IKestruneProtocol.h"
#include "IKestruneRecordHelper.h"
#include "IKestruneSQL.h"
#include "IKestruneTheme.h"
#include "QuorPtr.h"
#include "RequestWorker.h"
#include "shell/html/SystemPage.h"
#include "platform/text.h"

namespace {

constexpr int kItems = 10000;
template <class T>
using Ptr = quor::RootPtr<T>;
using quor::CreateObject;
using Clock = std::chrono::steady_clock;

// Encodes the picture in memory, so no image file is needed. The string holds binary data that may
// contain zero bytes, so its size has to travel with the pointer.
std::string CoverPng() {
  QImage cover(120, 180, QImage::Format_ARGB32);
  cover.fill(Qt::darkGreen);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  cover.save(&buffer, "PNG");
  return bytes.toStdString();
}

// Page signals and worker replies arrive as events on this thread, so waiting has to run the event
// loop. The condition is tested once more at the end because it may come true in the last pass
// before the 30 seconds run out.
bool Wait(const std::function<bool()>& done) {
  const QDeadlineTimer limit(30000);
  while (!done() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  return done();
}

// The running program as far as the item view needs it.
struct World {
  World() {
    QuorLoadResource(u"KestruneRes");
    options = CreateObject<IKestruneInfo>(u"KestruneCfg", u"IKestruneInfo");
    theme = CreateObject<IKestruneTheme>(u"KestruneSP", u"IKestruneTheme");
    sql = CreateObject<IKestruneSQL>(u"KestruneDL", u"IKestruneSQL");
    layer = CreateObject<IKestruneDataLayer>(u"KestruneDL", u"IKestruneDataLayer");
    itemList = CreateObject<IKestruneItemListController>(u"KestruneUIC", u"IKestruneItemListController");
    bridge = CreateObject<IKestruneExternalDispatch>(u"KestruneSP", u"IKestruneExternalDispatch");
    theme->LoadThemes();
    theme->SelectTheme(u"Brisal3.ktp", 0);
    // The library lies in this object's own temporary folder, so each run starts from an empty
    // one.
    const std::u16string connection = u"N|" + home.filePath("library.kdb").toStdU16String();
    int result = 0;
    layer->Open(connection.c_str(), &result);
    quor::Publish<IKestruneInfo>(options.get());
    quor::Publish<IKestruneTheme>(theme.get());
    quor::Publish<IKestruneSQL>(sql.get());
    quor::Publish<IKestruneDataLayer>(layer.get());
    quor::Publish<IKestruneItemListController>(itemList.get());
    // Publishing comes before the page is made: the page's constructor creates the system profile,
    // which looks the bridge up and takes its script only then.
    quor::Publish<IKestruneExternalDispatch>(bridge.get());
    const std::int64_t selected = FillLibrary();
    itemList->SetSelection(1, &selected, 1);
    // The server starts once the library is filled and the selection set, so inserting the items
    // never overlaps a measured request.
    server = CreateObject<IKestrunePipeServer>(u"KestruneDS", u"IKestrunePipeServer");
    server->Start();
    view.setPage(new kestruneui::CSystemPage(false, &view));
    view.resize(800, 600);
    view.show();
  }

  // Answers the id of the one item with a cover, in the middle of the library.
  std::int64_t FillLibrary() {
    auto helper = CreateObject<IKestruneRecordHelper>(u"KestruneDL", u"IKestruneRecordHelper");
    const std::string png = CoverPng();
    // The smart pointers here keep the records alive while the batch passes plain pointers to the
    // worker.
    std::vector<Ptr<IKestruneRecord>> records;
    std::vector<IKestruneRecord*> batch;
    for (int i = 0; i < kItems; ++i) {
      records.push_back(CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord"));
      IKestruneRecord* record = records.back().get();
      record->SetType(RECORD_TYPE_ITEM);
      record->SetString(KFIELD_TITLE, (u"Item " + plat::Utf8ToUtf16(std::to_string(i))).c_str());
      record->SetString(KFIELD_MEDIA, i % 2 ? u"Book" : u"Film");
      // The cover is attached before the insert, so it travels with the batch. Item 5000 has an
      // even number and is therefore a Film.
      if (i == kItems / 2) helper->SetAttachmentByType(record, 1, png.data(), static_cast<int>(png.size()));
      batch.push_back(record);
    }
    IKestruneDataWorker* worker = nullptr;
    layer->AcquireDataWorker(&worker);
    worker->InsertRecords(batch.data(), static_cast<int>(batch.size()));
    layer->ReleaseDataWorker(&worker);
    std::int64_t id = 0;
    // Nothing here assigns an id; it is read back from the record after InsertRecords, so the
    // order matters.
    batch[kItems / 2]->GetInt64(KFIELD_ID, &id);
    return id;
  }

  // Members are destroyed in reverse order: the view goes first, then the server and the data
  // objects, and this folder last, when their hold on the library file has been released.
  QTemporaryDir home;
  Ptr<IKestruneInfo> options;
  Ptr<IKestruneTheme> theme;
  Ptr<IKestruneSQL> sql;
  Ptr<IKestruneDataLayer> layer;
  Ptr<IKestruneItemListController> itemList;
  Ptr<IKestruneExternalDispatch> bridge;
  Ptr<IKestrunePipeServer> server;
  QWebEngineView view;
};

std::unique_ptr<World> g_world;  // goes before the application object

// Built on first use because the world contains a widget, which needs the application object. The
// benchmarks call this before their timed loop, so the setup is not measured.
World& TheWorld() {
  if (!g_world) g_world = std::make_unique<World>();
  return *g_world;
}

void ReportMedian(benchmark::State& state, std::vector<double>* milliseconds) {
  std::sort(milliseconds->begin(), milliseconds->end());
  // The upper middle value is taken when the count is even: 50 samples give index 25, the 26th
  // smallest. One slow first load hardly moves it.
  state.counters["median_ms"] = milliseconds->empty() ? 0 : (*milliseconds)[milliseconds->size() / 2];
}

void BM_SelectedItemPageLoad(benchmark::State& state) {
  World& world = TheWorld();
  const QUrl url(QString::fromLatin1(kestruneui::kSelectedItemsUrl));
  std::vector<double> times;
  for (auto _ : state) {
    bool finished = false;
    const auto connection =
        QObject::connect(world.view.page(), &QWebEnginePage::loadFinished, [&](bool) { finished = true; });
    const auto start = Clock::now();
    world.view.load(url);
    if (!Wait([&] { return finished; })) state.SkipWithError("the page did not load");
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    // The lambda refers to this iteration's flag, so it has to be disconnected before the flag
    // goes out of scope. SkipWithError does not leave the loop body, so this line runs after a
    // timeout too.
    QObject::disconnect(connection);
  }
  ReportMedian(state, &times);
}

// The handler's share of one request: its worker from start until the reply
// is back on the GUI thread, where the handler hands it to the engine.
void HandlerShare(benchmark::State& state, const std::string& path) {
  // Called for its effect alone: the worker needs the running server, and building the world has
  // to stay outside the timing.
  TheWorld();
  std::vector<double> times;
  for (auto _ : state) {
    // An optional tells a reply that has not come from one with an empty body. The latter ends the
    // wait at once and is reported as an error, not counted as a fast reply.
    std::optional<std::size_t> size;
    const auto start = Clock::now();
    vostrel::CRequestWT worker("GET " + path + "\n\n", "GET\r\n",
                               [&](const vostrel::Exchange& reply) { size = reply.body.size(); });
    worker.Start();
    if (!Wait([&] { return size.has_value(); }) || *size == 0) state.SkipWithError("no reply");
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  ReportMedian(state, &times);
}

void BM_HandlerShareOfThePage(benchmark::State& state) {
  // The query is that of kSelectedItemsUrl, so the result can be set against the full page load;
  // the host appears here as the first part of the path.
  HandlerShare(state, "/dataserver/retrieve/?output=html&style=currenttheme&range=&records=selected&recordtype=item");
}

void BM_HandlerShareOfTheCover(benchmark::State& state) {
  const std::int64_t* selected = nullptr;
  int count = 0;
  TheWorld().itemList->GetSelection(1, &selected, &count);
  // The id comes from the selection the world made; an id of 7 would give records=id[7]. Without a
  // selection, 0 is asked for.
  HandlerShare(state, "/dataserver/retrieve/?output=png&style=virtualshelfcrop&records=id[" +
                          std::to_string(count ? selected[0] : 0) + "]&recordtype=item&size=pixel[120]");
}

// Wall-clock time is used because much of the work happens outside this thread, where its CPU time
// would miss it. The fixed count gives the median 50 samples; the other two leave the count to the
// library.
BENCHMARK(BM_SelectedItemPageLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
BENCHMARK(BM_HandlerShareOfThePage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HandlerShareOfTheCover)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  vostrel::RegisterScheme();
  // Declared before the application object, so the folder outlives it. The variables are set
  // before that object too, since paths derived from them may be read while it starts.
  QTemporaryDir folders;
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
    qputenv(name, folders.path().toUtf8());
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The world holds a web view, which must be gone before the application object is destroyed at
  // the end of main.
  g_world.reset();
  return 0;
}
