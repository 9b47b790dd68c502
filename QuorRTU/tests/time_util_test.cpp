// Month steps through the local calendar (TZ is Europe/Berlin in the tests).
#include "ITimeUtil.h"
#include "rtu_fixture.h"

namespace {

SYSTEMTIME Day(WORD year, WORD month, WORD day, WORD hour = 0) { return SYSTEMTIME{year, month, 9, day, hour, 17, 42, 500}; }

TEST(TimeUtil, MovesByMonthsToMidnightWithTheDayOfWeek) {
  Created<ITimeUtil> time(u"ITimeUtil");
  ASSERT_NE(time.get(), nullptr);
  struct Case {
    SYSTEMTIME from;
    int months;
    bool add;
    SYSTEMTIME to;  // year, month, day of week, day
  };
  const Case cases[] = {
      {Day(2009, 11, 15, 13), 3, true, {2010, 2, 1, 15, 0, 0, 0, 0}},
      {Day(2009, 1, 31), 1, true, {2009, 3, 2, 3, 0, 0, 0, 0}},       // 31 February rolls on
      {Day(2010, 1, 15), 1, false, {2009, 12, 2, 15, 0, 0, 0, 0}},
      {Day(2009, 11, 15), 25, true, {2011, 12, 4, 15, 0, 0, 0, 0}},   // carries over two years
      {Day(2012, 3, 10), 27, false, {2009, 12, 4, 10, 0, 0, 0, 0}},   // borrows over three years
      {Day(2009, 3, 29, 2), 0, true, {2009, 3, 0, 29, 0, 0, 0, 0}},   // the day daylight saving starts
      {Day(2009, 5, 1), -2, true, {2009, 3, 0, 1, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SYSTEMTIME date = c.from;
    EXPECT_EQ(c.add ? time->AddMonths(&date, c.months) : time->SubtractMonths(&date, c.months), S_OK);
    EXPECT_EQ(date.wYear, c.to.wYear);
    EXPECT_EQ(date.wMonth, c.to.wMonth);
    EXPECT_EQ(date.wDay, c.to.wDay);
    EXPECT_EQ(date.wDayOfWeek, c.to.wDayOfWeek);
    EXPECT_EQ(date.wHour, 0);
    EXPECT_EQ(date.wMinute, 0);
    EXPECT_EQ(date.wSecond, 0);
    EXPECT_EQ(date.wMilliseconds, 0);
  }
}

TEST(TimeUtil, LeavesTheDateAsItWasWhenItCannotBeMoved) {
  Created<ITimeUtil> time(u"ITimeUtil");
  ASSERT_NE(time.get(), nullptr);
  struct Case {
    SYSTEMTIME from;
    int months;
    HRESULT hr;
  };
  const Case cases[] = {
      {Day(1900, 1, 15), -1, E_FAIL},       // before 1900
      {Day(1969, 12, 15), 0, E_INVALIDARG}, // before the calendar time starts
      {Day(3000, 12, 15), 1, E_INVALIDARG}, // after the year 3000
      {Day(2009, 13, 15), 1, E_FAIL},
      {Day(2009, 5, 0), 1, E_FAIL},
      {Day(2009, 5, 32), 1, E_FAIL},
  };
  for (const Case& c : cases) {
    SYSTEMTIME date = c.from;
    EXPECT_EQ(time->AddMonths(&date, c.months), c.hr) << c.from.wYear << "-" << c.from.wMonth << "-" << c.from.wDay;
    EXPECT_EQ(std::memcmp(&date, &c.from, sizeof date), 0);
  }
  EXPECT_EQ(time->AddMonths(nullptr, 1), E_POINTER);
}

}  // namespace
