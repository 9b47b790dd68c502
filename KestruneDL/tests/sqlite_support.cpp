/*
 * Drives the store from two sides: through its component interfaces, and through a plain SQLite
 * connection that fills and checks the same file. SetUp routes debugger output into the fixture
 * and creates the layer; a test then opens or makes a library and may ask for the worker, which
 * needs the open layer. The free functions build parameter arrays and turn record getters into
 * plain values, with a marker value where a field is absent.
 */
#include "sqlite_support.h"

#include <fstream>
#include <sstream>

#include "KestruneAttachments.h"
#include "platform/diag.h"
#include "platform/text.h"

namespace sqlitetest {
namespace fs = std::filesystem;
namespace {
// The sink is a plain function, so it finds the running fixture's lines through this pointer. It
// is null between tests, and lines that arrive then are dropped.
std::vector<std::u16string>* capture = nullptr;
void Capture(void*, const char16_t* line) {
  if (capture) capture->emplace_back(line);
}
}  // namespace

Db::Db(const fs::path& file, int flags) {
  // SQLite normally gives a handle even when opening fails, so the message can be read from it and
  // the destructor still has to close it. Without the create flag a missing file is a failure.
  if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) ADD_FAILURE() << sqlite3_errmsg(db_);
}

Db::~Db() { sqlite3_close(db_); }

void Db::Exec(const std::string& sql) {
  char* error = nullptr;
  // Runs all statements in the text and stops at the first that fails; what ran before it stays.
  // The message is allocated by SQLite and must go back through sqlite3_free, which accepts null.
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) ADD_FAILURE() << error << "\n" << sql;
  sqlite3_free(error);
}

std::vector<std::string> Db::Column(const std::string& sql) {
  std::vector<std::string> values;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db_) << "\n" << sql;
    return values;
  }
  while (sqlite3_step(statement) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    // The text belongs to the statement and is valid only until the next step, so it is copied
    // here.
    values.emplace_back(sqlite3_column_type(statement, 0) == SQLITE_NULL ? "NULL" : (text ? text : ""));
  }
  sqlite3_finalize(statement);
  return values;
}

std::string Db::Scalar(const std::string& sql) {
  const std::vector<std::string> values = Column(sql);
  return values.empty() ? "<none>" : values.front();
}

std::string ReadTextFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

fs::path FixturePath(const std::string& name) { return fs::path(KESTRUNE_TESTDATA_DIR) / "sqlite" / name; }

void SQLiteStoreTest::SetUp() {
  ASSERT_FALSE(folder_.Path().empty());
  // The sink is set before the layer is created, so messages from its creation are caught as well.
  capture = &lines_;
  QuorSetDebugSink(&Capture, nullptr);
  ASSERT_EQ(QuorCreate(u"KestruneDL", u"IKestruneDataLayer", &layer_), S_OK);
}

void SQLiteStoreTest::TearDown() {
  // The layer goes while the sink still works, so its last lines have a place to go. The sink is
  // removed before the pointer is cleared and the fixture's lines vanish. The layer is null if
  // SetUp stopped early.
  if (layer_) layer_->Release();
  QuorSetDebugSink(nullptr, nullptr);
  capture = nullptr;
}

std::u16string SQLiteStoreTest::Connection(char16_t mode, const fs::path& file) {
  // Mode, bar, path: mode O and /a/b.kestrune give "O|/a/b.kestrune".
  return std::u16string(1, mode) + u"|" + plat::Utf8ToUtf16(file.string());
}

void SQLiteStoreTest::OpenLayer(char16_t mode, const fs::path& file) {
  int result = -1;
  ASSERT_EQ(layer_->Open(Connection(mode, file).c_str(), &result), S_OK);
  ASSERT_EQ(result, OPEN_OK);
}

fs::path SQLiteStoreTest::MakeLibrary(const std::string& name, const std::string& script) {
  const fs::path file = File(name);
  OpenLayer(u'N', file);
  if (!script.empty()) {
    // The script runs over a second connection while the layer keeps the library open. Without a
    // script the library stays as the store made it.
    Db db(file);
    db.Exec(ReadTextFile(FixturePath(script)));
  }
  return file;
}

IKestruneDataWorker* SQLiteStoreTest::Worker() {
  // Asked for once and then reused, so all calls in a test share one worker and its transaction
  // state.
  if (!worker_) {
    EXPECT_EQ(layer_->AcquireDataWorker(&worker_), S_OK);
  }
  return worker_;
}

