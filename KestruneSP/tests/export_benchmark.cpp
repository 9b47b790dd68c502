// Speed of the exporter: 10,000 items from a SQLite library exported as CSV
// and as an HTML list through the component (loading, sorting and writing),
// and the writing stage alone over records already in memory. Reports items
// per second.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <vector>

#include "ExportFieldWriter.h"
#include "ExporterCsv.h"
#include "ExporterHtml.h"
#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneExport.h"
#include "IKestruneSQL.h"
#include "KestruneRecordType.h"
#include "QuorPublished.h"
#include "platform/diag.h"
#include "platform/text.h"

namespace {

// Used both to fill the library and to compute the items per second, so the rate stays right when
// the number is changed.
constexpr int kItems = 10000;
// The exports select by this category id, so NewItem has to store the same id in its records;
// otherwise they would find nothing.
constexpr std::int32_t kCategory = 50;
const FieldId kFields[] = {KFIELD_TITLE, KFIELD_AUTHORS, KFIELD_PUBLISHER, KFIELD_RATING, KFIELD_LISTPRICE,
                           KFIELD_GENRE, KFIELD_NOTES, KFIELD_DATEADDED, KFIELD_CUSTOMFIELDS};

// The caller owns the returned reference. The exporter is released after its run, while the
// objects made by Setup are kept.
template <class T>
T* Create(const char16_t* module, const char16_t* name) {
  T* object = nullptr;
  QuorCreate(module, name, &object);
  return object;
}

// The texts hold quotes, line breaks, tabs and markup on purpose, so that the writers' quoting and
// escaping is part of the measured work.
IKestruneRecord* NewItem(int i) {
  auto* record = Create<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
  record->SetType(RECORD_TYPE_ITEM);
  const std::u16string n = plat::Utf8ToUtf16(std::to_string(i));
  record->SetString(KFIELD_TITLE, (u"Title number " + n).c_str());
  record->SetString(KFIELD_AUTHORS, (u"Author " + n + u"\r\nSecond Author").c_str());
  record->SetString(KFIELD_PUBLISHER, u"Publisher \"Quoted\"");
  record->SetString(KFIELD_GENRE, u"Fiction\r\nAdventure");
  record->SetString(KFIELD_NOTES, u"Some notes with <markup> & more");
  record->SetString(KFIELD_LISTPRICE, u"12.50");
  record->SetString(KFIELD_CUSTOMFIELDS, u"Shelf\tA1\nBox\t7");
  // Ratings cycle through 0 to 50 (item 51 is back at 0) and the dates through 300 consecutive
  // days, so values repeat across the items.
  record->SetInt(KFIELD_RATING, i % 51);
  record->SetDouble(KFIELD_DATEADDED, 45000 + i % 300);
  record->SetInt(KFIELD_SUBID, kCategory);
  return record;
}

// The library, the services the exporter finds and the records in memory, made once.
struct Setup {
  Setup() {
    // An empty sink swallows debug output, which would otherwise add its own cost to the timings.
    QuorSetDebugSink([](void*, const char16_t*) {}, nullptr);
    QuorLoadResource(u"KestruneRes");
    layer = Create<IKestruneDataLayer>(u"KestruneDL", u"IKestruneDataLayer");
    sql = Create<IKestruneSQL>(u"KestruneDL", u"IKestruneSQL");
    int result = 0;
    layer->Open((u"N|" + plat::Utf8ToUtf16(dir.filePath("bench.kdb").toStdString())).c_str(), &result);
    // The exporter looks these services up by interface, so they are published before the first
    // exporter is created.
    quor::Publish<IKestruneDataLayer>(layer);
    quor::Publish<IKestruneSQL>(sql);
    IKestruneDataWorker* worker = nullptr;
    layer->AcquireDataWorker(&worker);
    // The same records serve twice: they are inserted into the library and stay in memory for
    // WriteFromMemory.
    for (int i = 0; i < kItems; ++i) records.push_back(NewItem(i));
    worker->BeginManagedTransaction();
    worker->InsertRecords(records.data(), static_cast<int>(records.size()));
    worker->EndManagedTransaction();
    layer->ReleaseDataWorker(&worker);
  }
  QTemporaryDir dir;
  IKestruneDataLayer* layer = nullptr;
  IKestruneSQL* sql = nullptr;
  std::vector<IKestruneRecord*> records;
};

// The first benchmark to run builds the setup before its timed loop starts. Later calls, including
// repeated runs of one benchmark, reuse it.
Setup& TheSetup() {
  static Setup* setup = new Setup;  // kept to the end of the process, as the components are
  return *setup;
}

void ExportThroughComponent(benchmark::State& state, EXPORTFORMAT format, const char* file) {
  Setup& setup = TheSetup();
  auto options = std::make_unique<EXPORTOPTIONS>();
  // The zeroed record also ends the strings: the separator and the target path are copied in below
  // without a terminator.
  std::memset(options.get(), 0, sizeof(EXPORTOPTIONS));
  options->Format = format;
  options->Scope = EXPORTSCOPE_SINGLEFILE;
  options->CsvSeparator[0] = u',';
  options->FieldCount = static_cast<std::int32_t>(std::size(kFields));
  std::copy(std::begin(kFields), std::end(kFields), options->FieldIds);
  const std::u16string target = plat::Utf8ToUtf16(setup.dir.filePath(file).toStdString());
  std::copy(target.begin(), target.end(), options->TargetPath);
  IKestruneExport* exporter = Create<IKestruneExport>(u"KestruneSP", u"IKestruneExport");
  exporter->SetOptions(options.get());
  const std::int64_t categories[] = {kCategory};
  // Only Export is timed. The iterations write to the same target file, with options set once
  // beforehand.
  for (auto _ : state) exporter->Export(EXPORTSOURCE_CATEGORIES, categories, 1);
  exporter->Release();
  // The count is multiplied by the iterations and divided by the measured time: 20 iterations in 2
  // seconds give 100,000 items per second.
  state.counters["items/s"] = benchmark::Counter(kItems, benchmark::Counter::kIsIterationInvariantRate);
}

// Runs a writer through the call order of a document without library, sorting or file, so the
// difference from the component's figures is the cost of those stages.
template <class Writer>
void WriteFromMemory(benchmark::State& state) {
  Setup& setup = TheSetup();
  kestrunesp::CExportFieldWriter fields;
  const std::vector<FieldId> list(std::begin(kFields), std::end(kFields));
  std::int64_t sum = 0;
  for (auto _ : state) {
    // A new writer per iteration keeps the output from piling up; the field writer and the price
    // sum carry over.
    Writer writer;
    writer.BeginDocument();
    writer.WriteFontTable();
    writer.BeginBody();
    for (IKestruneRecord* record : setup.records) {
      writer.BeginRecord();
      fields.Write(record, list, writer, false, &sum);
      writer.EndRecord();
    }
    writer.EndDocument();
    // Marks the output as used, so that the compiler can't drop the work that produced it.
    benchmark::DoNotOptimize(writer.OutputBytes());
  }
  state.counters["items/s"] = benchmark::Counter(kItems, benchmark::Counter::kIsIterationInvariantRate);
}

// The formats write to separate files in the shared temporary folder.
void BM_ExportCsv(benchmark::State& state) { ExportThroughComponent(state, EXPORTFORMAT_CSV, "bench.csv"); }
void BM_ExportHtml(benchmark::State& state) { ExportThroughComponent(state, EXPORTFORMAT_HTML, "bench.html"); }
void BM_WriteCsv(benchmark::State& state) { WriteFromMemory<kestrunesp::CExporterCsv>(state); }
void BM_WriteHtml(benchmark::State& state) { WriteFromMemory<kestrunesp::CExporterHtml>(state); }

BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteHtml)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
