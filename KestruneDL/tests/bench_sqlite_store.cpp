// Speed of the SQLite store: reading the item list (query 2), the items of a
// WHERE text (query 12) and full items (query 5) of generated libraries, and
// inserting items in one managed transaction. Reports items per second; the
// list queries also step their very statement through the bare engine in the
// same iterations (every column read as UTF-16 text or blob) and report the
// store's rate as a ratio of the engine's.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneRecordSet.h"
#include "KestruneQueryIds.h"
#include "SQLiteQueries.h"
#include "platform/diag.h"
#include "platform/testing/temp_folder.h"
#include "platform/text.h"

namespace {
namespace fs = std::filesystem;

// The fill statement and the WHERE text of BM_ItemsWhere write this 1 as a literal, so the three
// have to change together.
constexpr std::int32_t kCategory = 1;

// Drops debug text, so that writing it out does not count in the timings.
void Quiet(void*, const char16_t*) {}

// The folder is made on the first call and shared by the benchmarks. Without one there is nowhere
// to put the libraries, so the program stops.
const fs::path& BenchFolder() {
  static const kestrune::testing::TempFolder folder;
  if (folder.Path().empty()) std::abort();
  return folder.Path();
}

std::u16string Connection(char16_t mode, const fs::path& file) {
  return std::u16string(1, mode) + u"|" + plat::Utf8ToUtf16(file.string());
}

// A library of `items` items in one category, each with list texts, long
// texts and one small picture, made once per size.
fs::path GeneratedLibrary(int items) {
  // The benchmark library may call a benchmark function several times while it looks for a fitting
  // iteration count; the map keeps the costly filling to once per size.
  static std::map<int, fs::path> made;
  if (made.count(items)) return made[items];
  const fs::path file = BenchFolder() / ("items" + std::to_string(items) + ".kestrune");
  IKestruneDataLayer* layer = nullptr;
  QuorCreate(u"KestruneDL", u"IKestruneDataLayer", &layer);
  int result = 0;
  // Opening in mode N lays down the tables the fill below inserts into. The layer is released
  // before the bare connection writes to the same file.
  layer->Open(Connection(u'N', file).c_str(), &result);
  layer->Release();
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  // The recursive query counts from 1 and LIMIT ends it at `items`. The modulo terms make values
  // repeat as in a real library: item 100 has icon 1, publisher 0, author 100 and rating 40. The
  // printf call yields a description of 400 letters. The attachment insert reads the records just
  // written in the same transaction, so each item gets one content of 256 random bytes.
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

// Holds an existing library open, mode O, with one worker for the length of a benchmark. The
// worker goes back to the layer before the layer itself is released.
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

// Packs the category as a one-element array of variants, the form in which AcquireRecordSet takes
// its parameters. SafeArrayPutElement copies the value, so the local holder may end with the
// function. ReadItems calls this inside the timed part, so building the array counts as store
// time.
SAFEARRAY* CategoryParameter() {
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  plat::VariantHolder value;
  value.vt = VT_I4;
  value.lVal = kCategory;
  LONG index = 0;
  SafeArrayPutElement(array, &index, static_cast<VARIANT*>(&value));
  return array;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// Steps `sql` (with the category bound when it takes a parameter) reading
// every column as the store needs it at the least: UTF-16 text or a blob.
// Answers the number of rows.
int StepBare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
  // The category list has a parameter for the category, while the WHERE query carries it in its
  // text and has none to bind.
  if (sqlite3_bind_parameter_count(statement) > 0) sqlite3_bind_int(statement, 1, kCategory);
  int rows = 0;
  std::size_t bytes = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    ++rows;
    const int columns = sqlite3_column_count(statement);
    for (int i = 0; i < columns; ++i) {
      if (sqlite3_column_type(statement, i) == SQLITE_BLOB) {
        bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, i)) + (sqlite3_column_blob(statement, i) != nullptr);
      } else {
        // Asking for UTF-16 makes SQLite convert the text from the file's UTF-8, a cost the store
        // has to pay as well. A NULL column adds nothing to the sum.
        bytes += static_cast<std::size_t>(sqlite3_column_bytes16(statement, i)) + (sqlite3_column_text16(statement, i) != nullptr);
      }
    }
  }
  sqlite3_finalize(statement);
  // Using the sum keeps the compiler from dropping the column reads whose cost is being measured.
  benchmark::DoNotOptimize(bytes);
  return rows;
}

