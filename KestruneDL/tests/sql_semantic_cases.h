/*
 * Supplies cases that check what a filter selects rather than how its SQL is spelled. Each case
 * pairs a call, from which a builder makes the WHERE text, with the values for its markers and the
 * ids expected back. The tail inside the call has to be the one handed to FixtureDb::SelectIds as
 * well, because the FROM clause and the end of the WHERE text must fit together.
 */
#pragma once
// Filter calls with the values a caller binds and the records of
// testdata/sql/filter_fixture.sql they select. The values carry quotes,
// LIKE wildcards, CR LF and non-ASCII text; being bound, they select as any
// other text.
#include "sql_fixture_db.h"
#include "sql_test_support.h"

namespace sqltest {

struct SemanticCase {
  const char* name;
  FilterCall call;
  // In marker order, one entry for each distinct marker. For a search these are the single terms
  // without the line layout of the call, so "moon" and not the text with its line breaks.
  // Statuses, dates and views bind nothing.
  std::vector<BoundValue> values;
  // Must be ascending, because SelectIds sorts what it returns. An empty list means that the
  // filter selects no record.
  std::vector<std::int64_t> expectedIds;
};

// The text values of a call are bound as they were given.
inline SemanticCase WithTexts(const char* name, FilterCall call, std::vector<std::int64_t> ids) {
  // Copies the texts before the next line moves the call away; afterwards call.texts could no
  // longer be relied on.
  std::vector<BoundValue> values(call.texts.begin(), call.texts.end());
  return {name, std::move(call), std::move(values), std::move(ids)};
}

// Most entries use tail 2, whose grouping returns a record once even if it has several
// attachments. Tail 1 keeps only records with attachments: view 7 selects all seven ids with tail
// 2 but just 1 and 3 with tail 1.
inline std::vector<SemanticCase> SemanticCases() {
  using V = std::vector<BoundValue>;
  // Tags are matched with LIKE patterns, so "1%" finds the tag "100%". Searches use strpos, where
  // the percent sign and the underscore are plain characters: "under%score" finds nothing and
  // "under_score" finds record 4. The first entry binds 3 before 1 and still expects {1, 3}, since
  // the order of the values does not affect the result.
  return {
      {"two ids", Ints(1, 2, 2), V{std::int64_t{3}, std::int64_t{1}}, {1, 3}},
      {"ids joined with attachments", Ints(1, 1, 2), V{std::int64_t{1}, std::int64_t{2}}, {1}},
      {"two categories", Ints(2, 2, 2), V{std::int64_t{1}, std::int64_t{3}}, {1, 4, 7}},
      WithTexts("tag as last line or whole list", Texts(3, 2, {"a"}), {1, 4}),
      WithTexts("every tag must be carried", Texts(3, 2, {"a", "b"}), {1}),
      WithTexts("tag as inner line", Texts(3, 2, {"x"}), {1}),
      WithTexts("patterns ignore ASCII case, equality does not", Texts(3, 2, {"A"}), {1}),
      WithTexts("tag with a quote", Texts(3, 2, {"O'Brien"}), {2}),
      WithTexts("tag with a percent sign", Texts(3, 2, {"100%"}), {3}),
      WithTexts("percent sign acts as wildcard in the patterns", Texts(3, 2, {"1%"}), {3}),
      WithTexts("underscore acts as wildcard in the patterns", Texts(3, 2, {"foo_ba_"}), {3}),
      WithTexts("non-ASCII tag", Texts(3, 2, {"Größe"}), {5}),
      {"status -1", Ints(4, 2, -1), {}, {1, 5}},
      {"status 3", Ints(4, 2, 3), {}, {2}},
      {"status 0", Ints(4, 2, 0), {}, {4}},
      WithTexts("custom status with a percent sign", Texts(5, 2, {"lent: 50%"}), {2}),
      WithTexts("custom status compares exactly", Texts(5, 2, {"lent: 5%"}), {}),
      WithTexts("custom status with CR LF", Texts(5, 2, {"two\r\nlines"}), {5}),
      WithTexts("status target with a quote", Texts(6, 2, {"Jörg O'Neil"}), {2}),
      {"status date from", Dates(7, 2, {40005.0}), {}, {2}},
      {"status date to", Dates(8, 2, {40005.0}), {}, {2, 7}},
      {"status date range", Dates(9, 2, {39005.0, 40005.0}), {}, {2, 7}},
      {"status date range on the begin date", Dates(9, 2, {40015.0, 40025.0}), {}, {6}},
      {"search word, any case", Texts(10, 2, {"\nmoon\n\n"}), V{std::string("moon")}, {1}},
      {"search word with a quote", Texts(10, 2, {"\no'brien\n\n"}), V{std::string("o'brien")}, {2}},
      {"search phrase with a percent sign", Texts(10, 2, {"100%\n\n\n"}), V{std::string("100%")}, {3}},
      {"search percent sign is no wildcard", Texts(10, 2, {"\nunder%score\n\n"}), V{std::string("under%score")}, {}},
      {"search underscore is no wildcard", Texts(10, 2, {"\nunder_score\n\n"}), V{std::string("under_score")}, {4}},
      {"search non-ASCII word", Texts(10, 2, {"\ncafé\n\n"}), V{std::string("café")}, {2}},
      {"search term with CR", Texts(10, 2, {"\nline\r\n\n"}), V{std::string("line\r")}, {2}},
      {"search only excluded words", Texts(10, 2, {"\n\n\nmoon"}), V{std::string("moon")}, {2, 3, 4, 5, 6, 7}},
      {"search phrase and excluded word", Texts(10, 2, {"ann lee\n\n\nmoon"}),
       V{std::string("ann lee"), std::string("moon")}, {3}},
      {"search two alternatives", Texts(10, 2, {"\nmoon\n\n", "\nplain\n\n"}),
       V{std::string("moon"), std::string("plain")}, {1, 5}},
      WithTexts("product code as ISBN, catalogued with hyphens", Texts(11, 2, {"0306406152"}), {1}),
      WithTexts("product code with hyphens and blanks", Texts(11, 2, {"036000 29145-2"}), {4}),
      WithTexts("product code as EAN", Texts(11, 2, {"4006381333931"}), {3}),
      WithTexts("product code as UPC", Texts(11, 2, {"036000291452"}), {4}),
      WithTexts("product code that tries to change the statement", Texts(11, 2, {"0306406152' OR '1'='1"}), {}),
      {"unknown kind joined with attachments", Kind(12, 1), {}, {1, 3}},
      {"uncategorised", View(1, 2), {}, {3, 5}},
      {"untagged", View(2, 2), {}, {6, 7}},
      {"nothing", View(3, 2), {}, {}},
      {"without status", View(4, 2), {}, {1, 3, 5, 6}},
      {"favourites", View(5, 2), {}, {1, 4}},
      {"with status", View(6, 2), {}, {2, 4, 5, 7}},
      {"everything", View(7, 2), {}, {1, 2, 3, 4, 5, 6, 7}},
      {"everything joined with attachments", View(7, 1), {}, {1, 3}},
  };
}

}  // namespace sqltest
