// Record helper: status texts and change notes, with a fixed clock and the
// test resource library's formats.
#include "RecordHelper.h"
#include "IKestruneDataLayerInfo.h"
#include "IStringUtil.h"
#include "dl_fixture.h"
#include "platform/oledate.h"

using namespace dltest;

namespace {

// The time fields stay zero, so the result is midnight and two such dates lie a whole number of
// days apart.
DATE Date(int year, int month, int day) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(year);
  time.wMonth = static_cast<WORD>(month);
  time.wDay = static_cast<WORD>(day);
  DATE date = 0;
  SystemTimeToVariantTime(&time, &date);
  return date;
}

// The user's short date, as the string utilities write it.
std::u16string Short(DATE date) {
  // Expected texts get their dates from the same utility, so the tests hold under other regional
  // date settings.
  IStringUtil* util = nullptr;
  QuorCreate(u"QuorRTU", u"IStringUtil", &util);
  plat::BstrHolder text;
  util->FormatDate(date, text.out(), DATE_SHORTDATE);
  util->Release();
  // Copies the text before the holder goes out of scope.
  return std::u16string(text.view());
}

const DATE kToday = Date(2026, 2, 3);

class RecordHelperTexts : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(QuorLoadResource(u"KestruneDLTestRes"), S_OK);
    // The object is constructed directly because the clock goes in through its constructor. The
    // explicit AddRef takes the test's own reference before the pointer is handed to helper.
    auto* object = new CQuorObject<kestrunedl::CKestruneRecordHelper>([] { return kToday; });
    object->AddRef();
    helper.reset(object);
  }

  std::u16string Status(int status, const char16_t* custom, const char16_t* target, DATE begin, DATE end,
                        int detailed) {
    // Starts as a non-null pointer, so "<null>" can come only from a call that really wrote null,
    // not from one that left the output alone.
    BSTR text = reinterpret_cast<BSTR>(&text);
    EXPECT_EQ(helper->FormatStatusText(status, custom, target, begin, end, detailed, &text), S_OK);
    if (!text) return u"<null>";
    std::u16string result(plat::BstrView(text));
    // The caller owns the returned string, so it is freed once its characters are copied.
    SysFreeString(text);
    return result;
  }

  RootPtr<IKestruneRecordHelper> helper;
};

