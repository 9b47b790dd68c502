// Runs every filter kind and view of the SQLite builder against a small
// library and checks which records each selects.
#include "sql_fixture_db.h"
#include "sql_semantic_cases.h"

namespace {
using namespace sqltest;

TEST(SqlSemantic, EveryKindAndViewSelectsItsRecords) {
  FixtureDb db;
  Builder builder(u"KestruneDL");
  ASSERT_TRUE(builder.get());
  for (const auto& c : SemanticCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(db.SelectIds(c.call.tail, builder.Build(c.call), c.values), c.expectedIds);
  }
}

}  // namespace
