// Dates read and written in the user's locale.
#include "IStringUtil.h"
#include "platform/oledate.h"
#include "rtu_fixture.h"

namespace {

// Builds the expected dates. The 0 between month and day fills the day-of-week slot of SYSTEMTIME,
// so the arguments must keep that order.
DATE Ole(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0) {
  const SYSTEMTIME st{year, month, 0, day, hour, minute, 0, 0};
  DATE date = 0;
  SystemTimeToVariantTime(&st, &date);
  return date;
}

// A failed assertion in SetUp keeps the test body from running, so the tests can use util without
// checking it.
class StringDates : public testing::Test {
protected:
  Created<IStringUtil> util{u"IStringUtil"};
  void SetUp() override { ASSERT_NE(util.get(), nullptr); }
};

TEST_F(StringDates, ParsesDatesOfTheLocaleAndBareYears) {
  struct Case {
    const char* locale;
    const char16_t* text;
    HRESULT hr;
    DATE date;
  };
  // Two-digit years land in either century: "09" is 2009 and "75" is 1975. A bare year takes four
  // characters, where a leading blank may stand for a digit: " 999" is the year 999.
  const Case cases[] = {
      {"en_US", u"5/12/2009", S_OK, Ole(2009, 5, 12)},
      {"en_US", u"5/12/09", S_OK, Ole(2009, 5, 12)},
      {"en_US", u"5/12/75", S_OK, Ole(1975, 5, 12)},
      {"de_DE", u"12.05.2009", S_OK, Ole(2009, 5, 12)},
      {"de_DE", u"12.05.09", S_OK, Ole(2009, 5, 12)},
      {"en_US", u"2009-05-12", S_OK, Ole(2009, 5, 12)},
      {"de_DE", u"2009-05-12T10:30:00", S_OK, Ole(2009, 5, 12, 10, 30)},
      {"en_US", u"1999", S_OK, Ole(1999, 1, 1)},
      {"en_US", u" 999", S_OK, Ole(999, 1, 1)},
      {"en_US", u"0000", E_FAIL, 0},
      {"en_US", u"abcd", E_FAIL, 0},
      {"en_US", u"abc", E_FAIL, 0},
      {"en_US", u"13/45/2009", E_FAIL, 0},
      {"en_US", nullptr, E_FAIL, 0},
  };
  for (const Case& c : cases) {
    ScopedLocale locale(c.locale);
    // Starts at a value no case expects, so the failing cases also prove that ParseDate stores 0.
    DATE date = -1;
    EXPECT_EQ(util->ParseDate(c.text, &date), c.hr) << c.locale << " " << (c.text ? Utf8(c.text) : "null");
    EXPECT_DOUBLE_EQ(date, c.date) << c.locale << " " << (c.text ? Utf8(c.text) : "null");
  }
}

TEST_F(StringDates, FormatsWithFixedPicturesOrTheLocaleForms) {
  struct Case {
    const char* locale;
    int format;
    std::u16string_view text;
  };
  const Case cases[] = {
      {"en_US", DATEFORMAT_YEAR, u"2009"},
      {"en_US", DATEFORMAT_MONTHYEAR, u"5/2009"},
      {"en_US", DATEFORMAT_MONTHNAMEYEAR, u"May 2009"},
      {"de_DE", DATEFORMAT_MONTHNAMEYEAR, u"Mai 2009"},
      {"en_US", DATE_SHORTDATE, u"5/12/09"},
      {"de_DE", DATE_SHORTDATE, u"12.05.09"},
      {"de_DE", DATE_LONGDATE, u"Dienstag, 12. Mai 2009"},
  };
  for (const Case& c : cases) {
    ScopedLocale locale(c.locale);
    plat::BstrHolder text;
    // The afternoon hour must leave no trace in any of the texts.
    ASSERT_EQ(util->FormatDate(Ole(2009, 5, 12, 15, 0), text.out(), c.format), S_OK);
    EXPECT_EQ(text.view(), c.text) << c.locale << " " << c.format;
  }
}

TEST_F(StringDates, RefusesTheUnsetDate) {
  plat::BstrHolder text;
  // A DATE of 0 is 30 December 1899; it counts as "no date" here.
  EXPECT_EQ(util->FormatDate(0, text.out(), DATE_SHORTDATE), E_FAIL);
  EXPECT_EQ(text.get(), nullptr);
  // A billion days lie far beyond the year 9999, where the DATE range ends.
  EXPECT_EQ(util->FormatDate(1e9, text.out(), DATE_SHORTDATE), E_FAIL);
}

}  // namespace
