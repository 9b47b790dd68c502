// The filter builder's semantic cases run against the server: the shared
// cases as they stand, and the status kinds, which select loans of copies in
// this store.
#include <algorithm>
#include <set>

#include "pg_support.h"
#include "platform/bstr.h"
#include "platform/text.h"
#include "sql_semantic_cases.h"

namespace pgtest {
namespace {
using namespace sqltest;

// Cases of the shared list whose status kinds this store answers with loans.
const std::set<std::string> kLoanCases = {
    "status 0", "status target with a quote", "status date from", "status date to", "status date range",
    "status date range on the begin date", "without status"};

// Loans on top of the filter fixture: item 1 (status -1) and both copies of
// item 7 are lent to Ann, item 2 to Jörg O'Neil; item 4 was lent and returned.
constexpr const char* kLoans =
    "INSERT INTO KESTRUNE_CONTACTS (ID, NAME) VALUES (1, 'Ann'), (2, 'Jörg O''Neil');"
    "INSERT INTO KESTRUNE_COPYINFO (RECORDID, COPYINDEX) VALUES (1, 1), (2, 1), (4, 1), (7, 1), (7, 2);"
    "INSERT INTO KESTRUNE_COPYCHECK (ID, RECORDID, COPYINDEX, CHECKOP, CHECKTIME, CHECKDUE, CONTACTID) VALUES "
    "(1, 1, 1, 'CheckOut', 40020, 40030, 1), (2, 2, 1, 'CheckOut', 40000, 40010, 2), "
    "(3, 4, 1, 'CheckOut', 40000, 40010, 1), (4, 4, 1, 'Return', 40002, 40010, 1), "
    "(5, 7, 1, 'CheckOut', 39000.5, 39010.25, 1), (6, 7, 2, 'CheckOut', 39000.5, 39010.25, 1);"
    "UPDATE KESTRUNE_COPYINFO SET CHECKID = c.ID FROM (SELECT DISTINCT ON (RECORDID, COPYINDEX) ID, RECORDID, "
    "COPYINDEX FROM KESTRUNE_COPYCHECK ORDER BY RECORDID, COPYINDEX, ID DESC) c WHERE c.RECORDID = "
    "KESTRUNE_COPYINFO.RECORDID AND c.COPYINDEX = KESTRUNE_COPYINFO.COPYINDEX;";

// Replaces the shared status cases with expectations worked out from kLoans. Items 1, 2 and 7 are
// on loan at the end. The last check of item 4 is its return, so it appears under "lent out" by
// its status flag alone and stays out of the contact and date cases.
std::vector<SemanticCase> LoanCases() {
  using V = std::vector<BoundValue>;
  // A loan matches a date case when its lending or its due date lies in the range. From 40005,
  // item 2 (lent 40000) counts through its due date 40010, and item 1 through both dates. Within
  // 39005 to 40005, item 7 (lent 39000.5) counts through 39010.25 and item 2 through 40000, while
  // item 1 starts too late at 40020.
  return {
      {"lent out: on loan or flagged so, two copies of one item counted once", Ints(4, 2, 0), {}, {1, 2, 4, 7}},
      WithTexts("lent to a contact with a quote", Texts(6, 2, {"Jörg O'Neil"}), {2}),
      WithTexts("lent to Ann", Texts(6, 2, {"Ann"}), {1, 7}),
      WithTexts("lent to nobody of that name", Texts(6, 2, {"Ann' OR '1'='1"}), {}),
      {"lent or due from", Dates(7, 2, {40005.0}), V{}, {1, 2}},
      {"lent or due up to", Dates(8, 2, {40005.0}), V{}, {2, 7}},
      {"lent or due within", Dates(9, 2, {39005.0, 40005.0}), V{}, {2, 7}},
      {"without status and not on loan", View(4, 2), V{}, {3, 5, 6}},
  };
}

// Select runs a filter text as plain SQL and ReadItems runs it through the worker. Both return
// sorted ids with duplicates kept, so an item read twice fails the comparison.
class PgFilterTest : public PgStoreTest {
protected:
  // With the attachment join tail the tables stand side by side, and the join condition has to
  // come from the filter text. The other tails get a left join, which keeps items that have no
  // attachment.
  std::vector<std::int64_t> Select(const SemanticCase& c, const std::string& where) {
    std::string sql = c.call.tail == SQLTAIL_ATTACHMENTJOIN
                          ? "SELECT KESTRUNE_RECORDS.ID FROM KESTRUNE_RECORDS, KESTRUNE_ATTACHMENTS"
                          : "SELECT KESTRUNE_RECORDS.ID FROM KESTRUNE_RECORDS LEFT JOIN KESTRUNE_ATTACHMENTS ON "
                            "KESTRUNE_RECORDS.ID = KESTRUNE_ATTACHMENTS.RECORDID";
    sql += where;
    std::vector<std::string> storage;
    std::vector<Oid> types;
    for (const BoundValue& value : c.values) {
      if (const auto* id = std::get_if<std::int64_t>(&value)) {
        storage.push_back(std::to_string(*id));
        types.push_back(20);
      } else {
        storage.push_back(std::get<std::string>(value));
        types.push_back(25);
      }
    }
    // The pointers are taken only once storage has stopped growing, because a push_back can move
    // the strings and leave earlier c_str() pointers dangling.
    std::vector<const char*> values;
    for (const std::string& value : storage) values.push_back(value.c_str());
    // Null lengths and formats mean every parameter is a null-terminated text, and the final 0
    // asks for text results, which std::stoll then reads.
    PGresult* result = PQexecParams(db_->get(), sql.c_str(), static_cast<int>(values.size()), types.data(),
                                    values.data(), nullptr, nullptr, 0);
    std::vector<std::int64_t> ids;
    // A failed statement has no rows, so the function goes on and returns an empty list. This
    // failure is what tells an SQL error from a case that expects no items.
    if (PQresultStatus(result) != PGRES_TUPLES_OK) ADD_FAILURE() << PQresultErrorMessage(result) << sql;
    for (int row = 0; row < PQntuples(result); ++row) ids.push_back(std::stoll(PQgetvalue(result, row, 0)));
    PQclear(result);
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  // The items the worker's item query `queryId` reads for the case.
  std::vector<std::int64_t> ReadItems(int queryId, const SemanticCase& c, const std::string& where) {
    // A case without values passes an array of no elements, not a null pointer.
    SAFEARRAY* parameters = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(c.values.size()));
    VARIANT* values = nullptr;
    SafeArrayAccessData(parameters, reinterpret_cast<void**>(&values));
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      if (const auto* id = std::get_if<std::int64_t>(&c.values[i])) {
        values[i].vt = VT_I8;
        values[i].llVal = *id;
      } else {
        values[i].vt = VT_BSTR;
        // The string belongs to the array from here on and is freed when the array is destroyed.
        values[i].bstrVal = plat::AllocBstr(plat::Utf8ToUtf16(std::get<std::string>(c.values[i])));
      }
    }
    SafeArrayUnaccessData(parameters);
    IKestruneRecordSet* set = nullptr;
    EXPECT_EQ(Worker()->AcquireRecordSet(&set, queryId, where.c_str(), parameters), S_OK);
    std::vector<std::int64_t> ids;
    for (int i = 0; i < CountOf(set); ++i) ids.push_back(Int64Of(At(set, i), KFIELD_ID));
    Worker()->ReleaseRecordSet(&set);
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  // Select dereferences this, so a test must set it before its first call.
  std::unique_ptr<Db> db_;
};

// Each filter text runs directly on the server, then through the item list query unless it carries
// the attachment join, and through the attachment query unless it has no tail.
TEST_F(PgFilterTest, EveryKindAndViewSelectsItsRecords) {
  CreateAndLogIn();
  db_ = std::make_unique<Db>(Conninfo8());
  std::string fixture = ReadTextFile(KESTRUNE_TESTDATA_DIR "/sql/filter_fixture.sql");
  // Drops what precedes the first INSERT, as the tables already exist after CreateAndLogIn. A
  // fixture without any INSERT INTO makes substr throw.
  fixture = fixture.substr(fixture.find("INSERT INTO"));
  // PostgreSQL's chr takes one code, so the two-code call becomes a concatenation. The replacement
  // does not contain the searched text, so the loop ends.
  for (std::size_t at; (at = fixture.find("char(13,10)")) != std::string::npos;)
    fixture.replace(at, 11, "chr(13)||chr(10)");
  db_->Exec(fixture);
  // Must follow the fixture. Its last statement points each copy at its highest check id: copy 1
  // of item 4 has checks 3 and 4 and gets 4.
  db_->Exec(kLoans);

  Builder builder(u"KestruneDLPG");
  ASSERT_TRUE(builder.get());
  std::vector<SemanticCase> cases;
  for (const SemanticCase& c : SemanticCases()) {
    // Names are compared exactly, so a renamed shared status case would run here with its shared
    // expectation.
    if (!kLoanCases.count(c.name)) cases.push_back(c);
  }
  const std::vector<SemanticCase> loans = LoanCases();
  cases.insert(cases.end(), loans.begin(), loans.end());
  for (const SemanticCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string where = builder.Build(c.call);
    EXPECT_EQ(Select(c, where), c.expectedIds);
    // The texts complete the item queries, which join the copy counts.
    if (c.call.tail != SQLTAIL_ATTACHMENTJOIN) {
      EXPECT_EQ(ReadItems(QUERY_ITEMS_WHERE, c, where), c.expectedIds);
    }
    if (c.call.tail != SQLTAIL_NONE) {
      EXPECT_EQ(ReadItems(QUERY_ITEMS_ATTINFO_WHERE, c, where), c.expectedIds);
    }
  }
}

}  // namespace
}  // namespace pgtest