std::vector<std::u16string> SQLiteStoreTest::TakeDebugLines() {
  std::vector<std::u16string> taken;
  // The swap empties the fixture's list, so a later DebugContains sees only lines written after
  // this call.
  taken.swap(lines_);
  return taken;
}

bool SQLiteStoreTest::DebugContains(const std::u16string& text) {
  for (const std::u16string& line : lines_) {
    if (line.find(text) != std::u16string::npos) return true;
  }
  return false;
}

SAFEARRAY* Parameters(std::initializer_list<std::int64_t> int64s) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(int64s.size()));
  LONG index = 0;
  for (const std::int64_t value : int64s) {
    plat::VariantHolder v;
    v.vt = VT_I8;
    v.llVal = value;
    SafeArrayPutElement(array, &index, static_cast<VARIANT*>(&v));
    ++index;
  }
  return array;
}

SAFEARRAY* TextParameters(std::initializer_list<const char16_t*> texts) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(texts.size()));
  LONG index = 0;
  for (const char16_t* text : texts) {
    plat::VariantHolder v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    // The array gets its own copy of the string, not this BSTR.
    SafeArrayPutElement(array, &index, static_cast<VARIANT*>(&v));
    ++index;
  }
  return array;
}

int CountOf(IKestruneRecordSet* set) {
  int count = -1;
  set->GetCount(&count);
  return count;
}

int TypeOf(IKestruneRecordSet* set) {
  // Starts at 0 because -1 is a real answer, the type of an empty set.
  int type = 0;
  set->GetType(&type);
  return type;
}

IKestruneRecord* At(IKestruneRecordSet* set, int index) {
  // The record stays with its set: callers do not release it, and they use it only while they hold
  // the set.
  IKestruneRecord* record = nullptr;
  EXPECT_EQ(set->GetRecord(index, &record), S_OK);
  return record;
}

std::int64_t IdOf(IKestruneRecord* record) {
  std::int64_t id = -1;
  record->GetInt64(KFIELD_ID, &id);
  return id;
}

std::u16string StringOf(IKestruneRecord* record, FieldId field) {
  const char16_t* text = nullptr;
  if (FAILED(record->GetString(field, &text)) || !text) return u"<absent>";
  return text;
}

std::vector<std::uint8_t> BlobOf(IKestruneRecord* record, FieldId field) {
  const void* bytes = nullptr;
  int size = 0;
  // An absent field and an empty blob both give an empty vector; HasBlob tells them apart.
  if (FAILED(record->GetBlob(field, &bytes, &size))) return {};
  const auto* begin = static_cast<const std::uint8_t*>(bytes);
  return {begin, begin + size};
}

bool HasBlob(IKestruneRecord* record, FieldId field) {
  const void* bytes = nullptr;
  int size = 0;
  return SUCCEEDED(record->GetBlob(field, &bytes, &size));
}

std::vector<std::int32_t> IntListOf(IKestruneRecord* record, FieldId field) {
  const std::vector<std::uint8_t> bytes = BlobOf(record, field);
  std::vector<std::int32_t> values;
  kestrune::UnpackInt32List(bytes.data(), static_cast<int>(bytes.size()), &values);
  return values;
}

// Gives the item `contents.size()` attachments with ids 100, 101, ...
void SetAttachments(IKestruneRecord* item, const std::vector<std::vector<BYTE>>& contents, std::int32_t type) {
  kestrune::AttachmentLists lists;
  lists.count = static_cast<std::int32_t>(contents.size());
  for (std::size_t i = 0; i < contents.size(); ++i) {
    lists.ids.push_back(100 + static_cast<std::int32_t>(i));
    lists.types.push_back(type);
    lists.sizes.push_back(static_cast<std::int32_t>(contents[i].size()));
    // Sixteen equal bytes per attachment, numbered from 1: two attachments give sixteen 1s
    // followed by sixteen 2s.
    lists.checksums.insert(lists.checksums.end(), 16, static_cast<BYTE>(i + 1));
    item->SetBlob(kestrune::AttachmentContentField(static_cast<int>(i)), contents[i].data(),
                  static_cast<int>(contents[i].size()));
  }
  kestrune::WriteAttachmentLists(item, lists);
  item->SetInt(KFIELD_ATTACHMENTCOUNT, lists.count);
}

}  // namespace sqlitetest
