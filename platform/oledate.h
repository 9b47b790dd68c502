#pragma once
// OLE automation dates: days since 1899-12-30 as a double, the fraction being
// the time of day. Before the base day the whole part counts back while the
// fraction still counts forward from that day (-1.25 is 1899-12-29 06:00).
#include "platform/hresult.h"
#include "platform/variant.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// Valid for years 100 to 9999; times are rounded to the nearest second.
BOOL VariantTimeToSystemTime(DATE date, SYSTEMTIME* out);
// Milliseconds are ignored; fields out of range fail.
BOOL SystemTimeToVariantTime(const SYSTEMTIME* in, DATE* out);

// The current local and UTC time.
void GetLocalTime(SYSTEMTIME* out);
void GetSystemTime(SYSTEMTIME* out);

namespace plat {
// Days since 1970-01-01 of a proleptic Gregorian date, and back.
long long DaysFromCivil(int year, unsigned month, unsigned day);
void CivilFromDays(long long days, int* year, unsigned* month, unsigned* day);
int DaysInMonth(int year, int month);

constexpr double kOleDateMin = -657434.0;           // 0100-01-01
constexpr double kOleDateMax = 2958465.99999999;    // 9999-12-31 23:59:59
}  // namespace plat
