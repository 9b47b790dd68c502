// The display texts a load adds to hand-made records, the media counts, and
// the sort of the display order.
#include <random>

#include "IKestruneDataLayerInfo.h"
#include "IStringUtil.h"
#include "KestruneDateText.h"
#include "KestruneQueryIds.h"
#include "SortOrder.h"
#include "controllers.h"
#include "platform/bstr.h"

namespace uictest {
namespace {

// The sort options and the tree nodes store a field's index in the data layer, not its id, so
// tests convert through here.
int SortIndexOf(FieldId field) {
  auto fields = quor::CreateObject<IKestruneDataLayerInfo>(u"KestruneDL", u"IKestruneDataLayerInfo");
  int index = -1;
  EXPECT_EQ(fields->GetIndexOfFieldId(field, &index), S_OK);
  return index;
}

// Loads a tree with the single category 1, Books, before any items, so that a load can turn
// category numbers into names. The unfiled node is selected, which makes the rows of
// QUERY_ITEMS_WHERE the list.
class ListProcessingTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetOptions();
    c.worker.SetRows(QUERY_CATEGORIES,
                     {{I(KFIELD_CAT_ID, 1), I(KFIELD_CAT_PARENTID, -1), T(KFIELD_CAT_NAME, u"Books")}},
                     RECORD_TYPE_CATEGORY);
    ASSERT_EQ(c.tree->Load(0, 0, nullptr), S_OK);
    int* selection = nullptr;
    c.tree->GetSelection(1, &selection);
    *selection = NODE_UNFILED;
  }

  // Replaces the rows for the next load and returns when the list is ready to read.
  void Load(std::vector<Row> rows) {
    c.worker.SetRows(QUERY_ITEMS_WHERE, std::move(rows));
    c.LoadAndWait();
  }

  // Returns null when the record has no text for the field. An unknown id also gives null but
  // fails the test as well, so the two can be told apart.
  const char16_t* Text(std::int64_t id, FieldId field) {
    IKestruneRecord* record = nullptr;
    EXPECT_EQ(c.items->GetRecordById(id, &record), S_OK);
    const char16_t* text = nullptr;
    if (record) record->GetString(field, &text);
    return text;
  }

  Controllers c;
};

