// Reading and writing items through the PostgreSQL store: the item list
// (query 2), the items of a WHERE text (query 12) and the full items with
// attachments (query 5) of 10,000 and 100,000 generated items, and 10,000
// inserts in one managed transaction, one item per call or all in one call.
// The list queries and the inserts also run their very statement through
// bare libpq in the same iterations (the queries in single-row mode with
// binary results, every value read; the inserts one per round trip, or
// pipelined when the store gets them all at once) and report the store's
// rate as a ratio of that. Needs a server: run through scripts/with-postgres.sh.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneRecordSet.h"
#include "KestruneQueryIds.h"
#include "PgQueries.h"
#include "PgSchema.h"
#include "PgSupport.h"
#include "SingleParameter.h"
#include "platform/diag.h"

namespace {

const std::string kDatabase = "kestrune_bench_" + std::to_string(getpid());
IKestruneDataLayer* layer = nullptr;
IKestruneDataWorker* worker = nullptr;

bool Exec(const std::string& conninfo, const std::string& sql) {
  PGconn* connection = PQconnectdb(conninfo.c_str());
  PGresult* result = PQexec(connection, sql.c_str());
  const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
  if (!ok) std::fprintf(stderr, "%s\n", PQresultErrorMessage(result));
  PQclear(result);
  PQfinish(connection);
  return ok;
}

// `count` items of category `category`, each with its first copy and one
// small picture.
std::string GenerateItems(int category, int count) {
  const std::string range = "generate_series(1, " + std::to_string(count) + ") AS g";
  const std::string items = "(SELECT ID FROM KESTRUNE_RECORDS WHERE SUBID = " + std::to_string(category) + ")";
  return "INSERT INTO KESTRUNE_RECORDS (SUBID, ICON, TITLE, STATUS, MEDIA, PUBLISHER, RELEASEDATE, DESCRIPTION, "
         "AUTHORS, RATING, TAG, NOTES) SELECT " +
         std::to_string(category) +
         ", 1, 'Item ' || g, -1, 'Book', 'Publisher ' || (g % 50), 40000 + g, repeat('description ', 20), "
         "'Author ' || (g % 300), g % 100, 'tag' || (g % 10), 'notes' FROM " + range + ";" +
         "INSERT INTO KESTRUNE_COPYINFO (RECORDID, COPYINDEX, STATUS) SELECT ID, 1, 'Available' FROM " + items + " i;" +
         "INSERT INTO KESTRUNE_ATTACHMENTS (ID, RECORDID, TYPE, CHECKSUM, CONTENT) SELECT 1, ID, 1, "
         "'\\x00112233445566778899aabbccddeeff', '\\x89504e470d0a1a0a' FROM " + items + " i;";
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

int CategoryOf(const benchmark::State& state) { return state.range(0) == 10000 ? 1 : 2; }

// Runs `sql` (with the category bound when the statement takes it) as the
// store does, a row at a time with binary results, reading every value.
// Answers the number of rows.
int RunBare(PGconn* connection, const std::string& sql, int category, bool bindCategory) {
  kestrunedlpg::PgParams params;
  if (bindCategory) params.AddInt4(category);
  const std::vector<const char*> values = params.Values();
  PQsendQueryParams(connection, sql.c_str(), params.Count(), params.Types(), values.empty() ? nullptr : values.data(),
                    params.Lengths(), params.Formats(), 1);
  PQsetSingleRowMode(connection);
  int rows = 0;
  std::size_t bytes = 0;
  while (PGresult* result = PQgetResult(connection)) {
    if (PQresultStatus(result) == PGRES_SINGLE_TUPLE) {
      ++rows;
      for (int column = 0; column < PQnfields(result); ++column) {
        bytes += static_cast<std::size_t>(PQgetlength(result, 0, column)) + (PQgetvalue(result, 0, column)[0] != 0);
      }
    }
    PQclear(result);
  }
  benchmark::DoNotOptimize(bytes);
  return rows;
}

// Reads every item of the category through the store and, in the same
// iteration, through bare libpq; reports both rates and their ratio.
void ReadItems(benchmark::State& state, int queryId, bool byCategory) {
  const int category = CategoryOf(state);
  const std::string where = " WHERE KESTRUNE_RECORDS.SUBID = " + std::to_string(category) + " GROUP BY KESTRUNE_RECORDS.ID;";
  const std::string sql = kestrunedlpg::PgStatement(queryId, byCategory ? nullptr : where.c_str());
  // A session set up as the store's own (JIT off).
  PGconn* bare = kestrunedlpg::Connect("dbname=" + kDatabase);
  Clock::duration store{}, engine{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    IKestruneRecordSet* set = nullptr;
    worker->AcquireRecordSet(&set, queryId, byCategory ? nullptr : where.c_str(),
                             byCategory ? kstorecore::SingleParameter(VT_INT, category) : nullptr);
    int count = 0;
    set->GetCount(&count);
    worker->ReleaseRecordSet(&set);
    const Clock::time_point middle = Clock::now();
    const int rows = RunBare(bare, sql, category, byCategory);
    engine += Clock::now() - middle;
    store += middle - start;
    if (count != state.range(0) || rows != state.range(0)) state.SkipWithError("wrong number of items");
  }
  PQfinish(bare);
  const double read = static_cast<double>(state.range(0)) * static_cast<double>(state.iterations());
  state.counters["items_per_second"] = read / Seconds(store);
  state.counters["engine_rows_per_second"] = read / Seconds(engine);
  state.counters["ratio_to_engine"] = Seconds(engine) / Seconds(store);
}

void BM_ItemList(benchmark::State& state) { ReadItems(state, QUERY_CATEGORY_ITEMS, true); }
void BM_ItemsWhere(benchmark::State& state) { ReadItems(state, QUERY_ITEMS_WHERE, false); }

void BM_FullItems(benchmark::State& state) {
  for (auto _ : state) {
    IKestruneRecordSet* set = nullptr;
    worker->AcquireRecordSet(&set, QUERY_CATEGORY_ITEMS_ATTACHMENTS, nullptr,
                             kstorecore::SingleParameter(VT_INT, CategoryOf(state)));
    int count = 0;
    set->GetCount(&count);
    if (count != state.range(0)) state.SkipWithError("wrong number of items");
    worker->ReleaseRecordSet(&set);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The parameters the store binds for an item of the insert benchmark.
kestrunedlpg::PgParams InsertedItemParams() {
  kestrunedlpg::PgParams params;
  for (const kestrunedlpg::ItemColumn& column : kestrunedlpg::ItemColumns()) {
    switch (column.field) {
      case KFIELD_ID: break;
      case KFIELD_SUBID: params.AddInt4(3); break;
      case KFIELD_TITLE: params.AddText("Inserted item"); break;
      case KFIELD_AUTHORS: params.AddText("Someone"); break;
      case KFIELD_DATEADDED: params.AddFloat8(45000.5); break;
      default: params.AddNull(column.type == FIELD_TYPE_INT32 ? kestrunedlpg::kOidInt4
                              : column.type == FIELD_TYPE_DOUBLE ? kestrunedlpg::kOidFloat8
                                                                 : kestrunedlpg::kOidText);
    }
  }
  return params;
}

// The store's item insert run bare through libpq, `count` times in one
// transaction: one execution per round trip, or (`pipelined`) all sent in
// pipeline mode in runs of 256 and read back after each run.
void InsertBare(PGconn* connection, int count, bool pipelined) {
  const kestrunedlpg::PgParams params = InsertedItemParams();
  const std::vector<const char*> values = params.Values();
  PQclear(PQexec(connection, "BEGIN;"));
  PQclear(PQprepare(connection, "bare_insert", kestrunedlpg::ItemInsertStatement().c_str(), params.Count(),
                    params.Types()));
  const auto send = [&] {
    return PQsendQueryPrepared(connection, "bare_insert", params.Count(), values.data(), params.Lengths(),
                               params.Formats(), 0);
  };
  if (pipelined) PQenterPipelineMode(connection);
  const int run = pipelined ? 256 : 1;
  for (int first = 0; first < count; first += run) {
    const int sent = std::min(run, count - first);
    for (int i = 0; i < sent; ++i) send();
    if (pipelined) PQpipelineSync(connection);
    // Each execution's answer ends with a null; the sync point's has none.
    for (int i = 0; i < sent; ++i) {
      while (PGresult* result = PQgetResult(connection)) PQclear(result);
    }
    if (pipelined) PQclear(PQgetResult(connection));
  }
  if (pipelined) PQexitPipelineMode(connection);
  PQclear(PQexec(connection, "ROLLBACK;"));
  PQclear(PQexec(connection, "DEALLOCATE bare_insert;"));
}

// Args: number of items, items per InsertRecords call (1, or all of them).
// `count` inserts of an item with its first copy inside one managed
// transaction, and the same inserts bare through libpq in the same
// iterations.
void BM_InsertInOneTransaction(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int perCall = static_cast<int>(state.range(1));
  PGconn* bare = kestrunedlpg::Connect("dbname=" + kDatabase);
  Clock::duration store{}, engine{};
  for (auto _ : state) {
    std::vector<IKestruneRecord*> items;
    for (int i = 0; i < count; ++i) {
      IKestruneRecord* item = nullptr;
      QuorCreate(u"KestruneDL", u"IKestruneRecord", &item);
      item->SetType(1);
      item->SetInt(KFIELD_SUBID, 3);
      item->SetString(KFIELD_TITLE, u"Inserted item");
      item->SetString(KFIELD_AUTHORS, u"Someone");
      item->SetDouble(KFIELD_DATEADDED, 45000.5);
      items.push_back(item);
    }
    const Clock::time_point start = Clock::now();
    worker->BeginManagedTransaction();
    for (int first = 0; first < count; first += perCall) worker->InsertRecords(items.data() + first, perCall);
    if (FAILED(worker->EndManagedTransaction())) state.SkipWithError("the transaction was not stored");
    const Clock::time_point middle = Clock::now();
    InsertBare(bare, count, perCall > 1);
    engine += Clock::now() - middle;
    store += middle - start;
    std::int64_t id = 0;
    if (FAILED(items.back()->GetInt64(KFIELD_ID, &id)) || id == 0) state.SkipWithError("no id came back");
    for (IKestruneRecord* item : items) item->Release();
    worker->ExecuteRawSQL("DELETE FROM KESTRUNE_COPYINFO WHERE RECORDID IN (SELECT ID FROM KESTRUNE_RECORDS "
                          "WHERE SUBID = 3); DELETE FROM KESTRUNE_RECORDS WHERE SUBID = 3;");
  }
  PQfinish(bare);
  const double inserted = static_cast<double>(count) * static_cast<double>(state.iterations());
  state.counters["items_per_second"] = inserted / Seconds(store);
  state.counters["engine_rows_per_second"] = inserted / Seconds(engine);
  state.counters["ratio_to_engine"] = Seconds(engine) / Seconds(store);
}

BENCHMARK(BM_ItemList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ItemsWhere)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullItems)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InsertInOneTransaction)
    ->Args({10000, 1})
    ->Args({10000, 10000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void Quiet(void*, const char16_t*) {}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!std::getenv("PGHOST")) {
    std::fprintf(stderr, "No PostgreSQL server: run through scripts/with-postgres.sh\n");
    return 1;
  }
  QuorSetDebugSink(&Quiet, nullptr);  // every query writes its statement
  QuorLoadResource(u"KestruneRes");
  if (!Exec("dbname=postgres", "CREATE DATABASE " + kDatabase + ";")) return 1;
  const std::u16string conninfo = u"dbname=" + std::u16string(kDatabase.begin(), kDatabase.end());
  const std::u16string login = conninfo + u"\tadmin\tadmin";
  int result = 0;
  QuorCreate(u"KestruneDLPG", u"IKestruneDataLayer", &layer);
  layer->Open(login.c_str(), &result);
  if (FAILED(layer->Open(login.c_str(), &result)) || FAILED(layer->AcquireDataWorker(&worker)) ||
      !Exec("dbname=" + kDatabase, GenerateItems(1, 10000) + GenerateItems(2, 100000)) ||
      !Exec("dbname=" + kDatabase, "VACUUM ANALYZE;")) {
    std::fprintf(stderr, "Could not set up the library\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  layer->Close();
  layer->Release();
  Exec("dbname=postgres", "DROP DATABASE " + kDatabase + " WITH (FORCE);");
  return 0;
}
