#pragma once
// The small library of testdata/sql/filter_fixture.sql in an in-memory
// SQLite database, with the strpos function the store's connections offer.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace sqltest {

using BoundValue = std::variant<std::int64_t, std::string>;

class FixtureDb {
public:
  FixtureDb();
  ~FixtureDb();
  FixtureDb(const FixtureDb&) = delete;
  FixtureDb& operator=(const FixtureDb&) = delete;

  // The record ids that the query with this WHERE text and values selects,
  // sorted. Tail 1 names both tables in the FROM list; every other tail
  // joins the attachments with a LEFT JOIN.
  std::vector<std::int64_t> SelectIds(int tail, const std::string& where, const std::vector<BoundValue>& values);

private:
  sqlite3* db_ = nullptr;
};

}  // namespace sqltest
