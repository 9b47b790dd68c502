/*
 * Gives each test a database of its own on the server, hooks that catch debugger lines and message
 * boxes, and a store layer to work with, and removes them all again afterwards. SetUp creates the
 * database before the layer, and TearDown releases the layer before dropping the database. Db
 * reaches the server directly through libpq, so a test can check stored rows without relying on
 * the store. The free functions build parameter arrays and read records, turning absent values
 * into fixed marks that a failed comparison will show.
 */
#include "pg_support.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cctype>
#include <fstream>
#include <sstream>
#include <thread>

#include "KestruneAttachments.h"
#include "platform/diag.h"
#include "platform/testing/postgres.h"
#include "platform/text.h"

namespace pgtest {
namespace {

// The hooks are plain functions, so they find the running fixture's lists through these pointers.
// SetUp points them at its members and TearDown clears them; while they are null, captured text is
// dropped.
std::vector<std::u16string>* captureLines = nullptr;
std::vector<std::u16string>* captureBoxes = nullptr;

void CaptureLine(void*, const char16_t* line) {
  if (captureLines) captureLines->emplace_back(line);
}

// Answering IDOK at once keeps a message box from holding up the test run.
int CaptureBox(void*, HWND, const char16_t* text, const char16_t*, UINT) {
  if (captureBoxes) captureBoxes->emplace_back(text);
  return IDOK;
}

// The process id separates parallel test processes and the counter separates tests within one. For
// process 4711 the first name could be kt_4711_0_failedimportleavesnolibrary.
std::string UniqueDatabaseName() {
  static std::atomic<int> counter{0};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "kt_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_";
  for (const char c : std::string(info ? info->name() : "test")) {
    // PostgreSQL cuts identifiers at 63 bytes, so the name stops at 60.
    if (name.size() >= 60) break;
    // Lower case matters: the name stands unquoted in CREATE DATABASE, which folds it, but a
    // conninfo and datname are matched as written.
    name += static_cast<char>(std::isalnum(static_cast<unsigned char>(c)) ? std::tolower(c) : '_');
  }
  return name;
}

}  // namespace

Db::Db(const std::string& conninfo) {
  connection_ = PQconnectdb(conninfo.c_str());
  // A failed connection is reported but still kept, as libpq wants PQfinish in that case too.
  if (PQstatus(connection_) != CONNECTION_OK) ADD_FAILURE() << PQerrorMessage(connection_);
}

Db::~Db() { PQfinish(connection_); }

void Db::Exec(const std::string& sql) {
  // PQexec accepts several statements at once and runs them as one transaction unless the text
  // controls transactions itself, so a script that fails midway stores nothing.
  PGresult* result = PQexec(connection_, sql.c_str());
  const ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) ADD_FAILURE() << PQresultErrorMessage(result) << sql;
  PQclear(result);
}

std::vector<std::string> Db::Column(const std::string& sql) {
  std::vector<std::string> values;
  PGresult* result = PQexec(connection_, sql.c_str());
  if (PQresultStatus(result) != PGRES_TUPLES_OK) {
    ADD_FAILURE() << PQresultErrorMessage(result) << sql;
  } else {
    // PQgetvalue gives an empty string for NULL, so only PQgetisnull can tell the two apart.
    for (int row = 0; row < PQntuples(result); ++row)
      values.emplace_back(PQgetisnull(result, row, 0) ? "NULL" : PQgetvalue(result, row, 0));
  }
  PQclear(result);
  return values;
}

std::string Db::Scalar(const std::string& sql) {
  const std::vector<std::string> values = Column(sql);
  // Also the answer after a failed query, whose error Column has already reported.
  return values.empty() ? "<none>" : values.front();
}

void PgStoreTest::SetUp() {
  // Skipping here leaves database_ empty, which tells TearDown that there is nothing to drop.
  KESTRUNE_SKIP_WITHOUT_POSTGRES();
  database_ = UniqueDatabaseName();
  // Sent alone, since CREATE DATABASE cannot run inside a transaction block.
  Db("dbname=postgres").Exec("CREATE DATABASE " + database_ + ";");
  // Capturing starts before the component is loaded, so its first messages are caught as well.
  captureLines = &lines_;
  captureBoxes = &messageBoxes_;
  QuorSetDebugSink(&CaptureLine, nullptr);
  QuorSetMessageBoxHook(&CaptureBox, nullptr);
  ASSERT_EQ(QuorLoadResource(u"KestruneRes"), S_OK);
  ASSERT_EQ(QuorCreate(u"KestruneDLPG", u"IKestruneDataLayer", &layer_), S_OK);
}

