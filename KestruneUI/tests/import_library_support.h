/*
 * Gives each test a new PostgreSQL database and publishes a SQL object and a data layer opened on
 * it, so the import engine works on real storage. SetUp creates the database, opens it and then
 * publishes the layer; TearDown unpublishes, releases and drops it. The item helpers borrow a data
 * worker from layer_ and hand it back before they return, so they need a SetUp that ran to its
 * end.
 */
#pragma once
// The engine's tests against a real PostgreSQL library: a database of its
// own for each test, made as a library with a login and published as the
// data layer. Skipped without a server (run through scripts/with-postgres.sh).
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneSQL.h"
#include "KestruneFields.h"
#include "KestruneQueryIds.h"
#include "QuorPublished.h"
#include "panes/LendingStore.h"
#include "import_engine_support.h"
#include "platform/testing/postgres.h"
#include "platform/text.h"

namespace kestruneui::test {

// Uses a connection of its own for one statement. PGRES_COMMAND_OK means success without rows, so
// a SELECT would count as a failure here, as does a connection that could not be made.
inline void Exec(const std::string& conninfo, const std::string& sql) {
  PGconn* connection = PQconnectdb(conninfo.c_str());
  PGresult* result = PQexec(connection, sql.c_str());
  if (PQresultStatus(result) != PGRES_COMMAND_OK) ADD_FAILURE() << PQresultErrorMessage(result);
  PQclear(result);
  PQfinish(connection);
}

class LibraryImportTest : public ImportEngineTest {
protected:
  void SetUp() override {
    KESTRUNE_SKIP_WITHOUT_POSTGRES();
    ImportEngineTest::SetUp();
    static std::atomic<int> counter{0};
    // The process id keeps parallel test runs apart and the counter the tests of one run: process
    // 812 makes kimport_812_0, then kimport_812_1.
    database_ = "kimport_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    Exec("dbname=postgres", "CREATE DATABASE " + database_ + ";");
    ASSERT_EQ(QuorCreate(u"KestruneDLPG", u"IKestruneDataLayer", &layer_), S_OK);
    ASSERT_EQ(QuorCreate(u"KestruneDLPG", u"IKestruneSQL", &sql_), S_OK);
    quor::Publish<IKestruneSQL>(sql_);
    // The login follows the connection string as two tab-separated fields; ReopenReadOnly leaves
    // both out.
    const std::u16string open = plat::Utf8ToUtf16("dbname=" + database_) + u"\tadmin\tadmin";
    int result = -1;
    ASSERT_EQ(layer_->Open(open.c_str(), &result), S_OK);
    ASSERT_EQ(result, OPEN_CREATED);
    // The first call made the library, the second must find it. Both return S_OK, so only result
    // tells them apart.
    ASSERT_EQ(layer_->Open(open.c_str(), &result), S_OK);
    ASSERT_EQ(result, OPEN_OK);
    quor::Publish<IKestruneDataLayer>(layer_);
  }
  // Opens the library again without a login: the layer may only read.
  void ReopenReadOnly() {
    layer_->Close();
    int result = -1;
    ASSERT_EQ(layer_->Open(plat::Utf8ToUtf16("dbname=" + database_).c_str(), &result), S_OK);
    ASSERT_EQ(result, OPEN_OK);
  }
  void TearDown() override {
    // TearDown also runs after a skip. The name is still empty then and the base SetUp was not
    // reached, so there is nothing to undo.
    if (database_.empty()) return;
    ImportEngineTest::TearDown();
    quor::Unpublish<IKestruneDataLayer>();
    quor::Unpublish<IKestruneSQL>();
    if (sql_) sql_->Release();
    if (layer_) {
      layer_->Close();
      layer_->Release();
    }
    // FORCE ends sessions still connected to the database, which would otherwise make the drop
    // fail.
    Exec("dbname=postgres", "DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE);");
  }

  std::int64_t InsertItem(std::initializer_list<std::pair<FieldId, const char16_t*>> texts) {
    auto record = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
    record->SetType(1);
    for (const auto& [id, text] : texts) record->SetString(id, text);
    IKestruneDataWorker* worker = nullptr;
    layer_->AcquireDataWorker(&worker);
    IKestruneRecord* records[] = {record.get()};
    EXPECT_EQ(worker->InsertRecords(records, 1), S_OK);
    layer_->ReleaseDataWorker(&worker);
    std::int64_t id = 0;
    // The insert writes the new id back into the record passed to it; 0 is returned if none can be
    // read.
    record->GetInt64(KFIELD_ID, &id);
    return id;
  }

  // The stored item, all fields, as a record of the caller's own.
  quor::RootPtr<IKestruneRecord> Item(std::int64_t id) {
    auto copy = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
    IKestruneDataWorker* worker = nullptr;
    layer_->AcquireDataWorker(&worker);
    SAFEARRAY* parameters = kestruneui::panes::IdParameters({&id, 1});
    IKestruneRecordSet* set = nullptr;
    int count = 0;
    if (SUCCEEDED(worker->AcquireRecordSet(&set, QUERY_ITEM_ATTACHMENTS, nullptr, parameters)) && set &&
        SUCCEEDED(set->GetCount(&count)) && count == 1) {
      IKestruneRecord* stored = nullptr;
      set->GetRecord(0, &stored);
      // Copied while the set is still held, since stored is only lent by it. An unknown id or a
      // failed query gives a null pointer instead.
      copy->CopyFrom(stored, 1);
    } else {
      copy.reset();
    }
    if (set) worker->ReleaseRecordSet(&set);
    layer_->ReleaseDataWorker(&worker);
    return copy;
  }

  int ItemCount() {
    IKestruneDataWorker* worker = nullptr;
    layer_->AcquireDataWorker(&worker);
    IKestruneRecordSet* set = nullptr;
    // Stays -1 if the query fails, so a failure can't pass for an empty library.
    int count = -1;
    if (SUCCEEDED(worker->AcquireRecordSet(&set, QUERY_ITEM_IDS_WHERE, nullptr, nullptr)) && set) set->GetCount(&count);
    if (set) worker->ReleaseRecordSet(&set);
    layer_->ReleaseDataWorker(&worker);
    return count;
  }

  static std::u16string Text(IKestruneRecord* record, FieldId id) {
    const char16_t* text = nullptr;
    return record && SUCCEEDED(record->GetString(id, &text)) && text ? text : u"<absent>";
  }

  std::string database_;
  IKestruneDataLayer* layer_ = nullptr;
  IKestruneSQL* sql_ = nullptr;
};

}  // namespace kestruneui::test
