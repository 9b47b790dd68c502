#pragma once
// Shared set-up of the PostgreSQL store tests: a database of the test's own
// on the throwaway server (skipped without one), the store's objects from
// the component, captured debugger output and message boxes, direct SQL on
// the test database and record helpers.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneRecordSet.h"
#include "KestruneQueryIds.h"

namespace pgtest {

// A connection of the test's own, finished at scope end.
class Db {
public:
  explicit Db(const std::string& conninfo);
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  ~Db();
  PGconn* get() const { return connection_; }
  void Exec(const std::string& sql);
  // The first column of each row, as text ("NULL" for NULL).
  std::vector<std::string> Column(const std::string& sql);
  std::string Scalar(const std::string& sql);

private:
  PGconn* connection_ = nullptr;
};

class PgStoreTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // The conninfo of the test's database, as UTF-16 and UTF-8.
  std::u16string Conninfo() const;
  std::string Conninfo8() const { return "dbname=" + database_; }
  // conninfo, user, password and import path joined with TABs (empty parts left out).
  std::u16string Text(const std::u16string& user, const std::u16string& password,
                      const std::u16string& importPath = u"") const;
  // Creates a library with the administrator password "admin" and logs in.
  void CreateAndLogIn();
  IKestruneDataWorker* Worker();  // a worker of layer_, acquired once
  bool DebugContains(const std::u16string& text) const;
  // The library's server stops answering: the test database refuses new
  // sessions and the open ones are ended. RestoreLibrary takes sessions again.
  void CutOffLibrary();
  void RestoreLibrary();
  // Waits (20 s at most) for layer_ to have connected again, asking it to try at once.
  bool LibraryBack();

  std::string database_;
  IKestruneDataLayer* layer_ = nullptr;
  IKestruneDataWorker* worker_ = nullptr;
  std::vector<std::u16string> lines_;
  std::vector<std::u16string> messageBoxes_;
};

// A test on a library created with the administrator password "admin",
// logged in, with `worker` acquired.
class PgLibraryTest : public PgStoreTest {
protected:
  void SetUp() override;
  IKestruneDataWorker* worker = nullptr;
};

std::string ReadTextFile(const std::string& path);

// Parameter arrays of VARIANTs for AcquireRecordSet.
SAFEARRAY* Int64Parameters(std::initializer_list<std::int64_t> values);
SAFEARRAY* IntParameter(std::int32_t value);
SAFEARRAY* TextParameters(std::initializer_list<const char16_t*> texts);

IKestruneRecord* NewRecord(int type);
int CountOf(IKestruneRecordSet* set);
int TypeOf(IKestruneRecordSet* set);
IKestruneRecord* At(IKestruneRecordSet* set, int index);
std::int64_t Int64Of(IKestruneRecord* record, FieldId field);  // -999 when absent
std::int32_t IntOf(IKestruneRecord* record, FieldId field);    // -999 when absent
std::u16string StringOf(IKestruneRecord* record, FieldId field);  // u"<absent>" when absent
std::vector<std::int32_t> IntListOf(IKestruneRecord* record, FieldId field);
std::string BlobOf(IKestruneRecord* record, FieldId field);  // "<absent>" when absent

// Every value a record holds, keyed by field id (content fields included),
// written as text; for comparing records field by field.
std::map<FieldId, std::string> Snapshot(IKestruneRecord* record);

}  // namespace pgtest