void PgStoreTest::TearDown() {
  // Released while the hooks are still in place, so messages from closing down are captured too.
  if (layer_) layer_->Release();
  layer_ = nullptr;
  QuorSetDebugSink(nullptr, nullptr);
  QuorSetMessageBoxHook(nullptr, nullptr);
  captureLines = nullptr;
  captureBoxes = nullptr;
  // Runs from the postgres database because a session cannot drop the one it is connected to.
  // FORCE ends sessions that are still open.
  if (!database_.empty()) Db("dbname=postgres").Exec("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE);");
}

std::u16string PgStoreTest::Conninfo() const { return plat::Utf8ToUtf16(Conninfo8()); }

std::u16string PgStoreTest::Text(const std::u16string& user, const std::u16string& password,
                                 const std::u16string& importPath) const {
  std::u16string text = Conninfo();
  for (const std::u16string* part : {&user, &password, &importPath}) {
    // An empty part is left out together with its TAB, so later parts move up: an import path
    // needs both user and password before it.
    if (!part->empty()) text += u"\t" + *part;
  }
  return text;
}

void PgStoreTest::CreateAndLogIn() {
  int result = -1;
  // The first Open creates the library and answers OPEN_CREATED; the same text a second time logs
  // in and answers OPEN_OK.
  ASSERT_EQ(layer_->Open(Text(u"admin", u"admin").c_str(), &result), S_OK);
  ASSERT_EQ(result, OPEN_CREATED);
  ASSERT_EQ(layer_->Open(Text(u"admin", u"admin").c_str(), &result), S_OK);
  ASSERT_EQ(result, OPEN_OK);
}

IKestruneDataWorker* PgStoreTest::Worker() {
  if (!worker_) {
    EXPECT_EQ(layer_->AcquireDataWorker(&worker_), S_OK);
  }
  return worker_;
}

void PgLibraryTest::SetUp() {
  PgStoreTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  CreateAndLogIn();
  worker = Worker();
  ASSERT_NE(worker, nullptr);
}

void PgStoreTest::CutOffLibrary() {
  Db server("dbname=postgres");
  // New sessions are refused before the open ones are ended; the other way round, a client could
  // reconnect in between.
  server.Exec("ALTER DATABASE " + database_ + " ALLOW_CONNECTIONS false;");
  server.Exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + database_ + "';");
}

void PgStoreTest::RestoreLibrary() { Db("dbname=postgres").Exec("ALTER DATABASE " + database_ + " ALLOW_CONNECTIONS true;"); }

bool PgStoreTest::LibraryBack() {
  layer_->Reconnect();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Starting from the lost state makes a first call that fails return false.
  int state = LIBRARY_CONNECTION_LOST;
  while (SUCCEEDED(layer_->GetConnectionState(&state)) && state != LIBRARY_CONNECTED) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return state == LIBRARY_CONNECTED;
}

bool PgStoreTest::DebugContains(const std::u16string& text) const {
  for (const auto& line : lines_) {
    if (line.find(text) != std::u16string::npos) return true;
  }
  return false;
}

std::string ReadTextFile(const std::string& path) {
  // A file that cannot be opened gives an empty string, not an error.
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {
SAFEARRAY* VariantArray(const std::vector<VARIANT>& values) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(values.size()));
  for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i) {
    VARIANT value = values[static_cast<std::size_t>(i)];
    // The array stores its own copy, so the original is cleared right after. This also frees the
    // strings made by TextParameters, whose list must not be cleared again.
    SafeArrayPutElement(array, &i, &value);
    VariantClear(&value);
  }
  return array;
}
}  // namespace

SAFEARRAY* Int64Parameters(std::initializer_list<std::int64_t> values) {
  std::vector<VARIANT> list;
  for (const std::int64_t value : values) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I8;
    v.llVal = value;
    list.push_back(v);
  }
  return VariantArray(list);
}