// Reads every item of the category through the store and, in the same
// iteration, through the bare engine; reports both rates and their ratio.
void ReadItems(benchmark::State& state, int queryId, const char* where, SAFEARRAY* (*parameters)()) {
  QuorSetDebugSink(&Quiet, nullptr);
  const int items = static_cast<int>(state.range(0));
  const fs::path file = GeneratedLibrary(items);
  OpenLibrary library(file);
  sqlite3* bare = nullptr;
  sqlite3_open_v2(file.c_str(), &bare, SQLITE_OPEN_READONLY, nullptr);
  // FindQuery gives null for an unknown id, so `queryId` must be in the query table. Both sides
  // then run the same statement text.
  const std::string sql = kestrunedl::QueryStatement(*kestrunedl::FindQuery(queryId), where);
  Clock::duration store{}, engine{};
  for (auto _ : state) {
    // Store and engine take turns within each iteration, so a change in machine load touches both
    // alike. Releasing the record set belongs to the store's time, and `middle` ends one span and
    // starts the other.
    const Clock::time_point start = Clock::now();
    IKestruneRecordSet* set = nullptr;
    library.worker->AcquireRecordSet(&set, queryId, where, parameters ? parameters() : nullptr);
    int count = 0;
    set->GetCount(&count);
    library.worker->ReleaseRecordSet(&set);
    const Clock::time_point middle = Clock::now();
    const int rows = StepBare(bare, sql);
    engine += Clock::now() - middle;
    store += middle - start;
    // A speed measured on a partial result would mean nothing, so both sides must reach the full
    // item count.
    if (count != items || rows != items) state.SkipWithError("a query did not read every item");
  }
  sqlite3_close(bare);
  const double read = static_cast<double>(items) * static_cast<double>(state.iterations());
  // These rates come from the two clocks kept above, not from the benchmark's own time, which
  // covers both halves. If the engine takes 2 s and the store 4 s, the ratio is 0.5: the store
  // reads at half the engine's rate.
  state.counters["items_per_second"] = read / Seconds(store);
  state.counters["engine_rows_per_second"] = read / Seconds(engine);
  state.counters["ratio_to_engine"] = Seconds(engine) / Seconds(store);
}

void BM_ItemList(benchmark::State& state) { ReadItems(state, QUERY_CATEGORY_ITEMS, nullptr, &CategoryParameter); }
void BM_ItemsWhere(benchmark::State& state) {
  ReadItems(state, QUERY_ITEMS_WHERE, "WHERE KESTRUNE_RECORDS.SUBID = 1", nullptr);
}

// Times the query that also brings the attachments, through the store alone. With no engine half
// in the loop, the rate can come from the benchmark's own time through kIsRate.
void BM_FullItems(benchmark::State& state) {
  QuorSetDebugSink(&Quiet, nullptr);
  const int items = static_cast<int>(state.range(0));
  OpenLibrary library(GeneratedLibrary(items));
  for (auto _ : state) {
    IKestruneRecordSet* set = nullptr;
    library.worker->AcquireRecordSet(&set, QUERY_CATEGORY_ITEMS_ATTACHMENTS, nullptr, CategoryParameter());
    int count = 0;
    set->GetCount(&count);
    if (count != items) state.SkipWithError("the query did not read every item");
    library.worker->ReleaseRecordSet(&set);
  }
  state.counters["items_per_second"] = benchmark::Counter(static_cast<double>(items) * state.iterations(),
                                                          benchmark::Counter::kIsRate);
}

void BM_InsertManaged(benchmark::State& state) {
  QuorSetDebugSink(&Quiet, nullptr);
  const int items = static_cast<int>(state.range(0));
  // The records are built once, outside the loop, and inserted again in each round, so making them
  // is not measured.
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
    // Each round gets a new file, so the inserts start from an empty library and do not slow down
    // as rows pile up.
    const fs::path file = BenchFolder() / ("insert" + std::to_string(round++) + ".kestrune");
    IKestruneDataLayer* layer = nullptr;
    QuorCreate(u"KestruneDL", u"IKestruneDataLayer", &layer);
    int result = 0;
    layer->Open(Connection(u'N', file).c_str(), &result);
    IKestruneDataWorker* worker = nullptr;
    layer->AcquireDataWorker(&worker);
    worker->SetSuppressHistory(1);
    state.ResumeTiming();
    // The timed part runs from the begin to the end of the managed transaction, so storing the
    // rows on disk is included.
    worker->BeginManagedTransaction();
    worker->InsertRecords(records.data(), items);
    if (FAILED(worker->EndManagedTransaction())) state.SkipWithError("the insert was not stored");
    state.PauseTiming();
    // Worker and layer let go of the file before it is removed, and removing it keeps the rounds
    // from filling the disk. The timer is resumed afterwards because the next iteration expects it
    // to be running.
    layer->ReleaseDataWorker(&worker);
    layer->Release();
    fs::remove(file);
    state.ResumeTiming();
  }
  for (IKestruneRecord* record : records) record->Release();
  state.counters["items_per_second"] = benchmark::Counter(static_cast<double>(items) * state.iterations(),
                                                          benchmark::Counter::kIsRate);
}

// The two benchmarks that report a ratio are paced by wall time, in line with the steady clock
// they use for their rates.
BENCHMARK(BM_ItemList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ItemsWhere)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullItems)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertManaged)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  // The generated libraries go with the folder. The error code form keeps a failed removal from
  // throwing.
  fs::remove_all(BenchFolder(), ec);
  return 0;
}
