// What the delete question counts, on the real server store (through
// scripts/with-postgres.sh; skipped without one): items with a copy lent now.
#include "IKestruneSQL.h"
#include "ItemCopies.h"
#include "QuorPublished.h"
#include "pg_support.h"

namespace kestrunefrm::test {
namespace {

using LoanCountTest = pgtest::PgLibraryTest;

// Builds three items with different loan histories, publishes the SQL builder and asks
// CountItemsOnLoan about them. The two lambdas do the setup: item stores a record through the
// worker and returns its new id, and loan writes the check rows straight into the tables. The
// count works on items, not on copies or on past checks. The builder has to be published before
// the first count that has a worker.
TEST_F(LoanCountTest, ItemsWithACopyLentNowAreCountedOnce) {
  pgtest::Db db(Conninfo8());
  const auto item = [&](const char16_t* title) {
    IKestruneRecord* record = pgtest::NewRecord(RECORD_TYPE_ITEM);
    record->SetString(KFIELD_TITLE, title);
    EXPECT_EQ(worker->InsertRecords(&record, 1), S_OK);
    const std::int64_t id = pgtest::Int64Of(record, KFIELD_ID);
    record->Release();
    return id;
  };
  // Adds a row to the check history and points the copy's CHECKID at it, so the latest call
  // decides the copy's state. The UPDATE creates no row: a copy missing from KESTRUNE_COPYINFO
  // would stay without a check.
  const auto loan = [&](std::int64_t id, int copy, const char* op) {
    const std::string check =
        db.Scalar("INSERT INTO KESTRUNE_COPYCHECK (RECORDID, COPYINDEX, CHECKOP, CONTACTID) VALUES (" +
                  std::to_string(id) + ", " + std::to_string(copy) + ", '" + op + "', 1) RETURNING ID;");
    db.Exec("UPDATE KESTRUNE_COPYINFO SET CHECKID = " + check + " WHERE RECORDID = " + std::to_string(id) +
            " AND COPYINDEX = " + std::to_string(copy) + ";");
  };
  const std::int64_t twice = item(u"Twice");
  const std::int64_t returned = item(u"Returned");
  const std::int64_t idle = item(u"Idle");
  db.Exec("INSERT INTO KESTRUNE_COPYINFO (RECORDID, COPYINDEX, STATUS) VALUES (" + std::to_string(twice) +
          ", 2, 'Available');");
  loan(twice, 1, "CheckOut");
  loan(twice, 2, "CheckOut");
  loan(returned, 1, "CheckOut");
  // The CheckOut row stays in the history, but CHECKID now names the Return row.
  loan(returned, 1, "Return");
  // The copies' query reads the item ids through the published filter builder.
  IKestruneSQL* builder = nullptr;
  ASSERT_EQ(QuorCreate(u"KestruneDLPG", u"IKestruneSQL", &builder), S_OK);
  ASSERT_EQ(quor::Publish<IKestruneSQL>(builder), S_OK);
  const std::int64_t all[] = {twice, returned, idle};
  // twice has two copies out and adds 1; returned and idle add 0.
  EXPECT_EQ(CountItemsOnLoan(worker, all), 1);
  // Without the first id, returned and idle are left.
  EXPECT_EQ(CountItemsOnLoan(worker, std::span(all).subspan(1)), 0);
  EXPECT_EQ(CountItemsOnLoan(nullptr, all), 0);
  quor::Unpublish<IKestruneSQL>();
  builder->Release();
}

}  // namespace
}  // namespace kestrunefrm::test
