// Speed of the SQLite store: reading the item list (query 2) and full items
// (query 5) of generated libraries, and inserting items in one managed
// transaction. Reports items per second.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>

#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneRecordSet.h"
#include "KestruneQueryIds.h"
#include "platform/diag.h"
#include "platform/text.h"

namespace {
namespace fs = std::filesystem;

constexpr std::int32_t kCategory = 1;

void Quiet(void*, const char16_t*) {}

fs::path BenchFolder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "kestrune-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return fs::path(pattern);
  }();
  return folder;
}

std::u16string Connection(char16_t mode, const fs::path& file) {
  return std::u16string(1, mode) + u"|" + plat::Utf8ToUtf16(file.string());
}

// A library of `items` items in one category, each with list texts, long
// texts and one small picture, made once per size.
fs::path GeneratedLibrary(int items) {
  static std::map<int, fs::path> made;
  if (made.count(items)) return made[items];
  const fs::path file = BenchFolder() / ("items" + std::to_string(items) + ".kestrune");
  IKestruneDataLayer* layer = nullptr;
  QuorCreate(u"KestruneDL", u"IKestruneDataLayer", &layer);
  int result = 0;
  layer->Open(Connection(u'N', file).c_str(), &result);
  layer->Release();
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  const std::string fill =
               "BEGIN;"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT " + std::to_string(items) + ") "
               "INSERT INTO KESTRUNE_RECORDS (ID, SUBID, ICON, TITLE, STATUS, MEDIA, PUBLISHER, RELEASEDATE, "
               "DESCRIPTION, AUTHORS, ACTORS, ISBN, RATING, NOTES, TAG, DATEADDED, LOCATION, GENRE) "
               "SELECT i, 1, i % 9, 'Title number ' || i, -1, 'Book', 'Publisher ' || (i % 50), 40000 + i, "
               "printf('%.*c', 400, 'd'), 'Author ' || (i % 300), 'Actor ' || (i % 70), '978' || i, i % 60, "
               "'Some notes', 'tag' || (i % 12), 45000.5, 'Shelf ' || (i % 40), 'Genre ' || (i % 15) FROM n;"
               "INSERT INTO KESTRUNE_ATTACHMENTS (ID, RECORDID, TYPE, CHECKSUM, CONTENT) "
               "SELECT 1, ID, 1, zeroblob(16), randomblob(256) FROM KESTRUNE_RECORDS;"
               "COMMIT;";
  sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
  made[items] = file;
  return file;
}

struct OpenLibrary {
  explicit OpenLibrary(const fs::path& file) {
    QuorCreate(u"KestruneDL", u"IKestruneDataLayer", &layer);
    int result = 0;
    layer->Open(Connection(u'O', file).c_str(), &result);
    layer->AcquireDataWorker(&worker);
  }
  ~OpenLibrary() {
    layer->ReleaseDataWorker(&worker);
    layer->Release();
  }
  IKestruneDataLayer* layer = nullptr;
  IKestruneDataWorker* worker = nullptr;
};

SAFEARRAY* CategoryParameter() {
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  plat::VariantHolder value;
  value.vt = VT_I4;
  value.lVal = kCategory;
  LONG index = 0;
  SafeArrayPutElement(array, &index, static_cast<VARIANT*>(&value));
  return array;
}

void ReadCategory(benchmark::State& state, int queryId) {
  QuorSetDebugSink(&Quiet, nullptr);
  const int items = static_cast<int>(state.range(0));
  OpenLibrary library(GeneratedLibrary(items));
  for (auto _ : state) {
    IKestruneRecordSet* set = nullptr;
    library.worker->AcquireRecordSet(&set, queryId, nullptr, CategoryParameter());
    int count = 0;
    set->GetCount(&count);
    if (count != items) state.SkipWithError("the query did not read every item");
    library.worker->ReleaseRecordSet(&set);
  }
  state.counters["items_per_second"] = benchmark::Counter(static_cast<double>(items) * state.iterations(),
                                                          benchmark::Counter::kIsRate);
}

void BM_ItemList(benchmark::State& state) { ReadCategory(state, QUERY_CATEGORY_ITEMS); }
void BM_FullItems(benchmark::State& state) { ReadCategory(state, QUERY_CATEGORY_ITEMS_ATTACHMENTS); }

void BM_InsertManaged(benchmark::State& state) {
  QuorSetDebugSink(&Quiet, nullptr);
  const int items = static_cast<int>(state.range(0));
  std::vector<IKestruneRecord*> records;
  for (int i = 0; i < items; ++i) {
    IKestruneRecord* record = nullptr;
    QuorCreate(u"KestruneDL", u"IKestruneRecord", &record);
    record->SetType(1);
    record->SetInt(KFIELD_SUBID, kCategory);
    record->SetString(KFIELD_TITLE, (u"Inserted " + plat::Utf8ToUtf16(std::to_string(i))).c_str());
    record->SetString(KFIELD_AUTHORS, u"Some Author");
    record->SetString(KFIELD_DESCRIPTION, u"A description of moderate length for the benchmark.");
    record->SetInt(KFIELD_RATING, i % 60);
    record->SetDouble(KFIELD_DATEADDED, 45000.5);
    records.push_back(record);
  }
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path file = BenchFolder() / ("insert" + std::to_string(round++) + ".kestrune");
    IKestruneDataLayer* layer = nullptr;
    QuorCreate(u"KestruneDL", u"IKestruneDataLayer", &layer);
    int result = 0;
    layer->Open(Connection(u'N', file).c_str(), &result);
    IKestruneDataWorker* worker = nullptr;
    layer->AcquireDataWorker(&worker);
    worker->SetSuppressHistory(1);
    state.ResumeTiming();
    worker->BeginManagedTransaction();
    worker->InsertRecords(records.data(), items);
    if (FAILED(worker->EndManagedTransaction())) state.SkipWithError("the insert was not stored");
    state.PauseTiming();
    layer->ReleaseDataWorker(&worker);
    layer->Release();
    fs::remove(file);
    state.ResumeTiming();
  }
  for (IKestruneRecord* record : records) record->Release();
  state.counters["items_per_second"] = benchmark::Counter(static_cast<double>(items) * state.iterations(),
                                                          benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ItemList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullItems)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertManaged)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(BenchFolder(), ec);
  return 0;
}
