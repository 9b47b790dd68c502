/*
 * Gives a lending test a PostgreSQL database of its own, reached by two routes: the data layer
 * with its worker, which inserts records, and a plain libpq connection for direct SQL. Set-up
 * creates the database, opens the layer on it and publishes the layer and the SQL builder;
 * tear-down unpublishes both, gives up the connections and only then drops the database. The
 * record helpers go through Insert, which lets a callback fill the record and then reads the id
 * from that same record.
 */
#include "lending_support.h"

#include <QtTest/QTest>

#include <functional>

#include "IKestruneRecord.h"
#include "KestruneFields.h"
#include "KestruneRecordType.h"
#include "QuorPublished.h"
#include "platform/testing/postgres.h"
#include "platform/text.h"

namespace kestruneui::panes::test {
namespace {

void ExecOn(PGconn* connection, const std::string& sql) {
  PGresult* result = PQexec(connection, sql.c_str());
  const ExecStatusType status = PQresultStatus(result);
  EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << PQresultErrorMessage(result) << sql;
  PQclear(result);
}

}  // namespace

void ExecOnDatabase(const std::string& database, const std::string& sql) {
  // A failed connect still gives a handle, on which the statement then fails and ExecOn reports
  // it. PQfinish must free the handle in both cases.
  PGconn* connection = PQconnectdb(("dbname=" + database).c_str());
  ExecOn(connection, sql);
  PQfinish(connection);
}

bool WaitUntil(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10000); }

void LendingTest::SetUp() {
  PaneTest::SetUp();
  KESTRUNE_SKIP_WITHOUT_POSTGRES();
  static int counter = 0;
  // The process id keeps parallel runs apart and the counter the tests of one run: process 4242
  // makes kl_4242_0, then kl_4242_1. The name is all lower case because PostgreSQL folds unquoted
  // names, while dbname= is taken literally.
  database_ = "kl_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
  ExecOnDatabase("postgres", "CREATE DATABASE " + database_ + ";");
  sql_ = PQconnectdb(("dbname=" + database_).c_str());
  layer_ = quor::CreateObject<IKestruneDataLayer>(u"KestruneDLPG", u"IKestruneDataLayer");
  ASSERT_NE(layer_, nullptr);
  const std::u16string text = u"dbname=" + plat::Utf8ToUtf16(database_) + u"\tadmin\tadmin";
  int result = -1;
  // The same text is opened twice: the first open must find the empty database and report it as
  // created, the second must find what the first one made.
  ASSERT_EQ(layer_->Open(text.c_str(), &result), S_OK);
  ASSERT_EQ(result, OPEN_CREATED);
  ASSERT_EQ(layer_->Open(text.c_str(), &result), S_OK);
  ASSERT_EQ(result, OPEN_OK);
  ASSERT_EQ(layer_->AcquireDataWorker(&worker_), S_OK);
  quor::Publish<IKestruneDataLayer>(layer_.get());
  builder_ = quor::CreateObject<IKestruneSQL>(u"KestruneDLPG", u"IKestruneSQL");
  ASSERT_NE(builder_, nullptr);
  quor::Publish<IKestruneSQL>(builder_.get());
  Int(InfoIntOption::ReadOnly) = 0;
}

// Also runs after a skipped or half-finished SetUp, hence the checks for null and empty. The
// worker goes back before the layer is closed, because it is released through the layer.
void LendingTest::TearDown() {
  quor::Unpublish<IKestruneDataLayer>();
  quor::Unpublish<IKestruneSQL>();
  builder_ = {};
  if (worker_) layer_->ReleaseDataWorker(&worker_);
  if (layer_) layer_->Close();
  layer_ = {};
  if (sql_) PQfinish(sql_);
  // Sent from the postgres database, since no session can drop the database it is connected to.
  // FORCE ends sessions still left on it, which would otherwise make the drop fail.
  if (!database_.empty()) ExecOnDatabase("postgres", "DROP DATABASE " + database_ + " WITH (FORCE);");
  PaneTest::TearDown();
}

std::string LendingTest::Scalar(const std::string& sql) {
  PGresult* result = PQexec(sql_, sql.c_str());
  EXPECT_EQ(PQresultStatus(result), PGRES_TUPLES_OK) << PQresultErrorMessage(result) << sql;
  std::string value;
  // PQgetvalue gives an empty string for NULL too, so PQgetisnull is asked first. The text is
  // copied here because PQclear frees it.
  if (PQntuples(result) > 0) value = PQgetisnull(result, 0, 0) ? "NULL" : PQgetvalue(result, 0, 0);
  PQclear(result);
  return value;
}

void LendingTest::Exec(const std::string& sql) { ExecOn(sql_, sql); }

// An idField of 0 means that no id is wanted, and the answer is then -1, as for a copy.
std::int64_t LendingTest::Insert(int type, FieldId idField, const std::function<void(IKestruneRecord*)>& fill) {
  auto record = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
  record->SetType(type);
  fill(record.get());
  IKestruneRecord* records[] = {record.get()};
  EXPECT_EQ(worker_->InsertRecords(records, 1), S_OK);
  std::int64_t id = -1;
  if (idField) record->GetInt64(idField, &id);
  return id;
}

std::int64_t LendingTest::InsertItem(const char16_t* title) {
  return Insert(RECORD_TYPE_ITEM, KFIELD_ID, [&](IKestruneRecord* item) {
    item->SetString(KFIELD_TITLE, title);
    item->SetInt(KFIELD_SUBID, 1);
  });
}

void LendingTest::AddCopy(std::int64_t item, std::int64_t number, const char16_t* status) {
  Insert(RECORD_TYPE_COPYINFO, 0, [&](IKestruneRecord* copy) {
    copy->SetInt64(KFIELD_COPY_RECORDID, item);
    copy->SetInt64(KFIELD_COPY_COPYINDEX, number);
    copy->SetString(KFIELD_COPY_STATUS, status);
  });
}

std::int64_t LendingTest::AddContact(const char16_t* name) {
  return Insert(RECORD_TYPE_CONTACT, KFIELD_CONTACT_ID,
                [&](IKestruneRecord* contact) { contact->SetString(KFIELD_CONTACT_NAME, name); });
}

std::int64_t LendingTest::Lend(std::int64_t item, std::int64_t number, const char16_t* op, std::int64_t contact,
                               double time) {
  return Insert(RECORD_TYPE_COPYCHECK, KFIELD_CHECK_ID, [&](IKestruneRecord* loan) {
    loan->SetInt64(KFIELD_CHECK_RECORDID, item);
    loan->SetInt64(KFIELD_CHECK_COPYINDEX, number);
    loan->SetString(KFIELD_CHECK_CHECKOP, op);
    // A negative contact leaves out the contact and both times, so the time argument is then
    // ignored. Otherwise the due value is time plus 14: 100 becomes 114.
    if (contact < 0) return;
    loan->SetDouble(KFIELD_CHECK_CHECKTIME, time);
    loan->SetDouble(KFIELD_CHECK_CHECKDUE, time + 14);
    loan->SetInt64(KFIELD_CHECK_CONTACTID, contact);
  });
}

}  // namespace kestruneui::panes::test