TEST_F(RecordHelperTexts, FormatStatusText) {
  // The pairs pick the unit of the period: March 1 to 29 is 28 days, or 4 weeks; January 15 to
  // March 15 is 59 days, no whole number of weeks, but 2 months; March 1 to 11 stays at 10 days.
  const DATE mar1 = Date(2026, 3, 1), mar11 = Date(2026, 3, 11), mar29 = Date(2026, 3, 29);
  const DATE jan15 = Date(2026, 1, 15), mar15 = Date(2026, 3, 15);
  const std::u16string b = Short(mar1);
  // An empty short date would let the detailed cases pass without showing that a date was written.
  ASSERT_FALSE(b.empty());
  struct Case {
    const char* name;
    int status;
    const char16_t* custom;
    const char16_t* target;
    DATE begin, end;
    int detailed;
    std::u16string expected;
  };
  // The plain form is upper case, the detailed form keeps its case. A non-empty custom text takes
  // precedence over the status, while an empty one counts as none. "größe" grows from five to six
  // characters, so upper-casing can't be done in place at the same length.
  const Case cases[] = {
      {"28 days are weeks", 2, nullptr, nullptr, mar1, mar29, 0, u"S2 4 W"},
      {"weeks, detailed", 2, nullptr, u"Bob", mar1, mar29, 1, u"S2 4 w T02 Bob B " + b},
      {"same day of month", 0, nullptr, nullptr, jan15, mar15, 1, u"S0 2 m B " + Short(jan15)},
      {"days", 0, nullptr, u"", mar1, mar11, 1, u"S0 10 d B " + b},
      {"target after status 1", 1, nullptr, u"Ann", mar1, mar11, 1, u"S1 10 d T13 Ann B " + b},
      {"status 3 period", 3, u"", nullptr, mar1, mar29, 0, u"S3 4 W"},
      {"equal dates give the name", 1, nullptr, u"Ann", mar1, mar1, 1, u"N1"},
      {"missing date gives the name", 1, nullptr, nullptr, 0, mar11, 1, u"N1"},
      {"no period for status 4", 4, nullptr, nullptr, mar1, mar29, 0, u"N4"},
      {"status 7", 7, nullptr, nullptr, 0, 0, 1, u"N7"},
      {"custom detailed", 1, u"Mine", u"Ann", mar1, mar11, 1, u"Mine TC Ann (" + b + u" - " + Short(mar11) + u")"},
      {"custom plain", 1, u"Mine", u"Ann", mar1, mar11, 0, u"MINE"},
      {"custom without dates", -1, u"Mine", u"Ann", mar1, 0, 1, u"Mine TC Ann"},
      {"no status", -1, nullptr, u"Ann", mar1, mar11, 1, u"<null>"},
      {"status beyond 7", 8, nullptr, nullptr, 0, 0, 1, u"<null>"},
      {"non-ASCII upper case", -1, u"größe", nullptr, 0, 0, 0, u"GRÖSSE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Status(c.status, c.custom, c.target, c.begin, c.end, c.detailed), c.expected);
  }
}

std::u16string NameOf(FieldId id) {
  IKestruneDataLayerInfo* catalogue = nullptr;
  QuorCreate(u"KestruneDL", u"IKestruneDataLayerInfo", &catalogue);
  // Starts as an empty text, so the copy below has something valid to read if the call doesn't set
  // it. The copy is made while the catalogue is still held.
  const char16_t* name = u"";
  catalogue->GetFieldName(id, 0, &name);
  std::u16string result(name);
  catalogue->Release();
  return result;
}

TEST_F(RecordHelperTexts, AppendChangeNoteOfTheLocation) {
  const std::u16string line = Short(kToday) + u" / " + NameOf(KFIELD_LOCATION) + u" / Shelf 4";
  struct Case {
    const char16_t* notes;  // null: no notes
    std::u16string expected;
  };
  // A line break is added only where the old notes lack one: none after "old\n", "\r\n" after
  // "old", and none when the notes are missing or empty.
  const Case cases[] = {
      {nullptr, line},
      {u"", line},
      {u"old\n", u"old\n" + line},
      {u"old", u"old\r\n" + line},
  };
  for (const Case& c : cases) {
    auto item = NewRecord(RECORD_TYPE_ITEM);
    item->SetString(KFIELD_LOCATION, u"Shelf 4");
    if (c.notes) item->SetString(KFIELD_NOTES, c.notes);
    ASSERT_EQ(helper->AppendChangeNote(CHANGENOTE_LOCATION, item.get()), S_OK);
    EXPECT_EQ(StringOf(item.get(), KFIELD_NOTES), c.expected);
  }

  auto item = NewRecord(RECORD_TYPE_ITEM);
  // Without a location the note is still written, with nothing after the last separator. A missing
  // status, by contrast, adds no note at all.
  helper->AppendChangeNote(CHANGENOTE_LOCATION, item.get());
  EXPECT_EQ(StringOf(item.get(), KFIELD_NOTES), Short(kToday) + u" / " + NameOf(KFIELD_LOCATION) + u" / ");
}

TEST_F(RecordHelperTexts, AppendChangeNoteOfTheStatus) {
  auto item = NewRecord(RECORD_TYPE_ITEM);
  item->SetInt(KFIELD_STATUS, 1);
  item->SetString(KFIELD_STATUSTARGET, u"Ann");
  item->SetDouble(KFIELD_STATUSBEGINDATE, Date(2026, 3, 1));
  // March 1 to 11 gives the 10 days in the expected note, which uses the detailed form of the
  // status text.
  item->SetDouble(KFIELD_STATUSENDDATE, Date(2026, 3, 11));
  helper->AppendChangeNote(CHANGENOTE_STATUS, item.get());
  EXPECT_EQ(StringOf(item.get(), KFIELD_NOTES),
            Short(kToday) + u" / " + NameOf(KFIELD_STATUS) + u" / S1 10 d T13 Ann B " + Short(Date(2026, 3, 1)));

  // No status, or a kind that is neither: nothing is appended.
  auto plain = NewRecord(RECORD_TYPE_ITEM);
  plain->SetString(KFIELD_NOTES, u"keep");
  helper->AppendChangeNote(CHANGENOTE_STATUS, plain.get());
  helper->AppendChangeNote(2, plain.get());
  EXPECT_EQ(StringOf(plain.get(), KFIELD_NOTES), u"keep");
}

}  // namespace