TEST_F(ListProcessingTest, RecordsGetTheirDisplayTexts) {
  // With this value a leading article moves behind the title and authors are shown surname first;
  // the test with collation off covers the other side.
  IntOption(InfoIntOption::CollationOption) = 3;
  // Record 1 has a value for every text checked, record 2 has all its copies available and an
  // unknown category, and record 3 has no copies at all.
  Load({{L(KFIELD_ID, 1), I(KFIELD_STATUS, 0), T(KFIELD_STATUSTARGET, u"Ann"), T(KFIELD_GENRE, u"Drama\r\nCrime\nNoir"),
         I(KFIELD_NUMCOPIESTOTAL, 3), I(KFIELD_NUMCOPIESAVAILABLE, 1), T(KFIELD_TITLE, u"The Long Road"),
         T(KFIELD_AUTHORS, u"John Smith\r\nJane Doe"), I(KFIELD_SUBID, 1), D(KFIELD_RELEASEDATE, 45427.0),
         T(KFIELD_MEDIA, u"Book")},
        {L(KFIELD_ID, 2), I(KFIELD_NUMCOPIESTOTAL, 3), I(KFIELD_NUMCOPIESAVAILABLE, 3), T(KFIELD_MEDIA, u"DVD"),
         I(KFIELD_SUBID, 99)},
        {L(KFIELD_ID, 3), I(KFIELD_NUMCOPIESTOTAL, 0), T(KFIELD_MEDIA, u"Book")}});

  // Only record 1 has status fields, so it alone gets a text and the status count is 1. Its status
  // value of 0 still counts.
  EXPECT_NE(Text(1, KFIELD_STATUS), nullptr);
  EXPECT_EQ(Text(2, KFIELD_STATUS), nullptr);
  int statusCount = -1;
  ASSERT_EQ(c.items->GetInfo(ILC_INFO_STATUSCOUNT, &statusCount), S_OK);
  EXPECT_EQ(statusCount, 1);

  // Both \r\n and a bare \n separate entries, and each becomes one slash.
  EXPECT_EQ(std::u16string(Text(1, KFIELD_GENRE)), u"Drama / Crime / Noir");
  // One of three copies available gives 1/3, all three available gives just 3, and a total of 0
  // gives no text.
  EXPECT_EQ(std::u16string(Text(1, KFIELD_NUMCOPIES)), u"1/3");
  EXPECT_EQ(std::u16string(Text(2, KFIELD_NUMCOPIES)), u"3");
  EXPECT_EQ(Text(3, KFIELD_NUMCOPIES), nullptr);
  EXPECT_EQ(std::u16string(Text(1, KFIELD_TITLE)), u"Long Road, The");
  EXPECT_EQ(std::u16string(Text(1, KFIELD_AUTHORS)), u"Smith, John / Doe, Jane");
  EXPECT_EQ(std::u16string(Text(1, KFIELD_SUBID)), u"Books");
  EXPECT_EQ(Text(2, KFIELD_SUBID), nullptr);  // an unknown category keeps its number only

  // The expected date comes from the same formatter, so the check doesn't depend on the regional
  // settings of the machine.
  auto strings = quor::CreateObject<IStringUtil>(u"QuorRTU", u"IStringUtil");
  plat::BstrHolder date;
  ASSERT_EQ(strings->FormatDate(45427.0, date.out(), DATE_SHORTDATE), S_OK);
  EXPECT_EQ(std::u16string(Text(1, KFIELD_RELEASEDATE)), date.view());
  IKestruneRecord* record = nullptr;
  c.items->GetRecordById(1, &record);
  // The display text is added beside the number: the record must still return the date it was
  // loaded with, which sorting by date relies on.
  double stored = 0;
  EXPECT_EQ(record->GetDouble(KFIELD_RELEASEDATE, &stored), S_OK);
  EXPECT_EQ(stored, 45427.0);

  const char16_t* const* names = nullptr;
  const int* counts = nullptr;
  int groups = 0;
  // Kind 3 groups by media: records 1 and 3 are books and record 2 is a DVD, giving Book 2 and DVD
  // 1. Kind 2 is refused.
  ASSERT_EQ(c.items->GetGroupCounts(3, &names, &counts, &groups), S_OK);
  ASSERT_EQ(groups, 2);
  EXPECT_EQ(std::u16string(names[0]), u"Book");
  EXPECT_EQ(counts[0], 2);
  EXPECT_EQ(std::u16string(names[1]), u"DVD");
  EXPECT_EQ(counts[1], 1);
  EXPECT_EQ(c.items->GetGroupCounts(2, &names, &counts, &groups), E_FAIL);
}

// A load makes each day's date text once per format: dates of one day at
// other times show the text of their own day, also a time that rounds to the
// next day's midnight and times before the base day, whose whole part counts
// back while their fraction counts forward; a release date at the first
// moment of a year shows the year, the same day later on shows the date; a
// date of 0 shows none.
TEST_F(ListProcessingTest, DateTextsFollowTheDayAndFormatOfEachDate) {
  // In this format -1.25 and -1.75 are 06:00 and 18:00 of the same day, and -2.0 is midnight of
  // the day before. Rounding down would put all three on day -2, so the day must come from cutting
  // off the fraction. 45427.99999999 is less than a millisecond before day 45428, and 43466 is 1
  // January 2019.
  const double dates[] = {45427.0, 45427.75, 45427.99999999, 45428.0, -1.25, -2.0, -1.75, 0.0, 43466.0, 43466.5};
  std::vector<Row> rows;
  for (std::size_t i = 0; i < std::size(dates); ++i) {
    // The same value goes into both fields, so a text remembered for one format would show up
    // wrongly in the other when their formats differ.
    rows.push_back({L(KFIELD_ID, static_cast<std::int64_t>(i)), D(KFIELD_DATEADDED, dates[i]),
                    D(KFIELD_RELEASEDATE, dates[i])});
  }
  Load(rows);
  auto strings = quor::CreateObject<IStringUtil>(u"QuorRTU", u"IStringUtil");
  for (std::size_t i = 0; i < std::size(dates); ++i) {
    for (FieldId field : {KFIELD_DATEADDED, KFIELD_RELEASEDATE}) {
      SCOPED_TRACE(testing::Message() << dates[i] << " " << field);
      plat::BstrHolder expected;
      // Formats each date on its own, with the format chosen for this field and value, as the
      // reference for what the load stored. A failed call or an empty result both mean that no
      // text is expected.
      const bool hasText =
          SUCCEEDED(strings->FormatDate(dates[i], expected.out(), kestrune::ItemDateFormat(field, dates[i]))) &&
          expected.get();
      const char16_t* text = Text(static_cast<std::int64_t>(i), field);
      // Stops the test on a mismatch, so the comparison below never builds a string from null.
      ASSERT_EQ(text != nullptr, hasText);
      if (hasText) {
        EXPECT_EQ(std::u16string(text), expected.view());
      }
    }
  }
}

