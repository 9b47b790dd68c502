/*
 * Runs generated WHERE texts on a real SQLite engine, so that tests can check which records they
 * select. The constructor opens the database, registers strpos and then executes the fixture
 * script. SelectIds puts a FROM clause before the given text, binds the values in order and
 * collects the ids. Problems are reported as gtest expectations, so a failure marks the running
 * test without an exception.
 */
#include "sql_fixture_db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "IKestruneSQL.h"

namespace sqltest {
namespace {

// strpos(text, text): the 1-based character position of the first
// occurrence, 0 when there is none.
void StrPos(sqlite3_context* context, int, sqlite3_value** args) {
  const auto* hay = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
  const auto* needle = reinterpret_cast<const char*>(sqlite3_value_text(args[1]));
  // SQL NULL arrives as a null pointer and is answered with NULL, not with 0 for "not found".
  if (!hay || !needle) return sqlite3_result_null(context);
  const std::string_view text(hay);
  const std::size_t at = text.find(needle);
  if (at == std::string_view::npos) return sqlite3_result_int(context, 0);
  // Counts characters by skipping UTF-8 continuation bytes (10xxxxxx). Finding "a" in "éa" gives
  // byte offset 2 but one lead byte, so the result is 2.
  const auto leadBytes = std::count_if(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at),
                                       [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  sqlite3_result_int64(context, leadBytes + 1);
}

}  // namespace

FixtureDb::FixtureDb() {
  EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
  EXPECT_EQ(sqlite3_create_function_v2(db_, "strpos", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &StrPos,
                                       nullptr, nullptr, nullptr),
            SQLITE_OK);
  std::ifstream file(KESTRUNE_TESTDATA_DIR "/sql/filter_fixture.sql");
  std::stringstream script;
  script << file.rdbuf();
  EXPECT_EQ(sqlite3_exec(db_, script.str().c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
}

FixtureDb::~FixtureDb() { sqlite3_close(db_); }

std::vector<std::int64_t> FixtureDb::SelectIds(int tail, const std::string& where,
                                               const std::vector<BoundValue>& values) {
  // With tail 1 the WHERE text itself holds the join condition, so records without attachments
  // drop out; the LEFT JOIN keeps them.
  std::string sql = tail == SQLTAIL_ATTACHMENTJOIN
                        ? "SELECT KESTRUNE_RECORDS.ID FROM KESTRUNE_RECORDS, KESTRUNE_ATTACHMENTS"
                        : "SELECT KESTRUNE_RECORDS.ID FROM KESTRUNE_RECORDS LEFT JOIN KESTRUNE_ATTACHMENTS ON "
                          "KESTRUNE_RECORDS.ID = KESTRUNE_ATTACHMENTS.RECORDID";
  sql += where;
  sqlite3_stmt* statement = nullptr;
  std::vector<std::int64_t> ids;
  EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
  if (!statement) return ids;
  // Catches a text whose markers do not match the values; a marker left unbound would silently
  // count as NULL.
  EXPECT_EQ(sqlite3_bind_parameter_count(statement), static_cast<int>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    if (const auto* id = std::get_if<std::int64_t>(&values[i])) {
      sqlite3_bind_int64(statement, index, *id);
    } else {
      const auto& text = std::get<std::string>(values[i]);
      sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
  }
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(statement, 0));
  EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db_);
  sqlite3_finalize(statement);
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace sqltest
