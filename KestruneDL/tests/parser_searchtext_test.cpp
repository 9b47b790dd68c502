// Search texts to the alternatives and values the filter builder gets, and
// searches run end to end on the small SQLite library.
#include "KestruneQueryIds.h"
#include "parser_fixture.h"
#include "platform/taskmem.h"
#include "platform/text.h"
#include "sql_fixture_db.h"

namespace {
using namespace parsertest;

// The result of one ParseSearchText call: its WHERE text and values.
struct Parsed {
  HRESULT hr = E_FAIL;
  int queryId = 0;
  std::string where;
  std::vector<std::string> values;  // UTF-8
};

// Copies the results into plain strings and frees both the WHERE text and the value array, which
// the caller of ParseSearchText owns. Either may be null after a failed call.
Parsed Parse(IKestruneParser* parser, const std::u16string& text) {
  Parsed result;
  char* where = nullptr;
  SAFEARRAY* values = nullptr;
  result.hr = parser->ParseSearchText(text.c_str(), &result.queryId, &where, &values);
  if (where) result.where = where;
  CoTaskMemFree(where);
  if (values) {
    LONG upper = -1;
    // The upper bound is the last index, not a count, hence the <= in the loop. The starting value
    // -1 stands for an empty array.
    SafeArrayGetUBound(values, 1, &upper);
    VARIANT* items = nullptr;
    SafeArrayAccessData(values, reinterpret_cast<void**>(&items));
    for (LONG i = 0; i <= upper; ++i) {
      EXPECT_EQ(items[i].vt, VT_BSTR);
      result.values.push_back(plat::Utf16ToUtf8(plat::BstrView(items[i].bstrVal)));
    }
    // The access lock must be given back first, as a locked array cannot be destroyed.
    SafeArrayUnaccessData(values);
    SafeArrayDestroy(values);
  }
  return result;
}

// Writes the alternatives of a parsed search as "(+word, -word) OR (...)":
// each term test of the WHERE text, in order, with the value it binds.
std::string Describe(const Parsed& parsed) {
  std::string text;
  // Placeholders have to be numbered 1, 2, 3 and so on in the order of the text, because the
  // values are bound by position.
  std::size_t expectedNumber = 1;
  std::size_t from = 0;
  while (true) {
    const std::size_t test = parsed.where.find("upper(?", from);
    if (test == std::string::npos) break;
    // Searches backwards from the placeholder for the strpos call around it. The character before
    // that call tells whether the term opens a new alternative or continues the current one.
    const std::size_t call = parsed.where.rfind("strpos(", test);
    const bool opensAlternative = parsed.where[call - 1] == '(';
    text += opensAlternative ? (text.empty() ? "(" : ") OR (") : ", ";
    // Skips the seven characters of "upper(?" to reach the number.
    const std::size_t numberStart = test + 7;
    std::size_t digits = 0;
    const std::size_t number = std::stoul(parsed.where.substr(numberStart), &digits);
    EXPECT_EQ(number, expectedNumber++);
    // A test ending in "> 0" asks that the word occurs; any other ending is written as an excluded
    // word. The start is the number plus its digits, so ?12 works as well as ?1.
    const bool included = parsed.where.compare(numberStart + digits, 6, ")) > 0") == 0;
    text += (included ? "+" : "-") + (number <= parsed.values.size() ? parsed.values[number - 1] : "?");
    from = test + 7;
  }
  // Catches values that no placeholder uses, which the loop above cannot notice.
  EXPECT_EQ(expectedNumber - 1, parsed.values.size());
  return text.empty() ? text : text + ")";
}

// published_ is declared before parser_, so the builder is published before the parser exists and
// withdrawn only after the parser is gone.
class ParserSearchText : public ::testing::Test {
protected:
  PublishedBuilder published_;
  RootPtr<IKestruneParser> parser_ = NewParser();
};

TEST_F(ParserSearchText, TextsGiveTheirAlternativesAndValues) {
  struct Case {
    std::u16string text;
    std::string alternatives;  // empty: the text yields no search (E_FAIL)
  };
  // Only a capital OR between blanks splits alternatives, and quotes protect it. Words made of
  // digits alone, or with a final capital X, are joined by OR when the whole text consists of
  // them: "123 45X" gives two alternatives, "123 abc" one. Hyphens vanish from texts shaped like a
  // book number, but stay in "1-2-3". Within an alternative, quoted phrases come before plain
  // words and excluded words after included ones.
  const Case cases[] = {
      {u"moon river", "(+moon, +river)"},
      {u"moon OR river", "(+moon) OR (+river)"},
      {u"moon or river", "(+moon, +or, +river)"},
      {u"\"war OR peace\"", "(+war OR peace)"},
      {u"\"war OR peace", ""},
      {u"tape \"war peace", "(+tape)"},
      {u"-vhs tape", "(+tape, -vhs)"},
      {u"e-mail", "(+e-mail)"},
      {u"-\"blue moon\"", "(-blue moon)"},
      {u"-\"blue moon\"x", "(-blue moon, -x)"},
      {u"123 45X", "(+123) OR (+45X)"},
      {u"  123   45X ", "(+123) OR (+45X)"},
      {u"123 abc", "(+123, +abc)"},
      {u"45x", "(+45x)"},
      {u"978-0-306-40615-7", "(+9780306406157)"},
      {u"\"0 306 40615 2\" -0-8044-2957-x", "(+0306406152, -080442957x)"},
      {u"1-2-3 0-306-40615-22", "(+1-2-3, +0-306-40615-22)"},
      {u"tape OR ", ""},
      {u"tape OR vhs OR ", "(+tape) OR (+vhs, +OR)"},
      {u"tape  OR vhs", "(+tape) OR (+vhs)"},
      {u"\u201Cwar OR peace\"", "(+war OR peace)"},
      {u"\u201Cblue moon\u201D night", "(+blue moon, +night)"},
      {u" OR tape", "(+tape)"},
      {u"\"a OR b\" OR c", "(+a OR b) OR (+c)"},
      {u"rock OR -\"heavy metal\" -live", "(+rock) OR (-heavy metal, -live)"},
      {u"war OR \"peace\" OR \"love", ""},
      {u"x \"y\"", "(+y, +x)"},
      {u"a\"b c\"d", "(+b c, +ad)"},
      {u"O'Brien 100% G\u00F6r_z", "(+O'Brien, +100%, +G\u00F6r_z)"},
      {u"tab\tword", "(+tab, +word)"},
      {u"- tape", "(+tape)"},
      {u"moon OR -", "(+moon)"},
      {u"-", ""},
      {u"\"\"", ""},
      {u"", ""},
      {u"   ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.text));
    const Parsed parsed = Parse(parser_.get(), c.text);
    // The query id is set even when the text yields no search.
    EXPECT_EQ(parsed.queryId, QUERY_ITEMS_WHERE);
    if (c.alternatives.empty()) {
      EXPECT_EQ(parsed.hr, E_FAIL);
      EXPECT_TRUE(parsed.where.empty());
      continue;
    }
    ASSERT_EQ(parsed.hr, S_OK);
    // rfind with position 0 can match only at the start, so this tests for a prefix. The opening
    // bracket before strpos is also what Describe relies on.
    EXPECT_EQ(parsed.where.rfind(" WHERE (strpos(", 0), 0u);
    EXPECT_TRUE(parsed.where.ends_with(") GROUP BY KESTRUNE_RECORDS.ID;"));
    EXPECT_EQ(Describe(parsed), c.alternatives);
  }
}

TEST_F(ParserSearchText, SearchesSelectTheirRecords) {
  struct Case {
    std::u16string text;
    std::vector<std::int64_t> ids;
  };
  // Hyphenated and plain book numbers find the same record. The percent sign and the underscore
  // are ordinary characters here: "100%" finds one record, and "under%score OR 1_0" finds none.
  const Case cases[] = {
      {u"moon", {1}},
      {u"MOON river", {1}},
      {u"moon OR plain", {1, 5}},
      {u"-moon", {2, 3, 4, 5, 6, 7}},
      {u"\u201Cann lee\u201D", {3}},
      {u"cotton -ann", {}},
      {u"0306406152 4006381333931", {1, 3}},
      {u"0-306-40615-2", {1}},
      {u"0-36000-29145-2", {4}},
      {u"o'brien's", {2}},
      {u"caf\u00E9", {2}},
      {u"100%", {3}},
      {u"under%score OR 1_0", {}},
  };
  sqltest::FixtureDb db;
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.text));
    const Parsed parsed = Parse(parser_.get(), c.text);
    ASSERT_EQ(parsed.hr, S_OK);
    // Keeps the order of the values, since value i belongs to placeholder i + 1 of the WHERE text.
    const std::vector<sqltest::BoundValue> values(parsed.values.begin(), parsed.values.end());
    EXPECT_EQ(db.SelectIds(SQLTAIL_GROUPBY, parsed.where, values), c.ids);
  }
}

// A plain TEST on purpose of the setup: the fixture above would publish a builder. Without one the
// call still sets the query id, but leaves the text and the values null.
TEST(ParserSearchTextAlone, FailsWithoutAPublishedBuilder) {
  auto parser = NewParser();
  int queryId = 0;
  char* where = nullptr;
  SAFEARRAY* values = nullptr;
  EXPECT_EQ(parser->ParseSearchText(u"moon", &queryId, &where, &values), E_FAIL);
  EXPECT_EQ(queryId, QUERY_ITEMS_WHERE);
  EXPECT_EQ(where, nullptr);
  EXPECT_EQ(values, nullptr);
}

}  // namespace