// SetUp resets the options, and this test leaves CollationOption as it is then.
TEST_F(ListProcessingTest, CollationOffKeepsTheStoredNames) {
  Load({{L(KFIELD_ID, 1), T(KFIELD_TITLE, u"The Long Road"), T(KFIELD_AUTHORS, u"John Smith")}});
  EXPECT_EQ(std::u16string(Text(1, KFIELD_TITLE)), u"The Long Road");
  EXPECT_EQ(std::u16string(Text(1, KFIELD_AUTHORS)), u"John Smith");
}

// One load and its expected order. Direction 0 is ascending and 1 descending; a record without a
// title appears as "-" in the titles.
struct SortCase {
  const char* name;
  FieldId field;
  int direction;
  std::vector<Row> rows;
  std::vector<std::u16string> titles;  // expected display order
};

TEST_F(ListProcessingTest, SortTables) {
  // The tables pin down the rules of the order: 9 comes before 10 although the character 1 sorts
  // before 9; acme and ACME are equal, so their titles A and B decide; missing values come last
  // when ascending and first when descending. Dates and ratings compare as stored numbers, so day
  // 100 comes before day 45000.
  const std::vector<SortCase> cases = {
      {"numbers in titles by value", KFIELD_TITLE, 0,
       {{T(KFIELD_TITLE, u"Item 10")}, {T(KFIELD_TITLE, u"item 9")}, {T(KFIELD_TITLE, u"Alpha")}, {}},
       {u"Alpha", u"item 9", u"Item 10", u"-"}},
      {"descending puts missing texts first", KFIELD_TITLE, 1,
       {{T(KFIELD_TITLE, u"Item 10")}, {T(KFIELD_TITLE, u"item 9")}, {}},
       {u"-", u"Item 10", u"item 9"}},
      {"same text in other case by title", KFIELD_PUBLISHER, 0,
       {{T(KFIELD_PUBLISHER, u"acme"), T(KFIELD_TITLE, u"B")},
        {T(KFIELD_PUBLISHER, u"ACME"), T(KFIELD_TITLE, u"A")},
        {T(KFIELD_PUBLISHER, u"Zeta"), T(KFIELD_TITLE, u"0")}},
       {u"A", u"B", u"0"}},
      {"dates by stored value", KFIELD_RELEASEDATE, 0,
       {{T(KFIELD_TITLE, u"late"), D(KFIELD_RELEASEDATE, 45000)},
        {T(KFIELD_TITLE, u"none")},
        {T(KFIELD_TITLE, u"early"), D(KFIELD_RELEASEDATE, 100)}},
       {u"early", u"late", u"none"}},
      {"ratings by stored value, descending", KFIELD_RATING, 1,
       {{T(KFIELD_TITLE, u"low"), I(KFIELD_RATING, 10)}, {T(KFIELD_TITLE, u"high"), I(KFIELD_RATING, 90)}},
       {u"high", u"low"}},
      {"media by name, equal media by title", KFIELD_MEDIA, 0,
       {{T(KFIELD_TITLE, u"Zulu"), T(KFIELD_MEDIA, u"DVD")},
        {T(KFIELD_TITLE, u"none")},
        {T(KFIELD_TITLE, u"Mid"), T(KFIELD_MEDIA, u"Paperback")},
        {T(KFIELD_TITLE, u"Alpha"), T(KFIELD_MEDIA, u"DVD")},
        {T(KFIELD_TITLE, u"Early"), T(KFIELD_MEDIA, u"Audio CD")}},
       {u"Early", u"Alpha", u"Zulu", u"Mid", u"none"}},
  };
  for (const SortCase& test : cases) {
    SCOPED_TRACE(test.name);
    // The options are set before the load because the load itself sorts the list.
    IntOption(InfoIntOption::QuickviewSort) = SortIndexOf(test.field);
    IntOption(InfoIntOption::QuickviewSortDir) = test.direction;
    Load(test.rows);
    EXPECT_EQ(c.Column(KFIELD_TITLE), test.titles);
    // The list must report the sort it used both as an index and as a field id, and the two must
    // name the same field.
    int column = -1, field = -1;
    EXPECT_EQ(c.items->GetInfo(ILC_INFO_SORTCOLUMN, &column), S_OK);
    EXPECT_EQ(c.items->GetInfo(ILC_INFO_SORTFIELD, &field), S_OK);
    EXPECT_EQ(column, SortIndexOf(test.field));
    EXPECT_EQ(static_cast<FieldId>(field), test.field);
  }
  // A view without rows tells its own sort, not the sort of the rows before.
  IntOption(InfoIntOption::QuickviewSort) = SortIndexOf(KFIELD_RATING);
  // The last table sorted by media, ascending, so a sort left over from it would differ in column,
  // field and direction.
  IntOption(InfoIntOption::QuickviewSortDir) = 1;
  Load({});
  int column = -1, field = -1, descending = -1;
  EXPECT_EQ(c.items->GetInfo(ILC_INFO_SORTCOLUMN, &column), S_OK);
  EXPECT_EQ(c.items->GetInfo(ILC_INFO_SORTFIELD, &field), S_OK);
  EXPECT_EQ(c.items->GetInfo(ILC_INFO_SORTDIRECTION, &descending), S_OK);
  EXPECT_EQ(column, SortIndexOf(KFIELD_RATING));
  EXPECT_EQ(static_cast<FieldId>(field), KFIELD_RATING);
  EXPECT_EQ(descending, 1);
  // An unknown kind must fail without writing to the output.
  int untouched = 42;
  EXPECT_EQ(c.items->GetInfo(3, &untouched), E_FAIL);
  EXPECT_EQ(untouched, 42);
}

