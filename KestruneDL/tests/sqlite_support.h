#pragma once
// Shared set-up of the SQLite store tests: a temp folder per test, the
// store's objects from the component, captured debugger output, fixture
// scripts and direct reads of the library file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneRecordSet.h"
#include "KestruneQueryIds.h"
#include "platform/testing/temp_folder.h"

namespace sqlitetest {

// An engine connection of the test's own, closed at scope end.
class Db {
public:
  explicit Db(const std::filesystem::path& file, int flags = SQLITE_OPEN_READWRITE);
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  ~Db();
  sqlite3* get() const { return db_; }
  void Exec(const std::string& sql);
  // The first column of each row of `sql`, as text ("NULL" for NULL).
  std::vector<std::string> Column(const std::string& sql);
  std::string Scalar(const std::string& sql);

private:
  sqlite3* db_ = nullptr;
};

std::string ReadTextFile(const std::filesystem::path& file);
std::filesystem::path FixturePath(const std::string& name);

class SQLiteStoreTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path File(const std::string& name) const { return folder_ / name; }
  static std::u16string Connection(char16_t mode, const std::filesystem::path& file);
  // Opens `file` through a new layer (mode O or N); fails the test otherwise.
  void OpenLayer(char16_t mode, const std::filesystem::path& file);
  // A library made by the store, then filled by fixture script `script`.
  std::filesystem::path MakeLibrary(const std::string& name, const std::string& script = "");
  IKestruneDataWorker* Worker();
  // Lines written to the debugger output since the last call.
  std::vector<std::u16string> TakeDebugLines();
  bool DebugContains(const std::u16string& text);

  kestrune::testing::TempFolder folder_;
  IKestruneDataLayer* layer_ = nullptr;
  IKestruneDataWorker* worker_ = nullptr;
  std::vector<std::u16string> lines_;
};

// A parameter array of VARIANTs for AcquireRecordSet.
SAFEARRAY* Parameters(std::initializer_list<std::int64_t> int64s);
SAFEARRAY* TextParameters(std::initializer_list<const char16_t*> texts);

int CountOf(IKestruneRecordSet* set);
int TypeOf(IKestruneRecordSet* set);
IKestruneRecord* At(IKestruneRecordSet* set, int index);
std::int64_t IdOf(IKestruneRecord* record);
std::u16string StringOf(IKestruneRecord* record, FieldId field);  // u"<absent>" when absent
std::vector<std::uint8_t> BlobOf(IKestruneRecord* record, FieldId field);
bool HasBlob(IKestruneRecord* record, FieldId field);
std::vector<std::int32_t> IntListOf(IKestruneRecord* record, FieldId field);
// Gives the item `contents.size()` attachments with ids 100, 101, ...
void SetAttachments(IKestruneRecord* item, const std::vector<std::vector<BYTE>>& contents, std::int32_t type = 1);

}  // namespace sqlitetest
