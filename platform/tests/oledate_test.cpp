/*
 * Checks both directions of the conversion between an automation date, a double counting days from
 * 30 December 1899, and SYSTEMTIME fields. One table of known pairs feeds both directions, apart
 * from -0.5, which is tested one way. The later tests cover rounding to whole seconds and refused
 * input.
 */
#include <gtest/gtest.h>

#include "platform/oledate.h"

namespace {

// dow counts from 0 for Sunday: 31 December 1899 has 0 and the base day before it has 6.
struct DateCase {
  double date;
  int y, mo, d, h, mi, s, dow;
};

// Known values of the automation date scale, before and after the base day.
const DateCase kDates[] = {
    {0.0, 1899, 12, 30, 0, 0, 0, 6},
    {1.0, 1899, 12, 31, 0, 0, 0, 0},
    {2.0, 1900, 1, 1, 0, 0, 0, 1},
    {60.0, 1900, 2, 28, 0, 0, 0, 3},
    {61.0, 1900, 3, 1, 0, 0, 0, 4},
    {-1.0, 1899, 12, 29, 0, 0, 0, 5},
    {-1.25, 1899, 12, 29, 6, 0, 0, 5},  // fraction counts forward from the day
    {-1.75, 1899, 12, 29, 18, 0, 0, 5},
    {-0.5, 1899, 12, 30, 12, 0, 0, 6},
    {36526.0, 2000, 1, 1, 0, 0, 0, 6},
    {36586.5, 2000, 3, 1, 12, 0, 0, 3},
    {45000.75, 2023, 3, 15, 18, 0, 0, 3},
    {2958465.0, 9999, 12, 31, 0, 0, 0, 5},
    {-657434.0, 100, 1, 1, 0, 0, 0, 5},
};

TEST(OleDate, ToCalendarFields) {
  for (const DateCase& c : kDates) {
    SCOPED_TRACE(c.date);
    SYSTEMTIME st{};
    ASSERT_TRUE(VariantTimeToSystemTime(c.date, &st));
    EXPECT_EQ(st.wYear, c.y);
    EXPECT_EQ(st.wMonth, c.mo);
    EXPECT_EQ(st.wDay, c.d);
    EXPECT_EQ(st.wHour, c.h);
    EXPECT_EQ(st.wMinute, c.mi);
    EXPECT_EQ(st.wSecond, c.s);
    EXPECT_EQ(st.wDayOfWeek, c.dow);
  }
}

TEST(OleDate, FromCalendarFieldsRoundTrips) {
  for (const DateCase& c : kDates) {
    if (c.date == -0.5) continue;  // -0.5 and 0.5 name the same moment
    SCOPED_TRACE(c.date);
    // The third field is the day of the week. It stays 0 whatever the table says, so the result
    // must come from the other fields.
    SYSTEMTIME st{static_cast<WORD>(c.y), static_cast<WORD>(c.mo), 0, static_cast<WORD>(c.d),
                  static_cast<WORD>(c.h), static_cast<WORD>(c.mi), static_cast<WORD>(c.s), 0};
    DATE d = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&st, &d));
    EXPECT_DOUBLE_EQ(d, c.date);
  }
}

TEST(OleDate, RoundsToTheSecondAndCarriesIntoTheNextDay) {
  SYSTEMTIME st{};
  // 86399.6 seconds rounds up to 86400, a whole day, so 31 December 1899 turns into midnight of 1
  // January 1900.
  ASSERT_TRUE(VariantTimeToSystemTime(1.0 + 86399.6 / 86400.0, &st));
  EXPECT_EQ(st.wDay, 1);
  EXPECT_EQ(st.wMonth, 1);
  EXPECT_EQ(st.wYear, 1900);
  EXPECT_EQ(st.wHour, 0);
  ASSERT_TRUE(VariantTimeToSystemTime(0.5 + 1.4 / 86400.0, &st));
  EXPECT_EQ(st.wSecond, 1);
}

TEST(OleDate, RejectsOutOfRange) {
  SYSTEMTIME st{};
  EXPECT_FALSE(VariantTimeToSystemTime(-657435.0, &st));
  EXPECT_FALSE(VariantTimeToSystemTime(2958466.0, &st));
  // NaN compares false against any bound, so it needs a case beside the dates just past either
  // end.
  EXPECT_FALSE(VariantTimeToSystemTime(0.0 / 0.0, &st));
  DATE d;
  const SYSTEMTIME bad[] = {{2023, 2, 0, 29, 0, 0, 0, 0}, {2023, 13, 0, 1, 0, 0, 0, 0}, {99, 1, 0, 1, 0, 0, 0, 0},
                            {2023, 1, 0, 1, 24, 0, 0, 0}, {2023, 1, 0, 0, 0, 0, 0, 0}};
  for (const SYSTEMTIME& b : bad) EXPECT_FALSE(SystemTimeToVariantTime(&b, &d));
  const SYSTEMTIME leap{2024, 2, 0, 29, 0, 0, 0, 0};
  EXPECT_TRUE(SystemTimeToVariantTime(&leap, &d));
}

}  // namespace
