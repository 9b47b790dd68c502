// Item pages and item pictures served over the data server's socket from a
// library of 10,000 items, with the default theme. Reports requests per
// second and the median latency of one request.
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneInfo.h"
#include "IKestrunePipeServer.h"
#include "IKestruneRecordHelper.h"
#include "IKestruneSQL.h"
#include "IKestruneTheme.h"
#include "KestrunePseudoUrl.h"
#include "QuorPublished.h"
#include "platform/testing/temp_folder.h"
#include "platform/text.h"
#include "socket_client.h"

namespace {

constexpr int kItems = 10000;

// The caller owns the object that comes back; the pointer stays null when QuorCreate does not set
// it.
template <class T>
T* Create(const char16_t* module, const char16_t* name) {
  T* object = nullptr;
  QuorCreate(module, name, &object);
  return object;
}

std::string CoverPng() {
  QImage cover(120, 180, QImage::Format_ARGB32);
  cover.fill(Qt::darkGreen);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  cover.save(&buffer, "PNG");
  return bytes.toStdString();
}

// The running program as far as the data server needs it.
struct World {
  // The order matters: the folders are set before any object is created, the library is open
  // before it is published and filled, and the server starts last, when everything its requests
  // may ask for is in place.
  World() {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
      qputenv(name, QByteArray::fromStdString(home.Path().string()));
    QuorLoadResource(u"KestruneRes");
    options = Create<IKestruneInfo>(u"KestruneCfg", u"IKestruneInfo");
    theme = Create<IKestruneTheme>(u"KestruneSP", u"IKestruneTheme");
    sql = Create<IKestruneSQL>(u"KestruneDL", u"IKestruneSQL");
    layer = Create<IKestruneDataLayer>(u"KestruneDL", u"IKestruneDataLayer");
    theme->LoadThemes();
    theme->SelectTheme(u"Brisal3.ktp", 0);
    const std::u16string connection = u"N|" + (home / "library.kdb").u16string();
    int result = 0;
    layer->Open(connection.c_str(), &result);
    quor::Publish<IKestruneTheme>(theme);
    quor::Publish<IKestruneSQL>(sql);
    quor::Publish<IKestruneDataLayer>(layer);
    ids = FillLibrary();
    server = Create<IKestrunePipeServer>(u"KestruneDS", u"IKestrunePipeServer");
    // Start may return before the listener thread has opened its socket, so new clients are tried
    // until one connects. Without this wait the first measured requests could fail.
    server->Start();
    while (!dstest::Client().Connected()) std::this_thread::yield();
  }

  // Inserts all items with one InsertRecords call, since a call per item would make the setup much
  // longer, and gives back their ids in insertion order.
  std::vector<std::int64_t> FillLibrary() {
    IKestruneRecordHelper* helper = Create<IKestruneRecordHelper>(u"KestruneDL", u"IKestruneRecordHelper");
    const std::string png = CoverPng();
    std::vector<IKestruneRecord*> records;
    for (int i = 0; i < kItems; ++i) {
      IKestruneRecord* record = Create<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
      record->SetType(RECORD_TYPE_ITEM);
      const std::u16string title = u"Item " + plat::Utf8ToUtf16(std::to_string(i));
      record->SetString(KFIELD_TITLE, title.c_str());
      // Even numbers become films and odd ones books, so both media are measured in equal parts.
      record->SetString(KFIELD_MEDIA, i % 2 ? u"Book" : u"Film");
      record->SetString(KFIELD_AUTHORS, u"Ann Author\r\nBob Writer");
      helper->SetAttachmentByType(record, 1, png.data(), static_cast<int>(png.size()));
      records.push_back(record);
    }
    IKestruneDataWorker* worker = nullptr;
    layer->AcquireDataWorker(&worker);
    worker->InsertRecords(records.data(), static_cast<int>(records.size()));
    layer->ReleaseDataWorker(&worker);
    std::vector<std::int64_t> inserted;
    // The ids are read from the same record objects after the insert, so the records can only be
    // released here.
    for (IKestruneRecord* record : records) {
      std::int64_t id = 0;
      record->GetInt64(KFIELD_ID, &id);
      inserted.push_back(id);
      record->Release();
    }
    helper->Release();
    return inserted;
  }

  kestrune::testing::TempFolder home;
  IKestruneInfo* options = nullptr;
  IKestruneTheme* theme = nullptr;
  IKestruneSQL* sql = nullptr;
  IKestruneDataLayer* layer = nullptr;
  IKestrunePipeServer* server = nullptr;
  std::vector<std::int64_t> ids;
};

// Built on the first call, which comes from inside a benchmark: the QGuiApplication in main exists
// by then, and the setup falls before the timed loop. Later runs and the second benchmark share
// the same library and server.
World& TheWorld() {
  static World world;
  return world;
}

// Measures one request per iteration; `output` is the format asked for in the address, "html" or
// "png".
void ServeItems(benchmark::State& state, const char* output) {
  World& world = TheWorld();
  std::vector<double> latencies;
  std::size_t next = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Steps through the library in a scattered order, so that neighbouring items are not asked for
    // in turn. 7919 shares no factor with 10,000, so every item comes up once before one repeats:
    // the indexes run 0, 7919, 5838, 3757 and so on.
    const std::int64_t id = world.ids[next++ * 7919 % world.ids.size()];
    const std::string request = "GET /" DATA_SERVER_HOST "/retrieve/?output=" + std::string(output) +
                                "&style=virtualshelfcrop&range=&records=id[" + std::to_string(id) +
                                "]&recordtype=item&size=pixel[120]\n\n";
    // The time covers connecting, sending and reading the whole reply, because the server answers
    // one request per connection. Building the request text stays outside it.
    const auto start = std::chrono::steady_clock::now();
    dstest::Client client;
    client.Send(request);
    const std::string reply = client.ReadAll();
    latencies.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (reply.empty()) state.SkipWithError("no reply");
    bytes += reply.size();
  }
  std::sort(latencies.begin(), latencies.end());
  // The middle of the sorted times; with an even count it is the upper of the two middle ones, for
  // example index 2 of 4.
  state.counters["median_ms"] = latencies.empty() ? 0 : latencies[latencies.size() / 2];
  // kIsRate divides the number of requests by the run's elapsed time.
  state.counters["requests_per_s"] = benchmark::Counter(static_cast<double>(latencies.size()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_ItemPage(benchmark::State& state) { ServeItems(state, "html"); }
void BM_ItemPicture(benchmark::State& state) { ServeItems(state, "png"); }

// Wall-clock time is used because the server works on threads of its own, whose work the CPU time
// of the benchmark's thread would leave out.
BENCHMARK(BM_ItemPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ItemPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