TEST_F(ListProcessingTest, ResortOnTheUserInterfaceThreadFollowsTheCategorySort) {
  // Selecting category 1 makes the load read QUERY_CATEGORY_ITEMS, not the query used for unfiled
  // items.
  c.worker.SetRows(QUERY_CATEGORY_ITEMS, {{T(KFIELD_TITLE, u"b")}, {T(KFIELD_TITLE, u"a")}, {T(KFIELD_TITLE, u"c")}});
  int* selection = nullptr;
  c.tree->GetSelection(1, &selection);
  *selection = 1;
  const char16_t* name = nullptr;
  TREENODEINFO* info = nullptr;
  ASSERT_EQ(c.tree->GetNode(TREEKIND_CATEGORY, 1, &name, &info), S_OK);
  // GetNode gives a pointer to the tree's own node data, so these writes set the sort that the
  // list controller uses for this category.
  info->sort = SortIndexOf(KFIELD_TITLE);
  info->direction = 0;
  c.LoadAndWait();
  EXPECT_EQ(c.Column(KFIELD_TITLE), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  info->direction = 1;
  // Sort picks up the changed direction and reorders the loaded records without another load. It
  // is done when it returns, so the column is read at once.
  ASSERT_EQ(c.items->Sort(), S_OK);
  EXPECT_EQ(c.Column(KFIELD_TITLE), (std::vector<std::u16string>{u"c", u"b", u"a"}));
}

TEST_F(ListProcessingTest, PositionsAndIdsOutsideTheListAreRefused) {
  int count = 0;
  // Before the first load there is no list, and the call fails with a count of -1. After a load
  // without rows it succeeds with 0, so callers can tell the two apart.
  EXPECT_EQ(c.items->GetItemCount(&count), E_FAIL);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(c.items->Sort(), E_FAIL);
  Load({});
  ASSERT_EQ(c.items->GetItemCount(&count), S_OK);
  EXPECT_EQ(count, 0);
  Load({{L(KFIELD_ID, 5)}, {L(KFIELD_ID, 6)}});
  // An invalid address that must not be followed: it only shows that a refused call sets the
  // output to null.
  IKestruneRecord* record = reinterpret_cast<IKestruneRecord*>(1);
  // Two records give positions 0 and 1, so 2 is the first one past the end.
  EXPECT_EQ(c.items->GetRecordAt(2, &record), E_FAIL);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(c.items->GetRecordAt(-1, &record), E_FAIL);
  EXPECT_EQ(c.items->GetRecordById(7, &record), E_FAIL);
  EXPECT_EQ(c.items->GetRecordAt(1, &record), S_OK);
  EXPECT_EQ(c.items->Reserved(), E_NOTIMPL);
}

// Random records over a small alphabet with digits, case variants and
// missing values: the order must be irreflexive, asymmetric, transitive, and
// its incomparability transitive as well.
TEST(SortOrder, ComparatorIsAStrictWeakOrdering) {
  // The fixed seed gives the same records in every run, so a failure can be repeated.
  std::mt19937 random(12345);
  const std::u16string alphabet = u"aAb0129 ";
  // Lengths run from 0 to 4, so an empty text occurs as well as a missing one, which comes from
  // leaving the field out of the row.
  auto randomText = [&]() {
    std::u16string text;
    const int length = static_cast<int>(random() % 5);
    for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    return text;
  };
  std::vector<RootPtr<IKestruneRecord>> records;
  for (int i = 0; i < 40; ++i) {
    Row row;
    // Each field is left out about one time in four. Ratings and dates take only the values 0, 1
    // and 2, so many records tie and the later comparison steps are reached.
    if (random() % 4) row.push_back(T(KFIELD_PUBLISHER, randomText()));
    if (random() % 4) row.push_back(T(KFIELD_TITLE, randomText()));
    if (random() % 4) row.push_back(I(KFIELD_RATING, static_cast<int>(random() % 3)));
    if (random() % 4) row.push_back(D(KFIELD_DATEADDED, static_cast<double>(random() % 3)));
    records.push_back(MakeRecord(row));
  }
  for (FieldId field : {KFIELD_PUBLISHER, KFIELD_TITLE, KFIELD_RATING, KFIELD_DATEADDED}) {
    for (int direction : {0, 1}) {
      SCOPED_TRACE(testing::Message() << field << " " << direction);
      auto before = [&](std::size_t a, std::size_t b) {
        // Compares by position in records, which keeps a reference to each record while the raw
        // pointers are in use.
        return kestruneuic::RecordBefore(records[a].get(), records[b].get(), field, direction);
      };
      // Two records are equivalent when neither comes before the other.
      auto equivalent = [&](std::size_t a, std::size_t b) { return !before(a, b) && !before(b, a); };
      const std::size_t n = records.size();
      // Checks every triple of the 40 records: 64,000 for each of the eight pairs of field and
      // direction.
      for (std::size_t a = 0; a < n; ++a) {
        ASSERT_FALSE(before(a, a));
        for (std::size_t b = 0; b < n; ++b) {
          ASSERT_FALSE(before(a, b) && before(b, a));
          for (std::size_t x = 0; x < n; ++x) {
            ASSERT_FALSE(before(a, b) && before(b, x) && !before(a, x));
            // Ties must carry over too: if a ties with b and b with x, then a ties with x. The
            // standard sorting functions require this, and their behaviour is undefined without
            // it. A comparison that treats a missing value as equal to everything would fail here.
            ASSERT_FALSE(equivalent(a, b) && equivalent(b, x) && !equivalent(a, x));
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace uictest