SAFEARRAY* IntParameter(std::int32_t value) {
  VARIANT v;
  VariantInit(&v);
  // Goes in as VT_INT, unlike the VT_I8 values of Int64Parameters.
  v.vt = VT_INT;
  v.intVal = value;
  return VariantArray({v});
}

SAFEARRAY* TextParameters(std::initializer_list<const char16_t*> texts) {
  std::vector<VARIANT> list;
  for (const char16_t* text : texts) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    // A null text becomes a string parameter without a string.
    v.bstrVal = text ? SysAllocString(text) : nullptr;
    list.push_back(v);
  }
  return VariantArray(list);
}

IKestruneRecord* NewRecord(int type) {
  IKestruneRecord* record = nullptr;
  // Records come from the KestruneDL module, in tests of the PostgreSQL store too. The caller
  // releases the record.
  EXPECT_EQ(QuorCreate(u"KestruneDL", u"IKestruneRecord", &record), S_OK);
  if (record) record->SetType(type);
  return record;
}

int CountOf(IKestruneRecordSet* set) {
  // -1 sets a missing set apart from an empty one.
  int count = -1;
  if (set) set->GetCount(&count);
  return count;
}

int TypeOf(IKestruneRecordSet* set) {
  int type = -2;
  if (set) set->GetType(&type);
  return type;
}

IKestruneRecord* At(IKestruneRecordSet* set, int index) {
  IKestruneRecord* record = nullptr;
  if (set) set->GetRecord(index, &record);
  return record;
}

std::int64_t Int64Of(IKestruneRecord* record, FieldId field) {
  std::int64_t value = -999;
  if (record) record->GetInt64(field, &value);
  return value;
}

std::int32_t IntOf(IKestruneRecord* record, FieldId field) {
  std::int32_t value = -999;
  if (record) record->GetInt(field, &value);
  return value;
}

std::u16string StringOf(IKestruneRecord* record, FieldId field) {
  const char16_t* text = nullptr;
  if (!record || FAILED(record->GetString(field, &text)) || !text) return u"<absent>";
  return text;
}

std::vector<std::int32_t> IntListOf(IKestruneRecord* record, FieldId field) {
  const void* bytes = nullptr;
  int size = 0;
  std::vector<std::int32_t> values;
  // An absent field gives an empty list, the same as a list without entries.
  if (record && SUCCEEDED(record->GetBlob(field, &bytes, &size))) kestrune::UnpackInt32List(bytes, size, &values);
  return values;
}

std::string BlobOf(IKestruneRecord* record, FieldId field) {
  const void* bytes = nullptr;
  int size = 0;
  if (!record || FAILED(record->GetBlob(field, &bytes, &size))) return "<absent>";
  // Built from pointer and size, so zero bytes inside the content are kept.
  return std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

std::map<FieldId, std::string> Snapshot(IKestruneRecord* record) {
  std::map<FieldId, std::string> values;
  // A getter that fails adds no key, so an absent field stays distinct from a zero or an empty
  // text.
  const auto take = [&](FieldId id, FieldValueType type) {
    std::int32_t i = 0;
    std::int64_t l = 0;
    double d = 0;
    const char16_t* text = nullptr;
    switch (type) {
      case FIELD_TYPE_INT32:
        if (SUCCEEDED(record->GetInt(id, &i))) values[id] = std::to_string(i);
        break;
      case FIELD_TYPE_INT64:
        if (SUCCEEDED(record->GetInt64(id, &l))) values[id] = std::to_string(l);
        break;
      case FIELD_TYPE_DOUBLE:
        // to_string writes six decimals, so smaller differences do not show: 0.0000001 becomes
        // 0.000000.
        if (SUCCEEDED(record->GetDouble(id, &d))) values[id] = std::to_string(d);
        break;
      case FIELD_TYPE_STRING:
        if (SUCCEEDED(record->GetString(id, &text)) && text) values[id] = plat::Utf16ToUtf8(text);
        break;
      case FIELD_TYPE_BLOB:
        if (BlobOf(record, id) != "<absent>") values[id] = BlobOf(record, id);
        break;
    }
  };
  for (const KestruneFieldInfo& field : kKestruneFields) take(field.id, field.type);
  // Content fields 1 to 15 are asked for by computed id, in addition to the field table.
  for (int i = 1; i < 16; ++i) take(kestrune::AttachmentContentField(i), FIELD_TYPE_BLOB);
  return values;
}

}  // namespace pgtest
