// Downloaded pages to item records through the expressions of a
// data-source definition.
#include "parser_fixture.h"

namespace {
using namespace parsertest;
using dltest::StringOf;

// The Windows code page number of UTF-8.
constexpr UINT kUtf8 = 65001;
constexpr UINT kAnsi = 0;

// Five capture groups, in the order of kResultFields below. The lazy (.*?) stops at the first
// closing tag; a greedy one would run on across several results.
const char16_t* const kResult =
    u"<a class=\"title\" href=\"[^\"]*\">(.*?)</a> by <span class=\"author\">(.*?)</span> rank ([^ ]*) "
    u"released ([^ ]*) rating (\\d)";
// Field i takes capture group i + 1. The number of fields has to equal the number of groups, or a
// match adds no record.
const int kResultFields[] = {static_cast<int>(KFIELD_TITLE), static_cast<int>(KFIELD_AUTHORS),
                             static_cast<int>(KFIELD_SALESRANK), static_cast<int>(KFIELD_RELEASEDATE),
                             static_cast<int>(KFIELD_RATING)};
const char16_t* const kResultList = u"<ul class=\"results\">(.*?)</ul>";
const int kTitleField[] = {static_cast<int>(KFIELD_TITLE)};

// Gives -999 when the field is absent. The marker has to differ from real values, and negative
// ones do occur: a rank of -3 is expected below.
std::int32_t IntOf(IKestruneRecord* record, FieldId id) {
  std::int32_t value = -999;
  record->GetInt(id, &value);
  return value;
}
// Gives -1 when the field is absent or its text did not convert to a date.
double DateOf(IKestruneRecord* record, FieldId id) {
  double value = -1;
  record->GetDouble(id, &value);
  return value;
}

class ParserPage : public ::testing::Test {
protected:
  HRESULT Parse(const std::u16string& page, UINT codePage, const char16_t* preParse, const char16_t* expression,
                const int* fields, int fieldCount) {
    return parser_->ParsePageFile(page.c_str(), codePage, preParse, expression, fields, fieldCount);
  }
  // Fetches the set anew on every call, so the checks look at the result of the latest parse.
  IKestruneRecordSet* Set() {
    IKestruneRecordSet* set = nullptr;
    parser_->GetRecordSet(&set);
    return set;
  }
  // The titles of the records in the result set, absent ones as "<absent>".
  std::vector<std::u16string> Titles() {
    std::vector<std::u16string> titles;
    for (int i = 0; i < CountOf(Set()); ++i) titles.push_back(StringOf(RecordAt(Set(), i), KFIELD_TITLE));
    return titles;
  }
  // Even without records the set must carry the item type.
  void ExpectEmptyItemSet() {
    EXPECT_EQ(CountOf(Set()), 0);
    int type = 0;
    Set()->GetType(&type);
    EXPECT_EQ(type, RECORD_TYPE_ITEM);
  }
  RootPtr<IKestruneParser> parser_ = NewParser();
  TempFiles temp_;
};

TEST_F(ParserPage, EveryMatchInTheNarrowedPageBecomesARecord) {
  // The pre-parse expression cuts the page down to the inside of the results list. The page also
  // has a title link in its header, which is why three records are expected here and four titles
  // in the test without a pre-parse.
  ASSERT_EQ(Parse(TestData("page_utf8.html"), kUtf8, kResultList, kResult, kResultFields, 5), S_OK);
  ASSERT_EQ(CountOf(Set()), 3);
  IKestruneRecord* first = RecordAt(Set(), 0);
  EXPECT_EQ(StringOf(first, KFIELD_TITLE), u"Gr\u00F6\u00DFe und Ma\u00DF");
  EXPECT_EQ(StringOf(first, KFIELD_AUTHORS), u"Anna M\u00FCller");
  EXPECT_EQ(IntOf(first, KFIELD_SALESRANK), 1);
  EXPECT_EQ(DateOf(first, KFIELD_RELEASEDATE), 39814.0);  // 1 January 2009
  EXPECT_EQ(IntOf(first, KFIELD_RATING), -999);           // ratings are never taken over

  IKestruneRecord* second = RecordAt(Set(), 1);
  EXPECT_EQ(StringOf(second, KFIELD_TITLE), u"Second Book");
  // A field that got no usable value stays absent, but the record is still added with its other
  // fields.
  EXPECT_EQ(StringOf(second, KFIELD_AUTHORS), u"<absent>");
  EXPECT_EQ(IntOf(second, KFIELD_SALESRANK), 17);
  EXPECT_EQ(DateOf(second, KFIELD_RELEASEDATE), -1);

  IKestruneRecord* third = RecordAt(Set(), 2);
  // Captured text is taken over as it stands: entities are not decoded, unlike in the XML
  // responses.
  EXPECT_EQ(StringOf(third, KFIELD_TITLE), u"Third &amp; Last");
  EXPECT_EQ(IntOf(third, KFIELD_SALESRANK), -3);
  // Dates are day numbers. The 2922 days from here to the first record's 39814 are eight years
  // with two leap days, 8 * 365 + 2.
  EXPECT_EQ(DateOf(third, KFIELD_RELEASEDATE), 36892.0);  // 1 January 2001
}

TEST_F(ParserPage, WithoutPreParseTheWholePageIsSearched) {
  const char16_t* title = u"<a class=\"title\" href=\"[^\"]*\">(.*?)</a>";
  // The cast gives both list elements one type; nullptr and a string literal side by side would
  // not let the compiler deduce the list. Null and the empty string both mean no pre-parse.
  for (const char16_t* preParse : {static_cast<const char16_t*>(nullptr), u""}) {
    ASSERT_EQ(Parse(TestData("page_utf8.html"), kUtf8, preParse, title, kTitleField, 1), S_OK);
    EXPECT_EQ(Titles(), (std::vector<std::u16string>{u"Header link", u"Gr\u00F6\u00DFe und Ma\u00DF", u"Second Book",
                                                     u"Third &amp; Last"}));
  }
}

TEST_F(ParserPage, AnsiPageIsReadAsWindows1252) {
  ASSERT_EQ(Parse(TestData("page_cp1252.html"), kAnsi, kResultList, kResult, kResultFields, 5), S_OK);
  ASSERT_EQ(CountOf(Set()), 1);
  // The euro sign tells Windows-1252 from Latin-1, which has no such character; the accented
  // letters alone would read the same in both.
  EXPECT_EQ(StringOf(RecordAt(Set(), 0), KFIELD_TITLE), u"Caf\u00E9 \u20AC 5");
  EXPECT_EQ(StringOf(RecordAt(Set(), 0), KFIELD_AUTHORS), u"Fran\u00E7oise");
}

TEST_F(ParserPage, FailuresLeaveAnEmptyItemSet) {
  struct Case {
    const char* name;
    std::u16string page;
    const char16_t* preParse;
    const char16_t* expression;
  };
  // Three groups of failures: pages with nothing to read, pre-parse expressions that do not yield
  // exactly one non-empty group, and expressions that do not compile.
  const Case cases[] = {
      {"missing page", temp_.PathOf("missing.html"), nullptr, u"(a)"},
      {"empty page", temp_.Write("empty.html", ""), nullptr, u"(a)"},
      {"page starting with NUL", temp_.Write("nul.html", std::string("\0a", 2)), nullptr, u"(a)"},
      {"pre-parse with two groups", TestData("page_utf8.html"), u"<ul (class)=\"(results)\">", u"(a)"},
      {"pre-parse without a group", TestData("page_utf8.html"), u"<ul class", u"(a)"},
      {"pre-parse that does not match", TestData("page_utf8.html"), u"<table>(.*?)</table>", u"(a)"},
      {"pre-parse with an empty group", TestData("page_utf8.html"), u"<ul class=\"results\">()", u"(a)"},
      {"invalid pre-parse", TestData("page_utf8.html"), u"(<ul", u"(a)"},
      {"invalid expression", TestData("page_utf8.html"), nullptr, u"([a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parse(TestData("page_utf8.html"), kUtf8, nullptr, u"(li)", kTitleField, 1);  // leaves records behind
    // Unlike the XML parse, which answers S_OK for an unusable file, this one reports E_FAIL. The
    // set must be empty all the same.
    EXPECT_EQ(Parse(c.page, kUtf8, c.preParse, c.expression, kTitleField, 1), E_FAIL);
    ExpectEmptyItemSet();
  }
}

TEST_F(ParserPage, MatchesWithAnotherGroupCountAddNothing) {
  // Two groups against one field. In the main expression this is no error, only a match without a
  // record, whereas a wrong group count in the pre-parse expression fails the call.
  EXPECT_EQ(Parse(TestData("page_utf8.html"), kUtf8, nullptr, u"(li)(>)", kTitleField, 1), S_OK);
  ExpectEmptyItemSet();
}

TEST_F(ParserPage, BytesAfterANulAreNeverSearched) {
  // The explicit length keeps the NUL and the bytes behind it in the file; without it the string
  // would end after the first element and the test would prove nothing.
  const auto page = temp_.Write("cut.html", std::string("<b>one</b>\0<b>two</b>", 22));
  ASSERT_EQ(Parse(page, kUtf8, nullptr, u"<b>(.*?)</b>", kTitleField, 1), S_OK);
  EXPECT_EQ(Titles(), std::vector<std::u16string>{u"one"});
}

TEST_F(ParserPage, EmptyMatchesAdvance) {
  const auto page = temp_.Write("x.html", "axxb");
  ASSERT_EQ(Parse(page, kUtf8, nullptr, u"(x*)", kTitleField, 1), S_OK);
  // The search matches emptily before a, takes xx, then matches emptily before b and at the end of
  // the text. After an empty match it must step on by one character or it would find the same
  // place for ever. An empty capture leaves the title absent.
  EXPECT_EQ(Titles(), (std::vector<std::u16string>{u"<absent>", u"xx", u"<absent>", u"<absent>"}));
}

TEST_F(ParserPage, LaterSearchesSeeThePrecedingText) {
  const auto page = temp_.Write("digits.html", "123");
  // The digit 1 has none before it and is passed over. The search for 3 resumes right behind 2 and
  // must still see that 2; cutting the text at the resume point would lose the match.
  ASSERT_EQ(Parse(page, kUtf8, nullptr, u"(?<=\\d)(\\d)", kTitleField, 1), S_OK);
  EXPECT_EQ(Titles(), (std::vector<std::u16string>{u"2", u"3"}));
}

TEST_F(ParserPage, FieldsConvertByTheirKind) {
  const auto page = temp_.Write("fields.html", "[ 42x|n|sub|cat|9|soon|2009]");
  // One field for each of the seven parts between the bars, in page order.
  const int fields[] = {static_cast<int>(KFIELD_IMDBRATING), static_cast<int>(KFIELD_NOTES),
                        static_cast<int>(KFIELD_SUBID),      static_cast<int>(KFIELD_CAT_NAME),
                        static_cast<int>(KFIELD_STATUS),     static_cast<int>(KFIELD_THEATRICALRELEASE),
                        static_cast<int>(KFIELD_PUBLICATIONDATE)};
  ASSERT_EQ(Parse(page, kUtf8, nullptr, u"\\[(.*?)\\|(.*?)\\|(.*?)\\|(.*?)\\|(.*?)\\|(.*?)\\|(.*?)\\]", fields, 7),
            S_OK);
  ASSERT_EQ(CountOf(Set()), 1);
  IKestruneRecord* record = RecordAt(Set(), 0);
  // The space before 42 in the page does not hinder the conversion to a number.
  EXPECT_EQ(IntOf(record, KFIELD_IMDBRATING), 42);
  EXPECT_EQ(StringOf(record, KFIELD_NOTES), u"n");
  EXPECT_EQ(IntOf(record, KFIELD_SUBID), -999);
  EXPECT_EQ(StringOf(record, KFIELD_CAT_NAME), u"<absent>");
  // The page gives 9, which would convert as a number, so the status is left out because of its
  // field and not because of its text.
  EXPECT_EQ(IntOf(record, KFIELD_STATUS), -999);
  EXPECT_EQ(DateOf(record, KFIELD_THEATRICALRELEASE), -1);
  // A year alone is enough for a date: 2009 becomes 1 January 2009. The text "soon" above gives
  // none.
  EXPECT_EQ(DateOf(record, KFIELD_PUBLICATIONDATE), 39814.0);
}

// A search that gives up on too much backtracking fails; what it found
// before stays in the set.
TEST_F(ParserPage, RunawaySearchFailsAndKeepsEarlierRecords) {
  const auto page = temp_.Write("runaway.html", "a" + std::string(40, 'x'));
  // The first alternative matches the a. The second can split the 40 x characters in exponentially
  // many ways while looking for a y that is not there, until the engine gives up.
  EXPECT_EQ(Parse(page, kUtf8, nullptr, u"(a)|(?:x+x+)+y", kTitleField, 1), E_FAIL);
  // Contrast with the failures above, which leave the set empty: here the error comes after a
  // record was already added.
  EXPECT_EQ(Titles(), std::vector<std::u16string>{u"a"});
}

}  // namespace
